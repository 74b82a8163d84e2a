// What a run needs of the window it runs in. The run's controller reports
// through it: the result lines and progress of each job (JobDisplay), the
// caption for the file in work, the mode a check file sets, the verdicts on
// a verification's lines, the box that ends a run, and the start and end of
// the run itself. The window implements it; tests implement it to record
// what a run shows.
#pragma once

#include "CheckFile.h"
#include "DigestHost.h"

#include <QString>
#include <QVector>

// One verified entry: the pane lines its result line took, and its verdict.
struct JudgedEntry {
    int line = 0;  // the first pane line
    int lines = 1; // how many pane lines
    Verdict verdict = Verdict::Unreadable;
    QString recorded; // the digest the check file records; empty for a line in no form
};

// The box that ends a run, if any.
struct RunSummary {
    enum class Box {
        None,
        Information,
        Warning,
        Error, // the check file could not be read: the program's error box
    };
    Box box = Box::None;
    QString caption; // empty for Error
    QString text;
};

class RunHost : public JobDisplay {
public:
    // The run starts (true) or has ended (false): a window turns its
    // commands off and on. The end comes also when an error leaves the run.
    virtual void SetRunFrame(bool running) = 0;
    // The file that is about to be digested, for the window's caption.
    virtual void SetCaptionFor(const QString &path) = 0;
    // The pane line where the next appended result line will start.
    virtual int NextResultLine() const = 0;
    // The mode item of a checksum is checked, the others unchecked.
    virtual void SetModeByKind(DigestKind kind) = 0;
    // A verification's verdicts, once its entries are all digested.
    virtual void ShowVerdicts(const QVector<JudgedEntry> &entries) = 0;
    // The box that ends the run; waits until it is closed. A host may end
    // the run by an exception for Box::Error.
    virtual void ShowSummary(const RunSummary &summary) = 0;
};
