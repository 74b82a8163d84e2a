// Auditing a folder against its list: every file the walk found and every
// entry of the list put in exactly one class, from the digests already
// computed. Nothing here reads a file; the run walks, digests and hands the
// outcomes in.
//
// How the classes are decided, in this order:
//  1. An entry's file is the walked file at the entry's cleaned name
//     (CleanListedName); for a line read as Big5, failing that, the walked
//     file named by the name's Big5 bytes.
//  2. An entry the walk did not reach (a "../" or absolute name, a path
//     under a link to a folder) but whose path is a regular file is judged
//     by what digesting that file gave (AuditEntry::FoundOutside): matched,
//     changed or unreadable, never missing.
//  3. A later entry of a name already listed (or of a file already claimed)
//     is a duplicate and takes no class.
//  4. Entries whose file is gone pair with unlisted files of their digest,
//     in list order against walk order: moved. Gone entries left unpaired
//     are missing.
//  5. An unlisted file whose digest is that of an entry that is present or
//     paired is a copy of the first such entry in list order; any other
//     unlisted file is new.
//  6. Never paired: zero-byte files, entries that record the digest of no
//     bytes, and every entry of a list whose digests are too short to tell
//     files apart (CRC-32). Those are judged by name alone.
//  7. Entries naming the list itself or its signature, and such files,
//     are left out.
// A listed file whose recorded size differs is changed, whatever its
// digest. Pairing takes a few hash-map look-ups per entry and per file:
// the work grows linearly with the list and the folder.
#pragma once

#include "DigestKind.h"

#include <QString>
#include <QVector>

#include <optional>

// What reading one file gave: its size, and its digest under the list's
// kind, or no digest when it could not be read.
struct AuditRead {
    qint64 Size = 0;
    std::optional<QString> Digest;
};

// One entry of the list, as the list has it.
struct AuditEntry {
    int Line = 0;  // the list's line, counted from 1
    QString Name;  // as the list writes it
    QString Digest; // as recorded; compared regardless of letter case
    std::optional<qint64> Size; // the list's size column, where it has one
    bool RecordsNoBytes = false; // the digest recorded is that of no bytes
    bool BackslashSeparates = true; // a '\' of Name separates folders
    bool Big5 = false; // the line was read as Big5
    // Where the walk did not reach the entry's file but a regular file is at
    // its path: what digesting that file on its own gave (rule 2). Ignored
    // when the walk found the file.
    std::optional<AuditRead> FoundOutside;
};

// One file the walk of the list's folder found.
struct AuditFile {
    QString Path; // relative to the list's folder, with '/'
    AuditRead Read;
};

// A line of the list in no form the list may hold.
struct AuditUnrecognizedLine {
    int Line = 0;
    QString Text; // as the pane should show it
};

struct AuditInput {
    QVector<AuditEntry> Entries; // in list order
    QVector<AuditFile> Files;    // in walk order
    QVector<AuditUnrecognizedLine> Unrecognized; // in list order
    QString ListName; // the list's own name in its folder
    bool PairByDigest = true; // false for lists whose digests collide by chance
};

// The class of a file or an entry. Duplicate and LeftOut are entries' and
// files' ways of taking no class; Undecided is only ever left by an audit
// that was aborted.
enum class AuditClass : quint8 {
    Undecided,
    Matched,
    Changed,
    Moved,
    Copy,
    New,
    Missing,
    Unreadable,
    Duplicate,
    LeftOut,
};

struct AuditedFile {
    AuditClass Class = AuditClass::Undecided;
    // Matched, Changed, Unreadable: its entry, or -1 when it is not listed;
    // Moved: the entry it pairs with; Copy: the entry it copies.
    int Entry = -1;
};

struct AuditedEntry {
    AuditClass Class = AuditClass::Undecided;
    // Matched, Changed, Unreadable, Moved: the walked file, or -1 for a
    // file found outside the walk.
    int File = -1;
    // Duplicate: the entry it repeats.
    int Repeats = -1;
};

// The counts of the lines. Every file walked is in exactly one of Matched,
// Changed, Moved (as NEW), Copies, New or Unreadable; every entry in exactly
// one of Matched, Changed, Moved (as OLD), Missing or Unreadable, a
// duplicate, or left out.
struct AuditCounts {
    int Matched = 0;
    int Changed = 0;
    int Moved = 0;
    int Copies = 0;
    int New = 0;
    int Missing = 0;
    int Unreadable = 0;
    int Duplicates = 0;
    // Of Duplicates, those that record another digest than the entry they
    // repeat: the list contradicts itself, so the audit cannot pass.
    int ConflictingDuplicates = 0;
    int Unrecognized = 0;
    // The files classed: walked or found outside the walk.
    int Audited = 0;
    // Of Changed, those the walk found (written with their digests now).
    int ChangedWalked = 0;
};

struct Audit {
    QVector<AuditedFile> Files;    // one per AuditInput::Files
    QVector<AuditedEntry> Entries; // one per AuditInput::Entries
    AuditCounts Counts;
    bool Complete = true;   // false: aborted, only what was certain is classed
    bool NoEntries = false; // the list lists no file (left-out entries aside): no audit
};

// Whether a list of that kind pairs files by their digests: every kind but
// CRC-32, whose 32 bits collide by chance among 100,000 files.
bool AuditPairsByDigest(DigestKind kind);

// An entry's name as a path relative to the list's folder: every '\' that
// separates folders a '/', "." parts and empty parts (doubled '/') dropped;
// a leading '/' and a trailing '/' kept, so that an absolute name or the
// name of a folder never names a walked file.
QString CleanListedName(const QString &name, bool backslashSeparates);

// Whether a cleaned path is the list itself or its signature (LIST.asc,
// LIST.sig, LIST.gpg).
bool IsListOrSignature(const QString &path, const QString &listName);

// The entries the walk did not reach, in list order: neither duplicates nor
// left out, and with no walked file at their names. The run looks at each
// one's path and digests the regular files among them (FoundOutside).
QVector<int> EntriesNotWalked(const AuditInput &input);

// The audit of a walk that ran to its end.
Audit ClassifyAudit(const AuditInput &input);

// The audit of a walk that was aborted: Files holds the files digested so
// far. Only what later files could not change is classed: listed files
// (matched, changed, unreadable), files found outside the walk, unlisted
// files that cannot be read, and unlisted files whose digest no entry has
// (new). Every other file and entry is left Undecided, and gets no line.
Audit ClassifyAbortedAudit(const AuditInput &input);
