// The verdict on a check file's entry, from what its file's work computed,
// and the kinds an entry is digested under.
#pragma once

#include "CheckFile.h"
#include "RunTexts.h"

#include <QVector>

// A match when the work gave a digest equal to the recorded one, letter case
// aside; it differs when it gave another; no digest otherwise.
Verdict JudgeOutcome(const JobOutcome &outcome, const QString &expected);

// The kinds an entry's file is read under, all from one read: the entry's
// own, and when it was told by the digest's length alone, the others of that
// length after it, in the table's order.
QVector<DigestKind> CandidateKinds(const CheckEntry &entry);
// Which of those kinds judges the entry, given one digest per kind: the
// first whose digest does not differ from the recorded one, else the last.
qsizetype ChosenKind(const CheckEntry &entry, const QVector<DigestKind> &kinds, const QVector<QString> &digests);
