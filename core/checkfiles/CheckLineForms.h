// The forms an entry line of a check file can have, as other tools write
// them, one reader each. A reader gives the entry the line holds, or nothing
// when the line is not in its form:
//
//   tagged        ALGO (NAME) = DIGEST     ALGO one of MD5, SHA1, SHA256, SHA512,
//                                          BLAKE3, XXH128, SHA3-256 or SFV and
//                                          CRC32 (CRC-32), in any letter case
//   digest first  DIGEST  NAME             md5sum's form: the digest, a space,
//                 DIGEST *NAME             then a space or '*', NAME to the end;
//                                          the checksum by the digest's length,
//                                          the first of that length in the
//                                          table of checksum kinds
//   SFV           NAME CRC                 NAME up to the last space, CRC 8
//                                          hexadecimal digits
//
// and the two forms a list known by its extension (.sfv, .md5) is read in
// first, by position, which give an entry for any line:
//
//   SFV at the first space   NAME CRC      NAME before the first space, CRC
//                                          after it; no space: the whole line
//                                          is the CRC, NAME empty
//   MD5 in parentheses       MD5 (NAME) = DIGEST   NAME between the first '('
//                                          and the first ')', DIGEST after
//                                          the three characters behind ')'
//
// and the lines of hashdeep's lists, which a list whose first line is
// "%%%% HASHDEEP-1.0" holds whatever its name:
//
//   columns       %%%% size,KIND…,filename  the columns of the lines after it:
//                                          a size first, the name last, and a
//                                          digest column for each KIND between;
//                                          md5, sha1 and sha256 are read, others
//                                          (sha3, tiger, whirlpool) passed over
//   hashdeep      SIZE,DIGEST…,NAME        one field per column, NAME to the
//                                          end with its commas; judged by the
//                                          strongest digest read (DigestStrength)
//                                          and its size
//
// The tagged and digest-first forms also come escaped, as md5sum writes a
// name that holds a backslash or a line break: the line starts with '\' and
// NAME has "\\" for '\', "\n" for a line break and "\r" for a carriage return.
#pragma once

#include "DigestKind.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

struct CheckEntry {
    QString Name;
    QString Digest;
    DigestKind Kind = DigestKind::Md5;
    // Whether a '\' in Name is a folder separator, as on Windows, where the
    // lines that are not escaped come from, or a character of the name, as
    // in an escaped line: md5sum escapes exactly the names that hold a '\'.
    bool BackslashSeparates = true;
    // The line's number in the check file, counted from 1; 0 when unknown.
    int Line = 0;
    // A line that is in no form the check file may hold, and is no comment,
    // blank line or armour: Digest holds the line's text, Name is empty.
    bool Unrecognized = false;
    // Whether the line was read as Big5 rather than UTF-8: it is not valid
    // UTF-8. Name then keeps the line's bytes as they stand, as a file name
    // of FileNameBytes.h does (every byte that is not UTF-8 a lone
    // surrogate); Big5 is one reading of them (EntryPathCandidates).
    bool Big5 = false;
    // The path of the entry's file, as the check file's reader found it on
    // disk among EntryPathCandidates; empty when none of them names a file,
    // or it was not looked for.
    QString FoundPath = {};
    // Whether Kind was told by the digest's length alone (a digest-first
    // line whose list's name says nothing): which checksum judges it is the
    // list's rule's to say (ListKindRule).
    bool KindByLength = false;
    // The size the list records for the file (hashdeep's lists); a file of
    // another size fails, whatever its digest.
    std::optional<qint64> Size = {};
};

using LineForm = std::optional<CheckEntry> (*)(const QString &line);

std::optional<CheckEntry> ReadTaggedLine(const QString &line);
std::optional<CheckEntry> ReadDigestFirstLine(const QString &line);
std::optional<CheckEntry> ReadSfvLine(const QString &line);

std::optional<CheckEntry> ReadSfvAtFirstSpace(const QString &line);
std::optional<CheckEntry> ReadMd5InParentheses(const QString &line);

// The comment rules, one for each kind of list. A list known by its
// extension passes over empty lines and those starting with ';' (a line of
// spaces is an entry); a list of any name, also those starting with '#'; a
// hashdeep list, empty lines and those starting with "##".
bool IsOwnListComment(const QString &line);
bool IsAnyListComment(const QString &line);
bool IsHashdeepComment(const QString &line);

// hashdeep's lists. The first line of one is exactly HashdeepHeader.
inline constexpr QStringView HashdeepHeader = u"%%%% HASHDEEP-1.0";
struct HashdeepColumns {
    int count = 0; // fields a line has
    // The digest columns read: the field's index and its checksum.
    QVector<std::pair<int, DigestKind>> digests;
};
// The columns a "%%%% size,KIND…,filename" line names: nothing unless size
// is the first, filename the last, and some KIND between is read.
std::optional<HashdeepColumns> ReadHashdeepColumns(const QString &line);
// An entry line under those columns: the size in decimal digits, each digest
// read of its checksum's length, a name that is not empty.
std::optional<CheckEntry> ReadHashdeepLine(const HashdeepColumns &columns, const QString &line);

// Whether the text is exactly that many hexadecimal digits.
bool IsHexOfLength(const QString &text, qsizetype digits);

// The lines of a check file of any name, one at a time, each read in the
// first of the forms above that it has, in that order. Passed over: blank
// lines, comments ('#', ';'), and the armour of a PGP-signed list: only
// "-----BEGIN PGP SIGNED MESSAGE-----" opens one; its header lines ("Hash:
// SHA256") end at the first blank line or the first line that is no header;
// the "- " that it puts before a signed line starting with '-' is taken off;
// its signature runs from "-----BEGIN PGP SIGNATURE-----" to "-----END PGP
// SIGNATURE-----", and the lines after it are read again. A signature block
// with no signed message before it, or one never ended, is no armour: its
// lines are Unrecognized entries, those of an unended one given by Finish.
// Every other line is an Unrecognized entry. A list whose first line is
// HashdeepHeader is read as hashdeep's list instead: its comments passed
// over, its columns lines read, every other line a hashdeep line or an
// Unrecognized entry (also before any columns line). A digest-first line whose
// length is that of the checksum the list's name says (`named`,
// KindOfListName) records that checksum.
class AnyFormLineReader {
public:
    explicit AnyFormLineReader(std::optional<DigestKind> named = std::nullopt) : named(named) {}
    // The entry the line numbered `number` holds; nothing when the line is
    // passed over or held.
    std::optional<CheckEntry> Take(const QString &line, int number = 0);
    // After the last line: the lines held in a signature block that never
    // ended, as Unrecognized entries.
    QVector<CheckEntry> Finish();

    // A signature block longer than this is none.
    static constexpr int MaxSignatureLines = 256;

private:
    std::optional<CheckEntry> TakeHashdeep(const QString &line, int number);

    enum class Part { Text, Headers, Signature, Unended } part = Part::Text;
    bool signedText = false;
    bool firstLine = true;
    bool hashdeep = false;                  // the list is hashdeep's
    std::optional<HashdeepColumns> columns; // its last columns line's
    std::optional<DigestKind> named;
    QVector<CheckEntry> signature; // the lines of a signature block not yet ended
};

// The entries of a check file of any name: AnyFormLineReader over every
// line, numbered from 1, and what it holds at the end.
QVector<CheckEntry> ReadAnyFormLines(const QStringList &lines);
