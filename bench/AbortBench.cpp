// An abort behind a stalled share: a run over 10,000 files whose every open
// blocks, aborted once each worker is held in an open. Prints the seconds
// from the abort to the run's end (every file given its line), as the last
// line " abortstalled=<s>s"; the target is at most 1 s.
//
//     bench_abort
#include "RunController.h"

#include <QElapsedTimer>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// The share: every open waits until the program ends it.
struct Share {
    std::mutex mutex;
    std::condition_variable changed;
    bool answers = false;
    int waiting = 0;
};

class StalledFile final : public ChunkReader {
public:
    explicit StalledFile(std::shared_ptr<Share> share) : share(std::move(share)) {}
    qint64 Open() override
    {
        std::unique_lock<std::mutex> lock(share->mutex);
        ++share->waiting;
        share->changed.notify_all();
        share->changed.wait(lock, [this] { return share->answers; });
        return -1;
    }
    qint64 Read(unsigned char *, qint64, qint64) override { return -1; }

private:
    std::shared_ptr<Share> share;
};

} // namespace

int main()
{
    auto share = std::make_shared<Share>();
    RunHooks hooks;
    hooks.ReadFile = [share](const QString &) { return std::make_unique<StalledFile>(share); };
    QStringList paths;
    for (int i = 0; i < 10000; ++i)
        paths << QStringLiteral("/share/f%1.bin").arg(i);
    const int workers = int(std::max(1u, std::thread::hardware_concurrency()));
    double seconds = 0;
    {
        RunController run(hooks);
        run.Start(RunInput::Selection(paths), DigestKind::Md5, false);
        {
            std::unique_lock<std::mutex> lock(share->mutex);
            share->changed.wait(lock, [&] { return share->waiting >= std::min(workers, 16); });
        }
        QElapsedTimer timer;
        timer.start();
        run.RequestAbort();
        qsizetype lines = 0;
        for (;;) {
            const RunSnapshot snapshot = run.Take();
            lines += snapshot.lines.size();
            if (snapshot.ended)
                break;
            std::this_thread::yield();
        }
        seconds = double(timer.nsecsElapsed()) * 1e-9;
        if (lines != paths.size())
            std::fprintf(stderr, "%lld lines for %lld files\n", static_cast<long long>(lines),
                         static_cast<long long>(paths.size()));
    }
    {
        std::lock_guard<std::mutex> lock(share->mutex);
        share->answers = true;
        share->changed.notify_all();
    }
    std::printf("  abort to the last line behind a stalled share of 10,000 files: %.3f s\n", seconds);
    std::printf(" abortstalled=%.2fs\n", seconds);
    return 0;
}
