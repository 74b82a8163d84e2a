// The verdict on a check file's entry, from what its file's job computed.
#pragma once

#include "CheckFile.h"
#include "FileDigestJob.h"

// A match when the job gave a digest equal to the recorded one, letter case
// aside; it differs when the job gave another; no digest otherwise.
Verdict JudgeOutcome(const JobOutcome &outcome, const QString &expected);
