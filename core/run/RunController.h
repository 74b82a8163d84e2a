// One run, without a window: its input, the order in which the input's items
// run, the job of each file, what each job computed, the verdicts of a
// verification, the user's pause, abort and close requests, and the end of
// the run. One loop serves every kind of run (files, folder trees, a check
// file's entries); the window is its host (RunHost) and passes the user's
// commands in.
#pragma once

#include "FileDigestJob.h"
#include "ReadQueue.h"
#include "RunHooks.h"
#include "RunHost.h"
#include "RunInput.h"

#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

class DigestAhead;
class ListKindRule;
class RunSource;
struct RunItem;

// One file of a run, in run order, with what its job computed.
struct RunEntry {
    QString Path;
    DigestKind Kind;
    JobOutcome Outcome;
};

class RunController {
public:
    explicit RunController(RunHost &host, RunHooks hooks = RunHooks());
    ~RunController();
    RunController(const RunController &) = delete;
    RunController &operator=(const RunController &) = delete;

    // One run, start to end: every item of the input through its job, in
    // order, then a verification's verdicts and box. `kind` is the checksum
    // of files and folders (a check file's entries say their own). Does
    // nothing while a run is in progress: a run never starts inside another.
    void Run(const RunInput &input, DigestKind kind);
    bool Running() const { return running; }

    // The user's commands. A run's requests are cleared before it starts
    // (by whoever starts it, before any dialog it shows).
    void ClearRequests();
    // Stops the job in work at its next block; the rest of the run goes as
    // its kind says (RunSource::TakesMore).
    void RequestAbort() { abortRequested = true; }
    // The window is being closed: an abort, and a verification ends after
    // the entry in work, without verdicts or box.
    void RequestClose() { closeRequested = abortRequested = true; }
    // Holds the job in work while askAbort runs (the pause dialog, inside
    // the job's event pass); the job's start time moves forward by the time
    // it took, so the elapsed time leaves the pause out. askAbort's answer
    // true aborts. Nothing happens when no run is in progress.
    void Pause(const std::function<bool()> &askAbort);

    bool AbortRequested() const { return abortRequested; }
    bool CloseRequested() const { return closeRequested; }
    // The start of the job in work (or the last one), in seconds of Clock().
    qint64 JobStartTime() const { return startTime; }
    qint64 Clock() const;

    // The files of the last run (the entries of a verification), in run
    // order; emptied when the next run starts.
    const QVector<RunEntry> &Entries() const { return entries; }
    // How many files of the last run were digested side by side with others.
    int DigestedAhead() const { return digestedAhead; }

private:
    class JobHost;
    struct Verification;

    void RunItemOf(RunItem &item, Verification &verification);
    JobOutcome DigestOne(DigestKind kind, const QString &path);
    Verdict DigestEntry(const RunItem &item, ListKindRule &rule);
    void Offer(RunItem &item, bool more);
    JobOutcome TakeAhead(DigestKind kind, const QString &path);
    std::unique_ptr<ByteSource> Open(const QString &path);
    void Finish(const RunInput &input, RunSource &source, bool ended, const Verification &verification);

    RunHost &host;
    const RunHooks hooks;
    std::unique_ptr<JobHost> jobHost;

    bool running = false;
    bool abortRequested = false;
    bool closeRequested = false;
    qint64 startTime = 0;
    QVector<RunEntry> entries;

    // The files of the run in work, read ahead of their jobs; none when a
    // test opens the files itself.
    std::unique_ptr<ReadQueue> readQueue;
    // Whether files of the run in work may be digested side by side: not
    // when a test opens the files itself or asks for one at a time. On a
    // spinning disk (`spinning`), only files in memory are.
    bool sideBySide = false;
    bool spinning = false;
    // The files digested side by side, from the first that is offered while
    // another is at hand on; dropped at an abort, when every later file goes
    // the way of one at a time.
    std::unique_ptr<DigestAhead> ahead;
    int digestedAhead = 0;
    // The item whose job runs: the path it opens instead comes with it.
    const RunItem *current = nullptr;
    // While set, result lines are kept in heldLines instead of going to the
    // pane: an entry digested under each checksum its list's rule names, of
    // which only the one it is judged by shows.
    bool holdLines = false;
    QStringList heldLines;
    // While an entry is digested again with another checksum of its length:
    // the run's reader has moved on to the next entries, so the file is
    // opened apart, and what was read ahead for them stays.
    bool digestingAgain = false;
};
