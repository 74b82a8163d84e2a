#include "FolderWalk.h"

#include "FileNameBytes.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

QString WalkEntryPath(const NativePath &entry)
{
#ifdef Q_OS_WIN
    return QString::fromStdWString(entry);
#else
    return FileNameFromBytes(QByteArrayView(entry.data(), qsizetype(entry.size())));
#endif
}

NativePath WalkOpenPath(const QString &path)
{
#ifdef Q_OS_WIN
    return path.toStdWString();
#else
    return FileNameToBytes(path).toStdString();
#endif
}

DepthFirstWalk::DepthFirstWalk(const QStringList &paths)
    : roots(paths)
{
}

// Name order is the order of the names' bytes (of their UTF-16 units on
// Windows): the same on every machine, whatever its language settings. The
// entries of one listing share their folder, so their whole paths sort as
// their names do. They are kept as plain strings: a std::filesystem::path
// keeps its parts besides, which costs a listing of many files more than the
// listing itself.
void DepthFirstWalk::List(const NativePath &folder)
{
    files.clear();
    nextFile = 0;
    Level level;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        // The type as the folder lists it: a link is a link, whatever it
        // points to. Asked in this order, both answers come from the listing
        // itself on the file systems that give the type there, with no call
        // on each entry.
        std::error_code typeError;
        if (!it->is_symlink(typeError) && it->is_directory(typeError))
            level.folders.push_back(it->path().native());
        else
            files.push_back(it->path().native());
    }
    if (error) {
        // What could be listed stays; the folder itself shows the failure.
        files.push_back(folder);
    }
    std::sort(files.begin(), files.end());
    std::sort(level.folders.begin(), level.folders.end());
    levels.push_back(std::move(level));
}

bool DepthFirstWalk::Next(QString &path)
{
    for (;;) {
        if (nextFile < files.size()) {
            path = WalkEntryPath(files.at(nextFile++));
            return true;
        }
        files.clear();
        nextFile = 0;
        if (!levels.empty()) {
            Level &top = levels.back();
            if (top.next < top.folders.size()) {
                const NativePath folder = std::move(top.folders.at(top.next++));
                List(folder);
            } else {
                levels.pop_back();
            }
            continue;
        }
        if (nextRoot >= roots.size())
            return false;
        const QString root = roots.at(nextRoot++);
        std::error_code error;
        if (!fs::is_directory(WalkOpenPath(root), error)) {
            path = root;
            return true;
        }
        List(WalkOpenPath(root));
    }
}

struct FolderWalk::State {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<QString> queue;
    bool done = false;
    bool stop = false;
};

namespace {

// Enough paths ahead of the run to cover the listing of the next folder,
// few enough to cost little memory. A full queue is topped up once the run
// has taken half of it, not after every path it takes: the two threads then
// hand over thousands of paths at a time, not one.
constexpr size_t QueueCapacity = 4096;
constexpr size_t QueueRefill = QueueCapacity / 2;

void WalkLoop(const std::shared_ptr<FolderWalk::State> &state, const QStringList &paths)
{
    DepthFirstWalk walk(paths);
    QString path;
    while (walk.Next(path)) {
        std::unique_lock<std::mutex> lock(state->mutex);
        if (state->queue.size() >= QueueCapacity)
            state->changed.wait(lock, [&] { return state->stop || state->queue.size() <= QueueRefill; });
        if (state->stop)
            return;
        state->queue.push_back(std::move(path));
        state->changed.notify_all();
    }
    std::lock_guard<std::mutex> lock(state->mutex);
    state->done = true;
    state->changed.notify_all();
}

} // namespace

FolderWalk::FolderWalk(const QStringList &paths)
    : state(std::make_shared<State>())
{
    std::thread(WalkLoop, state, paths).detach();
}

FolderWalk::~FolderWalk()
{
    std::lock_guard<std::mutex> lock(state->mutex);
    state->stop = true;
    state->queue.clear();
    state->changed.notify_all();
}

FolderWalk::Step FolderWalk::Next(QString &path, int waitMs)
{
    std::unique_lock<std::mutex> lock(state->mutex);
    state->changed.wait_for(lock, std::chrono::milliseconds(waitMs),
                            [&] { return !state->queue.empty() || state->done; });
    if (state->queue.empty())
        return state->done ? Step::End : Step::Waiting;
    path = std::move(state->queue.front());
    state->queue.pop_front();
    if (state->queue.size() == QueueRefill)
        state->changed.notify_all();
    return Step::Entry;
}
