// A test observer in the window's place: it drives a run without a display,
// taking the run's snapshots as the window does, and keeps what a window
// would show: the pane's lines, the verdict marks, the closing box, the mode,
// and the three status panels (the elapsed seconds of panel 0, the colour of
// the percentage, and whether panel 2 shows byte counts).
#pragma once

#include "RunController.h"

#include <QStringList>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class RunWatcher {
public:
    QStringList lines;
    QStringList marks; // "line:verdict"
    QStringList boxes; // "info|warning|error: caption: text"
    QStringList modes;
    qint64 elapsed = -1; // panel 0, in seconds; -1 until a file set it
    bool yellow = false; // the percentage's colour
    bool counts = false; // panel 2 shows byte counts
    bool shownOpen = false; // the last snapshot had a file open
    // Runs after each snapshot is applied, with the run.
    std::function<void(RunController &)> onSnapshot;

    // Starts the run and takes its snapshots until it has ended. Between two
    // snapshots it waits for the run's end, at most a few milliseconds.
    void Run(RunController &run, const RunInput &input, DigestKind kind = DigestKind::Md5, bool showPath = false)
    {
        auto sync = std::make_shared<Sync>();
        run.Start(input, kind, showPath, [sync] {
            std::lock_guard<std::mutex> lock(sync->mutex);
            sync->ended = true;
            sync->changed.notify_all();
        });
        for (;;) {
            const RunSnapshot snapshot = run.Take();
            Apply(snapshot);
            if (snapshot.ended)
                return;
            if (onSnapshot)
                onSnapshot(run);
            std::unique_lock<std::mutex> lock(sync->mutex);
            sync->changed.wait_for(lock, std::chrono::milliseconds(2), [&] { return sync->ended; });
        }
    }

private:
    static bool Yellow(const FileProgress &file)
    {
        return file.position > 0 && (file.size <= 0 || file.position * 100 >= file.size * 51);
    }

    void Apply(const RunSnapshot &s)
    {
        lines += s.lines;
        if (s.mode)
            modes << DigestTag(*s.mode);
        if (s.lastEnded) {
            elapsed = s.lastEnded->seconds;
            yellow = Yellow(*s.lastEnded);
            counts = false;
        }
        if (s.clearProgress)
            counts = false;
        shownOpen = s.shown.has_value();
        if (s.shown) {
            elapsed = s.shown->seconds;
            yellow = Yellow(*s.shown);
            counts = true;
        }
        if (s.verdicts) {
            static const char *const names[] = {"match", "differs", "unreadable"};
            for (const JudgedEntry &entry : *s.verdicts)
                marks << QStringLiteral("%1:%2").arg(entry.line).arg(QLatin1String(names[int(entry.verdict)]));
        }
        if (s.summary.box != RunSummary::Box::None) {
            static const char *const names[] = {"none", "info", "warning", "error"};
            boxes << QStringLiteral("%1: %2: %3").arg(QLatin1String(names[int(s.summary.box)]), s.summary.caption,
                                                     s.summary.text);
        }
    }

    struct Sync {
        std::mutex mutex;
        std::condition_variable changed;
        bool ended = false;
    };
};
