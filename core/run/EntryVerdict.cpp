/*
 * Turns a job's outcome into a verdict; without a digest nothing is compared.
 */
#include "EntryVerdict.h"

Verdict JudgeOutcome(const JobOutcome &outcome, const QString &expected)
{
    if (!outcome.HasDigest())
        return Verdict::Unreadable;
    return DigestsMatch(outcome.digest, expected) ? Verdict::Match : Verdict::Differs;
}
