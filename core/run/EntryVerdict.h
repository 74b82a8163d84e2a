// The verdict on a check file's entry, from what its file's work computed.
#pragma once

#include "CheckFile.h"
#include "RunTexts.h"


// A match when the work gave a digest equal to the recorded one, letter case
// aside; it differs when it gave another; no digest otherwise.
Verdict JudgeOutcome(const JobOutcome &outcome, const QString &expected);
