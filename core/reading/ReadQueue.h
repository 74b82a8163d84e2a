// Reading the files of a run on a thread of their own, so that the job on
// the window's thread never waits on a file system: a slow disc, a stalled
// network share or a stuck device holds only the reader thread.
//
// One reader thread walks the files offered, in order: it opens each one,
// reads it and closes it, and puts what it found into one queue, bounded in
// bytes: the file opened (or why not), a chunk of its bytes, its end (or a
// read error). It runs ahead across files, so that each job of a run over
// many small files finds its file open and read when it starts. Each job
// takes its own file's items from the queue, waiting in slices of its own.
#pragma once

#include "ByteSource.h"

#include <QString>
#include <functional>
#include <memory>

// One file as the reader thread sees it. Open, Read and the destructor
// (which closes the file) are called on the reader thread, never on the
// job's, and may take as long as the file system takes.
class ChunkReader {
public:
    virtual ~ChunkReader() = default;
    // Opens the file and returns its length, or -1 when it cannot be opened.
    virtual qint64 Open() = 0;
    // Reads up to maxBytes from the file's byte `offset` on into data and
    // returns how many: 0 at the end of the file, -1 on a read error.
    virtual qint64 Read(unsigned char *data, qint64 maxBytes, qint64 offset) = 0;
};

// The reader of a path, not open yet.
using ChunkOpener = std::function<std::unique_ptr<ChunkReader>(const QString &path)>;

// The files of one run. Deleting it drops the files not taken yet; the
// sources taken are read to their end. Nothing ever waits for the reader
// thread to end: one stuck in a call is left to end on its own.
class ReadQueue {
public:
    // How many files a run offers ahead of the one in work.
    static constexpr int Depth = 1024;

    // Files on disk unless another opener is given.
    explicit ReadQueue(ChunkOpener opener = ChunkOpener());
    ~ReadQueue();
    ReadQueue(const ReadQueue &) = delete;
    ReadQueue &operator=(const ReadQueue &) = delete;

    // A file a job of the run will take, after those offered before it;
    // `otherwise` is opened instead when `path` cannot be.
    void Offer(const QString &path, const QString &otherwise = QString());
    // The source of the next file offered, when it is this one; otherwise
    // null, and every file offered is dropped: the run has gone another way.
    std::unique_ptr<ByteSource> Take(const QString &path, const QString &otherwise = QString());

    struct State;

private:
    std::shared_ptr<State> state;
};

// A source read from the given reader by a reader thread of its own.
std::unique_ptr<ByteSource> ReadAheadSource(std::unique_ptr<ChunkReader> reader);
// The opener of files on disk: regular files and block devices, through
// OpenForReading (OpenFile.h).
std::unique_ptr<ChunkReader> OpenDiskFile(const QString &path);
