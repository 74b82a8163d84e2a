// The workers that read and digest every file of a run. As many threads as
// the processor has cores each take the run's next file in turn and read it
// once, feeding one engine per kind it is to be digested under; MD5 files go
// up to eight at a time into the lanes of Md5Lanes while more files wait
// (sixteen into Md5Lanes16 where Md5LanesBestCount() says so), and
// every other file (a lone MD5 file too) is read and digested alone on the
// thread that took it, except a large BLAKE3 file not on a spinning disk:
// it is cut into pieces (Blake3Tree.h) that idle workers take beside the one
// that opened it, each reading its piece at its offsets into its own buffer,
// and the values are joined once all are done. The run's loop takes the results in run order.
//
// Every file is read in chunks into buffers each thread allocates once; all
// the buffers together hold at most BudgetBytes. A large file from the disk
// keeps the disk and the digest overlapped through the kernel's read-ahead
// (the reader asks for sequential reading). On a spinning disk only one file
// that is not wholly in memory is read at a time.
//
// An abort sets a deadline half a second ahead: a file in work stops at its
// next chunk; a file taken before the deadline is opened only to tell its
// line (one that cannot be opened, an empty one); after it no file is opened
// at all, and the loop stops waiting for any.
//
// Deleting the pool stops the threads at their next chunk and waits for none
// of them: a thread held in a call of the file system (a hung share) owns
// what it touches through a shared state and ends on its own once that call
// returns. The result of a file is published before its close.
#pragma once

#include "Blake3Tree.h"
#include "ChunkReader.h"
#include "DigestKind.h"

#include <QString>
#include <QVector>

#include <functional>
#include <memory>
#include <string>

// What the workers found of one file.
struct FileResult {
    enum class End {
        Digest,     // read to its end: one digest per kind
        OpenFailed, // it could not be opened (openError tells why, when known)
        ReadError,  // a read failed, or the file ended short of its length
        Changed,    // its status changed while it was read
        Aborted,    // the run was aborted first
        NoWorker,   // no worker could be started to read it
    };
    End end = End::Aborted;
    bool opened = false;       // its open succeeded
    int openError = 0;         // the system's reason for a failed open, 0 if none
    QVector<QString> digests;  // upper-case hexadecimal, one per kind, for Digest
    QString openedPath;        // the path that opened
    qint64 position = 0;       // bytes digested
    qint64 size = -1;          // the length measured at its open
};

// One file to read: the path, the one to open when it cannot be, and the
// kinds it is digested under (one engine each, fed by one read).
struct FileWork {
    QString path, otherwise;
    QVector<DigestKind> kinds;
};

struct PoolOptions {
    ChunkOpener opener;     // OpenDiskFile when empty; called from several threads
    bool spinning = false;  // the files lie on a spinning disk
    int threads = 0;        // 0: one per core
    // Tests make the start of a worker fail (as a thread creation error does).
    std::function<bool(int worker)> startFails;
    int abortDeadlineMs = 500; // after an abort, files are opened this long
    // MD5 lanes of each worker, 8 or 16; 0: Md5LanesBestCount(). Tests run
    // sixteen on any processor (on the paths it has).
    int md5Lanes = 0;
    // The MD5 lanes' path as Md5LanesUsablePaths names it; the fastest when
    // empty. Tests run the pool on each path this processor has.
    std::string md5Path;
    // A BLAKE3 file at least this long, not on a spinning disk, is cut into
    // pieces of at least blake3SmallestPiece bytes (the tail aside) that
    // every worker takes; tests make the pieces small.
    qint64 blake3SplitFrom = qint64(Blake3SplitFromBytes);
    qint64 blake3SmallestPiece = qint64(Blake3SmallestPieceBytes);
};

class FilePool {
public:
    static constexpr qint64 BudgetBytes = 16 << 20;

    explicit FilePool(PoolOptions options);
    ~FilePool();
    FilePool(const FilePool &) = delete;
    FilePool &operator=(const FilePool &) = delete;

    // How many workers started.
    int Workers() const;
    // A file of the run, after those submitted before.
    void Submit(FileWork work);
    // Waits up to the given time for the oldest file's result; whether it is
    // there. Wakes early when the oldest file opens.
    bool WaitOldest(int milliseconds);
    // How far the oldest file is: bytes digested, and the length measured at
    // its open (-1 until it is open).
    void OldestProgress(qint64 &position, qint64 &size) const;
    // The oldest file's result; Aborted, unopened, when it is not there yet
    // (past the abort's deadline), NoWorker when no worker started.
    FileResult TakeOldest();
    // Holds every worker before its next chunk and its next file (a pause).
    void Hold(bool held);
    // Workers held by a pause with a file, before its next chunk.
    int HoldingWorkers() const;
    // The run is aborted: the deadline is set (half a second) ahead.
    void Abort();
    bool PastDeadline() const;

    struct State;

private:
    std::shared_ptr<State> state;
};
