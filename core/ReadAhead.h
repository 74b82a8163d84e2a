// Reading a file ahead of the digest job, so that the job on the interface
// thread never waits inside a read: a slow disc, a stalled network share or a
// stuck device holds only a reader thread.
#pragma once

#include "ByteSource.h"

#include <QtGlobal>
#include <memory>

// The reading end of one open file. Deleting it closes the file.
class ChunkReader {
public:
    // What ReadWithoutWaiting returns when the bytes are not at hand.
    static constexpr qint64 WouldWait = -2;

    virtual ~ChunkReader() = default;
    // Reads up to maxBytes from the file's byte `offset` on into data and
    // returns how many: 0 at the end of the file, -1 on a read error. May
    // take as long as the file takes; called on a reader thread only.
    virtual qint64 Read(unsigned char *data, qint64 maxBytes, qint64 offset) = 0;
    // The same, but only when it needs no waiting (the bytes are in the page
    // cache): otherwise, and on any error, WouldWait, and Read takes over.
    // Called on the job's thread, also while a reader thread reads.
    virtual qint64 ReadWithoutWaiting(unsigned char *data, qint64 maxBytes, qint64 offset)
    {
        (void)data;
        (void)maxBytes;
        (void)offset;
        return WouldWait;
    }
};

// A source whose bytes are read from `reader`; memory stays the same whatever
// the file's size. `size` is the length measured at opening.
//
// Bytes at hand without waiting (in the page cache) the source copies itself
// when the job asks, into one chunk of its own that stays in the processor's
// cache: a file in the page cache costs no thread and no hand-over. It does
// so for the whole file when the job copies in turn (ByteSource::Copying),
// otherwise for the first chunks only.
//
// From the first read that would wait on, and for a long file copied beside
// the digest from its third chunk on, a reader thread reads ahead of the job.
// For a job that copies beside, it reads into a small ring of page-aligned
// chunks that the job is handed, so that copying and digesting overlap. For a
// job that copies in turn, it only fetches the bytes into the page cache, a
// few chunks ahead, and the source goes on copying them itself; should they
// not be at hand there once fetched, the reader thread keeps them in the ring
// from then on. The source answers NotReady while the next bytes have not
// arrived.
//
// The source may be deleted at any time, also while a read is stuck: the
// reader thread then stops after that read returns and deletes the reader
// (closing the file) itself. Nothing ever waits for a reader thread to end, so
// the program can exit while one is stuck.
std::unique_ptr<ByteSource> ReadAheadSource(std::unique_ptr<ChunkReader> reader, qint64 size);
