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
    // Whether the line was read as Big5 rather than UTF-8.
    bool Big5 = false;
    // Whether Kind was told by the digest's length alone (a digest-first
    // line whose list's name says nothing), so that the other checksums of
    // that length may be what it records (KindsToTry).
    bool KindByLength = false;
};

using LineForm = std::optional<CheckEntry> (*)(const QString &line);

std::optional<CheckEntry> ReadTaggedLine(const QString &line);
std::optional<CheckEntry> ReadDigestFirstLine(const QString &line);
std::optional<CheckEntry> ReadSfvLine(const QString &line);

// Whether the text is exactly that many hexadecimal digits.
bool IsHexOfLength(const QString &text, qsizetype digits);

// The lines of a check file of any name, one at a time, each read in the
// first of the forms above that it has, in that order. Passed over: blank
// lines, comments ('#', ';'), and the armour of a PGP-signed list (its
// "-----BEGIN ..." lines, the "Hash:" headers and the signature block); the
// "- " that such a list puts before a signed line starting with '-' is
// taken off. Every other line is an Unrecognized entry. A digest-first line
// whose length is that of the checksum the list's name says (`named`,
// KindOfListName) records that checksum.
class AnyFormLineReader {
public:
    explicit AnyFormLineReader(std::optional<DigestKind> named = std::nullopt) : named(named) {}
    // The entry the line holds; nothing when the line is passed over.
    std::optional<CheckEntry> Take(const QString &line);

private:
    enum class Part { Text, Headers, Signature } part = Part::Text;
    bool signedText = false;
    std::optional<DigestKind> named;
};

// The entries of a check file of any name: AnyFormLineReader over every
// line, numbered from 1.
QVector<CheckEntry> ReadAnyFormLines(const QStringList &lines);
