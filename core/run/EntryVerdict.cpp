#include "EntryVerdict.h"

Verdict JudgeOutcome(const JobOutcome &outcome, const QString &expected)
{
    if (!outcome.HasDigest())
        return Verdict::Unreadable;
    return DigestsMatch(outcome.digest, expected) ? Verdict::Match : Verdict::Differs;
}

QVector<DigestKind> CandidateKinds(const CheckEntry &entry)
{
    return KindsToTry(entry);
}

qsizetype ChosenKind(const CheckEntry &entry, const QVector<DigestKind> &kinds, const QVector<QString> &digests)
{
    for (qsizetype i = 0; i + 1 < kinds.size() && i < digests.size(); ++i) {
        if (DigestsMatch(digests.at(i), entry.Digest))
            return i;
    }
    return kinds.size() - 1;
}
