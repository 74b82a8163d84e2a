// One run, without a window, on a thread of its own: its input, the order in
// which the input's items get their lines, the work of each file (done by the
// run's pool of workers, FilePool), the verdicts of a verification, the
// user's requests and the end of the run. One loop serves every kind of run
// (files, folder trees, a check file's entries).
//
// The run calls into nobody: whoever shows it takes a snapshot (Take) as
// often as it likes, and passes the user's requests in. Nothing here waits
// on a file or runs an event loop.
#pragma once

#include "RunHooks.h"
#include "RunInput.h"
#include "RunReport.h"

#include <QVector>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class FilePool;

class RunController {
public:
    // What the user asks of the run in progress. A close is an abort, and a
    // verification also ends after the entry in work, without verdicts or box.
    enum class Request { None, Pause, Abort, Close };

    explicit RunController(RunHooks hooks = RunHooks());
    // A run in progress is closed first; its thread is joined (it waits on
    // no file), its workers are not.
    ~RunController();
    RunController(const RunController &) = delete;
    RunController &operator=(const RunController &) = delete;

    // Starts a run on its own thread: every item of the input in order,
    // then a verification's verdicts and box. `kind` is the checksum of files
    // and folders (a check file's entries say their own); `showPath`: lines
    // name files by their whole path. `ended` is called on the run's thread
    // once the run has ended, for a window to take its last snapshot then.
    // Does nothing while a run is in progress.
    void Start(const RunInput &input, DigestKind kind, bool showPath, std::function<void()> ended = {});
    // From Start until Take has given the snapshot that says the run ended.
    bool Running() const { return running; }
    // What the run has to show since the last snapshot.
    RunSnapshot Take();

    // A run's requests are cleared before it starts (by whoever starts it,
    // before any dialog it shows).
    void ClearRequests();
    // Every worker holds before its next block until Resume; the time paused
    // is left out of the seconds shown. Nothing happens when no run is in
    // progress.
    void Pause();
    void Resume();
    void RequestAbort();
    void RequestClose();
    Request Requested() const;
    bool AbortRequested() const { return Requested() >= Request::Abort; }
    bool CloseRequested() const { return Requested() == Request::Close; }

    qint64 Clock() const;
    // The files of the last run (the entries of a verification), in run
    // order; emptied when the next run starts, and read once a run has ended.
    const QVector<RunEntry> &Entries() const { return entries; }

    struct Loop;

private:
    void Raise(Request request);
    qint64 PausedSeconds() const; // under `mutex`

    const RunHooks hooks;
    bool running = false;
    std::thread thread;

    // Shared between the run's thread and the one that shows it.
    mutable std::mutex mutex;
    Request request = Request::None;
    std::shared_ptr<FilePool> pool;   // the run's workers, while it has them
    qint64 pausedAt = 0;              // when the pause in progress began
    qint64 pausedTotal = 0;           // seconds paused during the run
    RunSnapshot report;               // gathered for the next Take
    int linesGiven = 0;               // result lines so far
    bool shownOpen = false;           // the file shown is open
    FileProgress shown;
    qint64 shownStart = 0, shownPausedBase = 0;
    RunTotals totals;                 // bytesDone: of files given their lines

    QVector<RunEntry> entries;
};
