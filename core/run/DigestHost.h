// What a file digest job needs of the window it reports to.
//
// The job runs on the interface thread and talks to the window only through
// this interface: the result pane, the progress bar and its percentage label,
// the elapsed-time and byte-count panels of the status bar, the event pass
// (JobDisplay), and the abort flag, the job's clock and the opening of files
// (DigestHost). A run's controller is the host of its jobs and passes what
// they show on to the window; tests implement it to record every refresh.
#pragma once

#include "ByteSource.h"

#include <QtGlobal>
#include <QString>
#include <ctime>
#include <memory>

enum class PercentColor { Red, Yellow };

// What a job shows while it runs, and the event pass it makes after every
// block.
class JobDisplay {
public:
    virtual ~JobDisplay() = default;

    // Lets pending window events run (the pause command and a close of the
    // window reach a job through here). A host may coalesce passes that come
    // only microseconds apart, as long as user input is answered promptly.
    virtual void ProcessMessages() = 0;
    // Whether result lines show the path as given or only the file name.
    virtual bool ResultShowPath() const = 0;

    virtual void AppendResult(const QString &line) = 0;

    // The progress bar: the host keeps its value within 0..100 and reading it
    // back gives the value it kept.
    virtual void SetProgressPosition(int position) = 0;
    virtual int ProgressPosition() const = 0;
    // The percentage label over the bar.
    virtual void SetPercentCaption(const QString &caption) = 0;
    virtual void SetPercentColor(PercentColor color) = 0;
    // Status panel 0: the elapsed time.
    virtual void SetElapsedText(const QString &text) = 0;
    // Status panel 2: "position / size" (use ByteCountsText), or empty after
    // a job ends. Numbers, not text, so that the per-block path formats
    // nothing; the host formats when it paints.
    virtual void SetByteCounts(qint64 position, qint64 size) = 0;
    virtual void ClearByteCounts() = 0;
};

class DigestHost : public JobDisplay {
public:
    // Stop the job at its next block (and every later job of the run).
    virtual bool AbortRequested() const = 0;

    // The start of the running job in whole seconds of Clock(); the pause
    // command moves it forward by the time it was open.
    virtual void SetJobStartTime(qint64 seconds) = 0;
    virtual qint64 JobStartTime() const = 0;
    virtual qint64 Clock() const { return static_cast<qint64>(std::time(nullptr)); }

    // The bytes of the file a job digests, or null when it cannot be opened.
    virtual std::unique_ptr<ByteSource> OpenSource(const QString &path) { return OpenFileSource(path); }
};

// The text of status panel 2 for a position and a size: "1048576 / 4194304".
QString ByteCountsText(qint64 position, qint64 size);
