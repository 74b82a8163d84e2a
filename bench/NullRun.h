// A run without a window: one file through the run's workers, watched by an
// observer that draws nothing but takes the run's snapshots as the window
// does. Returns the file's line.
#pragma once

#include "RunController.h"

#include <condition_variable>
#include <memory>
#include <mutex>

inline QString RunAlone(DigestKind kind, const QString &path)
{
    struct Ended {
        std::mutex mutex;
        std::condition_variable changed;
        bool ended = false;
    };
    auto ended = std::make_shared<Ended>();
    RunController run;
    run.Start(RunInput::Selection({path}), kind, false, [ended] {
        std::lock_guard<std::mutex> lock(ended->mutex);
        ended->ended = true;
        ended->changed.notify_all();
    });
    QString line;
    for (;;) {
        const RunSnapshot snapshot = run.Take();
        if (!snapshot.lines.isEmpty())
            line = snapshot.lines.last();
        if (snapshot.ended)
            return line;
        std::unique_lock<std::mutex> lock(ended->mutex);
        ended->changed.wait_for(lock, std::chrono::milliseconds(25), [&] { return ended->ended; });
    }
}
