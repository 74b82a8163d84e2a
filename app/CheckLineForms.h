// The forms an entry line of a check file can have, as other tools write
// them, one reader each. A reader gives the entry the line holds, or nothing
// when the line is not in its form:
//
//   tagged        ALGO (NAME) = DIGEST     ALGO one of MD5, SHA1, SHA256, SHA512
//                                          or SFV and CRC32 (CRC-32), in any
//                                          letter case
//   digest first  DIGEST  NAME             md5sum's form: the digest, a space,
//                 DIGEST *NAME             then a space or '*', NAME to the end;
//                                          the checksum by the digest's length
//   SFV           NAME CRC                 NAME up to the last space, CRC 8
//                                          hexadecimal digits
//
// The tagged and digest-first forms also come escaped, as md5sum writes a
// name that holds a backslash or a line break: the line starts with '\' and
// NAME has "\\" for '\', "\n" for a line break and "\r" for a carriage return.
#pragma once

#include "FileDigestJob.h"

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
};

using LineForm = std::optional<CheckEntry> (*)(const QString &line);

std::optional<CheckEntry> ReadTaggedLine(const QString &line);
std::optional<CheckEntry> ReadDigestFirstLine(const QString &line);
std::optional<CheckEntry> ReadSfvLine(const QString &line);

// Whether the text is exactly that many hexadecimal digits.
bool IsHexOfLength(const QString &text, qsizetype digits);

// The entries of a check file of any name, each line read in the first of
// the forms above that it has, in that order. Every other line is skipped:
// blank lines, comments ('#', ';'), and the armour of a PGP-signed list (its
// "-----BEGIN ..." lines, the "Hash:" headers and the signature block); the
// "- " that such a list puts before a signed line starting with '-' is
// taken off.
QVector<CheckEntry> ReadAnyFormLines(const QStringList &lines);
