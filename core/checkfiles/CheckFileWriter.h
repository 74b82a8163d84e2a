// Writing check files in the forms that other checksum tools read: md5sum's
// form for the digests (`md5sum -c`, `sha256sum -c`) and the SFV form for
// CRC-32 (`cksfv -f`), and the tagged form for a list of several (`cksum -c`).
// Each checksum's check file is its row in ChecksumKinds; the reader of
// these files is CheckFile.
#pragma once

#include "ChecksumKinds.h"
#include "DigestKind.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QVector>

#include <optional>

struct CheckFileFormat {
    DigestKind kind;
    QStringView extension; // with its dot, lower case
    QStringView name;      // as the save dialog's filter and messages name it
    CheckLineForm lines;
};

// The formats of one checksum, in the order the save dialog lists them; a
// checksum without an extension of its own (SHA3-256) has none.
const QVector<CheckFileFormat> &CheckFileFormats();
// The list of several checksums, in the tagged form: "檢查碼清單", *.txt.
// Its kind is not used.
const CheckFileFormat &ChecksumListFormat();
// hashdeep's list: "hashdeep 清單", *.hashdeep (or *.txt). It records each
// file's size and digest under one checksum, the items' own; only the
// checksums with a hashdeep column (ChecksumKind::hashdeepColumn) fit. Its
// kind is not used.
const CheckFileFormat &HashdeepListFormat();
// The format of a checksum; null when it has no check file.
const CheckFileFormat *CheckFileFormatOf(DigestKind kind);
// The format whose extension a file name ends in, letter case aside; null
// when it ends in none of them.
const CheckFileFormat *CheckFileFormatOfName(const QString &path);

// One file to record: its path and the digest its job computed.
struct CheckFileItem {
    QString path;
    QString digest;
    DigestKind kind = DigestKind::Md5; // what the tagged form names
    // The bytes digested, which hashdeep's list records; an item without
    // them cannot be written in that form.
    std::optional<qint64> size = {};
};

// The name a line records for a file: its path relative to the check file's
// folder, with '/' between folders and "../" to go up.
QString CheckFileEntryName(const QString &checkFilePath, const QString &path);

// One line in md5sum's form. A name holding '\', a line feed or a carriage
// return is written escaped, as md5sum writes it: the line starts with '\',
// and those characters become "\\", "\n" and "\r".
QString DigestFirstLine(const QString &digest, const QString &name);

// One tagged line, as cksum writes it: the checksum's tag, " (", the name,
// ") = " and the lower-case digest; escaped as DigestFirstLine escapes. A
// CRC-32 is tagged "CRC32".
QString TaggedLine(DigestKind kind, const QString &digest, const QString &name);

// One SFV line: the name, a space and the CRC in 8 upper-case digits. SFV
// readers split at the last space, so the name may hold spaces. A name that
// would read as a comment (a first ';' or '#') or lose its first space to a
// reader is written behind "./", which names the same file.
QString SfvLine(const QString &name, const QString &crc);

// hashdeep's list: its header for one checksum, with the folder its names
// are relative to and the generator as comments, and one line per file: the
// size, a comma, the lower-case digest, a comma and the name as it stands.
QString HashdeepHeaderLines(DigestKind kind, const QString &folder, const QString &generator);
QString HashdeepLine(qint64 size, const QString &digest, const QString &name);

// Whether a name can stand in a line of this form: SFV has no escape, so a
// name holding a line break or a '\' (which readers take for a folder
// separator) cannot be written in it; hashdeep's lists have no escape
// either, and a '\' there is a character of the name.
bool NameFitsForm(CheckLineForm lines, const QString &name);

struct CheckFileText {
    QString text;       // the whole file, every line ended by LF
    int unwritable = 0; // items left out because their name does not fit the form
};

// The text of a check file at checkFilePath that records the items in the
// given order. An SFV file starts with the line "; " followed by generator.
// hashdeep's list is of the first item's checksum: items of another, of a
// checksum without a hashdeep column, or without a size are left out, and
// counted unwritable.
CheckFileText ComposeCheckFile(const CheckFileFormat &format, const QString &checkFilePath,
                               const QVector<CheckFileItem> &items, const QString &generator);

// The bytes of a check file: UTF-8 without a byte-order mark; a name that is
// not UTF-8 on disk keeps its own bytes.
QByteArray EncodeCheckFile(const QString &text);
