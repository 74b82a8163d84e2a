// The checksums as check files know them, one row each: what a tagged line
// calls it, the extension of its own check file and the form of that file's
// lines, and the other names of lists that record it. What a checksum is
// (its result lines' tag, its digest's length, its engine) is its row in the
// table of digest kinds (DigestKind.cpp); the rows here read those from it.
// A new checksum is a row there, with its engine, and a row here; the
// window gives its mode a menu text and a picture (app/window/ModeItems.cpp).
#pragma once

#include "DigestKind.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVector>

#include <optional>

// How the lines of a written check file are laid out.
enum class CheckLineForm {
    DigestFirst, // lower-case digest, two spaces, the name (md5sum's form)
    Sfv,         // the name, a space, 8 upper-case digits; a comment line first
    Tagged,      // "SHA256 (NAME) = digest", each line its own checksum (cksum -c)
    Hashdeep,    // hashdeep's list: its header, then "size,digest,NAME" lines (hashdeep -a -k)
};

struct ChecksumKind {
    DigestKind kind;
    QStringView listTag;   // its name in the tagged lines a list of several checksums writes
    QStringView otherTag;  // another name tagged lines may give it; empty when none
    QStringView extension; // its own check file's, with the dot, lower case; empty when
                           // it has none and is written in the list of several
    QStringView formName;  // that check file as the save dialog and messages name it
    CheckLineForm lines;   // the form that check file is written in
    QStringView otherExtension; // another extension of lists of it, read but not written
    QStringView listName;  // the whole name of a list of it ("MD5SUMS"), letter case aside
    // Its column in hashdeep's lists ("md5"), read and written; empty when
    // hashdeep has none (its "sha3" is another checksum than SHA3-256).
    QStringView hashdeepColumn = {};

    // The tag of its result lines ("MD5", "SFV") and its digest's length, from its job.
    QString JobTag() const { return DigestTag(kind); }
    int HexDigits() const { return DigestHexDigits(kind); }
};

// Every checksum, in the order the settings menu and the save dialog list them.
const QVector<ChecksumKind> &ChecksumKinds();
// The row of a checksum.
const ChecksumKind &ChecksumKindOf(DigestKind kind);
// The checksum a tagged line's tag names, in any letter case: a row's job tag,
// list tag or other tag.
std::optional<DigestKind> KindOfTag(QStringView tag);
// The checksum whose digest has that many hexadecimal digits.
std::optional<DigestKind> KindOfLength(qsizetype digits);
// The checksum whose check file has that extension (with its dot), letter case aside.
std::optional<DigestKind> KindOfExtension(QStringView extension);
// The checksum a list's file name says it records: its extension or its other
// extension, or the whole name ("SHA256SUMS", "B3SUMS"), letter case aside.
std::optional<DigestKind> KindOfListName(const QString &path);
// The names the open dialog of check files offers ("*.md5", "*.b3", …): every
// row's extensions, then the endings of lists of any checksum ("*SUMS",
// "*CHECKSUM*", "*.hashdeep").
QStringList CheckFileNamePatterns();
// The checksum of a column of hashdeep's lists, in any letter case; nothing
// for a column of a checksum the program does not compute.
std::optional<DigestKind> KindOfHashdeepColumn(QStringView column);
// The checksums whose digests are that long, the CRC-32 of SFV lists aside,
// in the table's order: those a digest-first line of that length may record.
QVector<DigestKind> KindsOfLength(qsizetype digits);
