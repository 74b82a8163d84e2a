// Comparing the pane's result lines with a digest a person has at hand, as a
// download page publishes it: reading the digest out of what was pasted, and
// finding the result lines whose digest equals it. No widgets here.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// The digest a pasted or typed text holds, in upper case: hexadecimal digits
// as many as a CRC-32 (8), MD5 (32), SHA-1 (40), SHA-256 (64) or SHA-512 (128)
// has, in any letter case. Taken from the text:
//  - spaces and line breaks around it are ignored;
//  - so is a leading algorithm word followed by ':' or '=' ("sha256:",
//    "SHA256 = ", "SHA-256:");
//  - from a line of md5sum and its kin (DIGEST, a space, a space or '*',
//    NAME; the form with a leading '\' too) or of their tagged form
//    (TAG " (" NAME ") = " DIGEST) only the digest is taken.
// Nothing when the text holds no such digest (several lines, other lengths,
// other characters, more than MaxKnownDigestText characters in all).
std::optional<QString> ParseKnownDigest(const QString &text);
constexpr qsizetype MaxKnownDigestText = 16384;

// One result line of the pane whose digest equals the known one. A name
// holding a line break spreads a result line over several pane lines.
struct DigestLineMatch {
    int Line = 0;  // the first pane line (0-based)
    int Lines = 1; // how many pane lines the result line takes
    QString Name;  // the file name as the line shows it
};

// The digest a pane line ends with: the hexadecimal digits after its last
// ") = " (spaces after them ignored); empty when there are none.
QString LineDigest(const QString &line);

// The result lines among the pane's lines whose digest has the length of
// `digest` and equals it, letter case aside, in pane order. A pane line that
// does not start with a tag ("MD5 (", "SFV (", ...) but ends in a digest is
// taken as the end of a result line begun on an earlier line that starts with
// a tag and holds no digest of its own, with only lines between them that are
// neither; without such a line it is a result line by itself.
QVector<DigestLineMatch> FindDigestLines(const QStringList &paneLines, const QString &digest);
