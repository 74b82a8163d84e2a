// Check files known by their extension (.sfv, .md5, .sha256, .sha1, .sha512,
// .b3, .xxh128: each checksum's own), and check files of any name: which
// selection is one, how an entry line splits into a name and a digest, where
// the named file lies, and how an entry is judged.
#pragma once

#include "CheckLineForms.h"
#include "DigestKind.h"

#include <QString>
#include <QStringList>

#include <optional>

// How a check file's lines are read: in the forms of the checksum whose own
// extension the file has (one chosen or dropped by that name), or in every
// form, each line its own checksum (AnyForm: a list of any name).
using CheckFileForm = std::optional<DigestKind>;
inline constexpr CheckFileForm AnyForm = std::nullopt;

// The lines that are entries: every line but the empty ones and those whose
// first character is ';'. A line of spaces is an entry.
QStringList RemoveCommentAndBlankLines(const QStringList &lines);

// Splits an entry line of a check file known by its extension, without
// trimming. The entry's Kind is the file's checksum.
// .sfv: NAME before the first space, CRC after it; no space: the whole line is
// the CRC and NAME is empty.
// .md5: "MD5 (" NAME ") = " DIGEST: NAME between the first '(' and the first
// ')', DIGEST after the three characters that follow the ')'.
// A line keeps that reading whenever its digest could match, that is when it
// is 8 (.sfv) or 32 (.md5) hexadecimal digits. Otherwise a .sfv line that
// ends in a space and 8 hexadecimal digits has its NAME up to that last space
// (names with spaces), and a .md5 line in md5sum's form, plain or escaped,
// is read in that form (CheckLineForms.h). A line in neither keeps the first
// reading, and fails.
// .sha256, .sha1, .sha512, .b3, .xxh128 (every other checksum's file): the
// tagged form the job writes, "SHA256 (" NAME ") = " DIGEST, with NAME up to
// the last ") = ", or the digest-first form with a digest of the file's
// checksum's length, each plain or escaped. A line in neither has an empty
// NAME and the whole line as its DIGEST.
CheckEntry ParseCheckLine(DigestKind kind, const QString &line);

// The lines of a check file, one at a time. .sfv and .md5: every line but
// the comment and blank ones is an entry, split by ParseCheckLine. The other
// checksums' files: the same, but a line in neither of their forms is an
// Unrecognized entry. AnyForm: AnyFormLineReader, told the checksum the
// list's name says (KindOfListName). A file whose first line is
// HashdeepHeader is read as AnyForm, whatever its name.
class CheckLineReader {
public:
    explicit CheckLineReader(CheckFileForm form, std::optional<DigestKind> named = std::nullopt)
        : form(form), anyForm(named)
    {
    }
    // The entry of the line numbered `number` (from 1); nothing when the
    // line is passed over.
    std::optional<CheckEntry> Take(const QString &line, int number);
    // After the last line: the entries of lines held until the end.
    QVector<CheckEntry> Finish() { return form ? QVector<CheckEntry>() : anyForm.Finish(); }

private:
    CheckFileForm form;
    AnyFormLineReader anyForm;
};

// The entries of a check file's lines, by CheckLineReader.
QVector<CheckEntry> ReadCheckEntries(CheckFileForm form, const QStringList &lines);

// The checksum that all the entries share, Unrecognized lines aside; nothing
// when they are of several, or there are none.
std::optional<DigestKind> SharedKind(const QVector<CheckEntry> &entries);

// Whether a computed digest is one (hexadecimal digits only) and equals the
// recorded one once their letters are upper-cased.
bool DigestsMatch(const QString &computed, const QString &expected);

// What the verification found for one entry, whatever its checksum.
enum class Verdict {
    Match,      // the digest equals the recorded one
    Differs,    // the file was digested, and its digest is another
    Unreadable, // no digest: the file could not be opened or read, or the job was aborted
};

// The path of an entry's file: NAME itself when it is an absolute path,
// otherwise the check file's folder followed by NAME; every '\' of NAME is
// taken as a folder separator.
QString EntryPath(const QString &checkFilePath, const QString &name);
// The same for an entry, whose '\' are separators only when the entry says so.
QString EntryPath(const QString &checkFilePath, const CheckEntry &entry);

// The path of an entry's file by the bytes NAME has in a check file that was
// read as Big5: the check file's folder followed by those bytes, for a file
// whose Big5 name was never converted to UTF-8. Tried when no file has the
// decoded name. Empty when there is nothing else to try: NAME's Big5 bytes
// are its UTF-8 bytes (plain ASCII), or a character of it has no Big5 code.
QString Big5EntryPath(const QString &checkFilePath, const QString &name);

// The paths an entry's file may have, in the order they are tried on disk,
// without repeats: the name as the line's bytes hold it, '\' a byte of it;
// with each '\' a folder separator, when the entry allows it; and for a
// line that is not UTF-8, its Big5 reading: the Big5 bytes with the
// separators settled on the decoded name (a trail byte with the code of '\'
// is part of a character), then the decoded name itself, for a file whose
// Big5 name was converted to UTF-8. A Latin-1 or Shift-JIS name is found by
// the first.
QStringList EntryPathCandidates(const QString &checkFilePath, const CheckEntry &entry);
// The first of EntryPathCandidates that names something on disk; empty when
// none does. Looks at the file system: for the reader's own thread.
QString FindEntryPath(const QString &checkFilePath, const CheckEntry &entry);
// The path a run opens for an entry, and the one it opens instead when that
// fails: the one found on disk; when none was, the name read with its
// separators, and the Big5 reading decoded.
void EntryPaths(const QString &checkFilePath, const CheckEntry &entry, QString &path, QString &instead);

// The checksum whose check file a selection is: exactly one path whose
// extension is a checksum's own (".sfv", ".md5", ".sha256", ".sha1",
// ".sha512", ".b3", ".xxh128") in any letter case.
CheckFileForm CheckFileKind(const QStringList &selection);
