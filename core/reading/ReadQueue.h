// Reading the files of a run on a thread of its own, so that the job on the window's thread
// never waits on a file system (a slow disc, a stalled share). One reader thread opens, reads
// and closes the files offered, in order, into one queue bounded in bytes, running ahead across
// files; each job takes its own file's items (opened or not, chunks, end or read error) in slices.
#pragma once

#include "ByteSource.h"

#include <functional>

// One file as the reader thread sees it: Open, Read and the destructor (which
// closes it) run there, never on the job's thread, and may take any time.
class ChunkReader {
public:
    virtual ~ChunkReader() = default;
    virtual qint64 Open() = 0; // the file's length, or -1 when it cannot be opened
    // Reads up to maxBytes from byte `offset` on; how many: 0 at the end, -1 on a read error.
    virtual qint64 Read(unsigned char *data, qint64 maxBytes, qint64 offset) = 0;
};
using ChunkOpener = std::function<std::unique_ptr<ChunkReader>(const QString &path)>;

// The files of one run. Deleting it drops the files not taken; the sources
// taken are read on. Nothing waits for the reader thread to end.
class ReadQueue {
public:
    static constexpr int Depth = 1024; // files a run offers ahead of the one in work

    explicit ReadQueue(ChunkOpener opener = ChunkOpener()); // files on disk by default
    ~ReadQueue();
    ReadQueue(const ReadQueue &) = delete;
    ReadQueue &operator=(const ReadQueue &) = delete;
    // A file for a later job; `otherwise` is opened when `path` cannot be.
    void Offer(const QString &path, const QString &otherwise = QString());
    // The source of the next file offered when it is this one; otherwise null, and all
    // offered are dropped: the run has gone another way.
    std::unique_ptr<ByteSource> Take(const QString &path, const QString &otherwise = QString());
    struct State;

private:
    std::shared_ptr<State> state;
};

std::unique_ptr<ChunkReader> OpenDiskFile(const QString &path); // a regular file or a block device
