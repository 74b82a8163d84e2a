/*
 * Settles which checksum each entry of a list is judged under, and gives the verdict. The caller
 * digests a file under the kinds Candidates returns, then hands those kinds and digests to Judge.
 * Judge stores in decided the first match among kinds sharing a length; from then on both methods
 * keep to it for untagged entries of that length. SharedKind sums up what Judge has recorded.
 */
#include "ListKindRule.h"

#include "Check.h"
#include "ChecksumKinds.h"

ListKindRule::ListKindRule(std::optional<DigestKind> named) : named(named) {}

// The checksums an untagged entry of that length may record, in the table's
// order, leaving out those a crafted file can fool: only a list's name or a
// line's tag makes such an entry CRC-32 or XXH128.
static QVector<DigestKind> ResistingOfLength(qsizetype digits)
{
    QVector<DigestKind> kinds;
    for (const DigestKind kind : KindsOfLength(digits))
        if (ResistsCraftedInput(kind))
            kinds.append(kind);
    return kinds;
}

QVector<DigestKind> ListKindRule::Candidates(const CheckEntry &entry) const
{
    if (entry.Unrecognized)
        return {};
    if (!entry.KindByLength)
        return {entry.Kind};
    const qsizetype digits = entry.Digest.size();
    // The list's name counts only where the digest's length fits it: in a list named for SHA-256,
    // an untagged 128-digit line falls through to the rules below.
    if (named && DigestHexDigits(*named) == digits)
        return {*named};
    if (const auto it = decided.constFind(digits); it != decided.constEnd())
        return {*it};
    QVector<DigestKind> kinds = ResistingOfLength(digits);
    // Eight digits end here, as KindsOfLength leaves CRC-32 out; the entry's own kind keeps the
    // answer from being empty, which Judge checks.
    if (kinds.isEmpty())
        return {entry.Kind};
    return kinds;
}

ListKindRule::Judgement ListKindRule::Judge(const CheckEntry &entry, const QVector<DigestKind> &kinds,
                                            const QVector<QString> &digests, std::optional<qint64> fileSize)
{
    SUMCROW_CHECK(!kinds.isEmpty() && kinds.size() == digests.size());
    const qsizetype digits = entry.Digest.size();
    const bool byLength = entry.KindByLength && !(named && DigestHexDigits(*named) == digits);
    Judgement judgement{kinds.first(), Verdict::Unreadable};
    const auto verdictOf = [&entry](const QString &digest) {
        if (digest.isEmpty())
            return Verdict::Unreadable;
        return DigestsMatch(digest, entry.Digest) ? Verdict::Match : Verdict::Differs;
    };
    const auto it = byLength ? decided.constFind(digits) : decided.constEnd();
    if (it != decided.constEnd()) {
        // Decided since Candidates was asked: only the decided kind counts.
        const qsizetype at = kinds.indexOf(*it);
        // An answer from before the decision holds every candidate of this length, so the decided
        // kind is among them.
        SUMCROW_CHECK(at >= 0);
        judgement = {*it, verdictOf(digests.at(at))};
    } else {
        for (qsizetype i = 0; i < kinds.size(); ++i) {
            const Verdict verdict = verdictOf(digests.at(i));
            if (verdict == Verdict::Match) {
                judgement = {kinds.at(i), verdict};
                break;
            }
            // One readable digest that differs outweighs unreadable ones; the kind stays the
            // first.
            if (verdict == Verdict::Differs)
                judgement.verdict = Verdict::Differs;
        }
        // The first match decides a length that several checksums share.
        if (byLength && kinds.size() > 1 && judgement.verdict == Verdict::Match)
            decided.insert(digits, judgement.kind);
    }
    // Unreadable entries are not counted, so missing files alone never suggest XXH128.
    if (byLength && judgement.kind == DigestKind::Md5 && judgement.verdict != Verdict::Unreadable) {
        ++lengthMd5Read;
        if (judgement.verdict == Verdict::Match)
            ++lengthMd5Matched;
    }
    // Comes after the decision and the MD5 counts, so another size changes only this entry's
    // verdict.
    if (judgement.verdict == Verdict::Match && entry.Size && fileSize && *entry.Size != *fileSize)
        judgement.verdict = Verdict::Differs;
    if (byLength && kinds.size() > 1)
        firstKinds.insert(digits, kinds.first());
    else if (!ownKinds.contains(judgement.kind))
        ownKinds.append(judgement.kind);
    return judgement;
}

std::optional<DigestKind> ListKindRule::Decided(qsizetype digits) const
{
    if (const auto it = decided.constFind(digits); it != decided.constEnd())
        return *it;
    return std::nullopt;
}

std::optional<DigestKind> ListKindRule::SharedKind() const
{
    QVector<DigestKind> kinds = ownKinds;
    for (auto it = firstKinds.constBegin(); it != firstKinds.constEnd(); ++it) {
        // A decision made later replaces the first kind: 64-digit entries noted as SHA-256 count
        // as BLAKE3 once one matches so.
        const DigestKind kind = decided.value(it.key(), it.value());
        if (!kinds.contains(kind))
            kinds.append(kind);
    }
    if (kinds.size() != 1)
        return std::nullopt;
    return kinds.first();
}

QString ListKindRule::Xxh128Advice()
{
    return QStringLiteral("若此清單為 XXH128，請將檔名改為 .xxh128 或 XXH128SUMS 後再驗證");
}
