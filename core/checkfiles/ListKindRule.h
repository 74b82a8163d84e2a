// Which checksum judges each entry of one list. A tagged entry is judged by
// its tag, and an entry of a list whose name says its checksum by that one.
// An untagged entry whose digest's length alone tells its checksum is judged
// only by the checksums of that length that resist a crafted input: 32
// digits are MD5, never XXH128, so a file made to give a published MD5 value
// under XXH128 cannot pass. Where several such checksums share the length
// (64 digits: SHA-256, BLAKE3, SHA3-256), the first entry that matches under
// one of them, in the table's order, decides that checksum for every entry
// of that length in the list; none is tried again under another after that.
//
// The rule holds no files and computes nothing: the run digests an entry's
// file under each of Candidates(entry) and hands the digests to Judge.
#pragma once

#include "CheckFile.h"

#include <QHash>
#include <QString>
#include <QVector>

#include <optional>

class ListKindRule {
public:
    // `named`: the checksum the list's name says (KindOfListName), if any.
    explicit ListKindRule(std::optional<DigestKind> named = std::nullopt);

    // The checksums, in the table's order, that the entry's file is digested
    // under so that the entry can be judged: one for a tagged entry, an
    // entry of a named list, or one whose length is decided; several before
    // the decision. None for an Unrecognized entry. May be asked for any
    // number of entries ahead of their Judge: an answer given before a
    // decision stays good, as Judge picks the decided one out of it.
    QVector<DigestKind> Candidates(const CheckEntry &entry) const;

    struct Judgement {
        DigestKind kind; // the checksum the entry is judged, and its line shown, under
        Verdict verdict;
    };
    // Judges the entries in list order, from the digests computed under
    // `kinds` (an answer of Candidates for this entry), one per kind in the
    // same order, empty where the file could not be read. Records the
    // list's decision. An entry that matches under none of several is
    // judged under the first of them; one that could not be read under any
    // decides nothing. `fileSize`, the bytes the file gave when known: an
    // entry that records another size (CheckEntry::Size) Differs, whatever
    // its digest; one that could not be read stays Unreadable.
    Judgement Judge(const CheckEntry &entry, const QVector<DigestKind> &kinds, const QVector<QString> &digests,
                    std::optional<qint64> fileSize = std::nullopt);

    // The checksum decided for untagged entries of that many digits; nothing
    // before the decision, or where the length has only one.
    std::optional<DigestKind> Decided(qsizetype digits) const;
    // The checksum of every entry judged so far, nothing when they were of
    // several, or none: a tagged entry's or named one's own; for an untagged
    // one, the checksum decided for its length, or the first of its length
    // in the table's order while nothing decides.
    std::optional<DigestKind> SharedKind() const;
    // Whether every untagged 32-digit entry of an unnamed list that could be
    // read differed as MD5 (and there was one): the list may be an XXH128
    // list, which a 32-digit untagged line is never taken for.
    bool MayBeXxh128() const { return lengthMd5Read > 0 && lengthMd5Matched == 0; }
    // The sentence the pane ends with when MayBeXxh128.
    static QString Xxh128Advice();

private:
    std::optional<DigestKind> named;
    QHash<qsizetype, DigestKind> decided; // by digest length
    QVector<DigestKind> ownKinds;            // of the tagged and named entries judged
    QHash<qsizetype, DigestKind> firstKinds; // of the untagged ones, by digest length
    int lengthMd5Read = 0;
    int lengthMd5Matched = 0;
};
