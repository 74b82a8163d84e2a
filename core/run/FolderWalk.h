// Walking folder trees for a run: every file under a folder, depth first. A
// folder's files come in name order, then each of its subfolders in name
// order. Links to folders are not followed (a loop cannot run for ever), so a
// link to a folder is an entry like a file; hidden files are entries too.
#pragma once

#include <QString>
#include <QStringList>

#include <filesystem>
#include <memory>
#include <vector>

// A path as the file system gives it: bytes on POSIX, UTF-16 on Windows.
using NativePath = std::filesystem::path::string_type;

// The path the program names a file by, made from a path the walk found.
// Every name the walk finds passes through here.
QString WalkEntryPath(const NativePath &entry);
// The path the walk opens for a path the program names.
NativePath WalkOpenPath(const QString &path);

// The walk itself, one entry at a time, on the thread that calls it. Its
// memory is the names of the folders on the way down, and nothing more.
class DepthFirstWalk {
public:
    // Each path that is a folder (also through a link) is walked; any other
    // path is an entry as it stands, in place.
    explicit DepthFirstWalk(const QStringList &paths);

    // The next entry; false when there are no more. A folder that cannot be
    // read is an entry of its own, so that the run shows it failing. May wait
    // as long as the file system takes.
    bool Next(QString &path);

private:
    void List(const NativePath &folder);

    QStringList roots;
    qsizetype nextRoot = 0;
    std::vector<NativePath> files; // of the folder last listed
    size_t nextFile = 0;
    struct Level {
        std::vector<NativePath> folders;
        size_t next = 0;
    };
    std::vector<Level> levels;
};

// The walk on a thread of its own, a bounded queue of paths ahead of the run,
// so that the thread that takes them never waits on a file system.
class FolderWalk {
public:
    enum class Step { Entry, Waiting, End };

    explicit FolderWalk(const QStringList &paths);
    // Stops the walk. Never waits for its thread, which may be held by a
    // stalled file system; the thread ends on its own once it is free.
    ~FolderWalk();
    FolderWalk(const FolderWalk &) = delete;
    FolderWalk &operator=(const FolderWalk &) = delete;

    // The next entry, waiting up to waitMs for it: Entry with path set,
    // Waiting when none arrived in time, End when the walk is through.
    Step Next(QString &path, int waitMs);

    struct State;

private:
    std::shared_ptr<State> state;
};
