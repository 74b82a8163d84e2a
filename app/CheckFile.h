// The .sfv, .md5 and .sha256 check files: which selection is one, how an entry
// line splits into a name and a digest, where the named file lies, and how the
// digest is read back from the line that the digest job wrote.
#pragma once

#include "FileDigestJob.h"

#include <QString>
#include <QStringList>

#include <optional>

enum class CheckKind { Sfv, Md5, Sha256 };

// The checksum that a kind of check file records.
DigestKind DigestKindOf(CheckKind kind);

struct CheckEntry {
    QString Name;
    QString Digest;
};

// The lines that are entries: every line but the empty ones and those whose
// first character is ';'. A line of spaces is an entry.
QStringList RemoveCommentAndBlankLines(const QStringList &lines);

// Splits an entry line by character positions, without trimming.
// .sfv: NAME before the first space, CRC after it; no space: the whole line is
// the CRC and NAME is empty.
// .md5: "MD5 (" NAME ") = " DIGEST: NAME between the first '(' and the first
// ')', DIGEST after the three characters that follow the ')'.
// .sha256: either the form the SHA-256 job writes, "SHA256 (" NAME ") = "
// DIGEST, with NAME up to the last ") = ", or the sha256sum form: 64
// hexadecimal digits, a space, a space or '*', and NAME to the end of the
// line (spaces and parentheses included). A line in neither form has an empty
// NAME and the whole line as its DIGEST.
CheckEntry ParseCheckLine(CheckKind kind, const QString &line);

// Whether a computed digest is one (hexadecimal digits only) and equals the
// recorded one once their letters are upper-cased.
bool DigestsMatch(const QString &computed, const QString &expected);

// What the verification found for one entry, whatever its checksum.
enum class Verdict {
    Match,      // the digest equals the recorded one
    Differs,    // the file was digested, and its digest is another
    Unreadable, // no digest: the file could not be opened or read, or the job was aborted
};

// The verdict on an entry from what its job computed: a match when the job
// gave a digest equal to the recorded one, letter case aside; it differs when
// the job gave another; no digest otherwise.
Verdict JudgeOutcome(const JobOutcome &outcome, const QString &expected);

// The path of an entry's file: the check file's folder followed by NAME, with
// every '\' of NAME taken as a folder separator.
QString EntryPath(const QString &checkFilePath, const QString &name);

// The path of an entry's file by the bytes NAME has in a check file that was
// read as Big5: the check file's folder followed by those bytes, for a file
// whose Big5 name was never converted to UTF-8. Tried when no file has the
// decoded name. Empty when there is nothing else to try: NAME's Big5 bytes
// are its UTF-8 bytes (plain ASCII), or a character of it has no Big5 code.
QString Big5EntryPath(const QString &checkFilePath, const QString &name);

// The kind of check file that a selection is: exactly one path whose
// extension is ".sfv", ".md5" or ".sha256" in any letter case.
std::optional<CheckKind> CheckFileKind(const QStringList &selection);
