// Where a run's items come from, one at a time: a list of files, a walk of
// folder trees, or the lines of a check file. The run's loop takes from one
// of these, whatever the kind of run.
#pragma once

#include "RunInput.h"
#include "RunReport.h"
#include "RunItem.h"

#include <memory>

class RunSource {
public:
    enum class Step { Item, Wait, End };

    virtual ~RunSource() = default;
    // The next item, waiting up to waitMs for it: Item with `item` set, Wait
    // when none came in that time, End when there are no more.
    virtual Step Next(RunItem &item, int waitMs) = 0;
    // Whether the run takes another item after an abort or a close: a list
    // of files gives every file its line; a walk takes no further entry once
    // aborted; a verification stops at a close.
    virtual bool TakesMore(bool abortRequested, bool closeRequested) const = 0;
    // After End: the box that says the source itself failed (a check file
    // that cannot be read, or is none); Box::None when it did not.
    virtual RunSummary Failure() const { return {}; }
};

// The source for a run's input; `kind` is the checksum of a plain run.
std::unique_ptr<RunSource> MakeRunSource(const RunInput &input, DigestKind kind);
