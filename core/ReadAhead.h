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
    // Reads up to maxBytes into data and returns how many: 0 at the end of the
    // file, -1 on a read error. May take as long as the file takes; called on
    // a reader thread only.
    virtual qint64 Read(unsigned char *data, qint64 maxBytes) = 0;
    // The same, but only when it needs no waiting (the bytes are in the page
    // cache): otherwise, and on any error, WouldWait, and Read takes over.
    // Called on the job's thread.
    virtual qint64 ReadWithoutWaiting(unsigned char *data, qint64 maxBytes)
    {
        (void)data;
        (void)maxBytes;
        return WouldWait;
    }
};

// A source whose bytes are read from `reader` into a small ring of
// page-aligned chunks; memory stays the same whatever the file's size. `size`
// is the length measured at opening.
//
// The first chunks of a file, as long as they are at hand, the source reads
// itself when the job asks, without waiting (a small file in the page cache
// costs no thread and no hand-over). From the first read that would wait on,
// and for a long file from its third chunk on, a reader thread reads the
// rest, a few chunks ahead of the job, so that reading and digesting overlap;
// the source answers NotReady while the next chunk has not arrived.
//
// The source may be deleted at any time, also while a read is stuck: the
// reader thread then stops after that read returns and deletes the reader
// (closing the file) itself. Nothing ever waits for a reader thread to end, so
// the program can exit while one is stuck.
std::unique_ptr<ByteSource> ReadAheadSource(std::unique_ptr<ChunkReader> reader, qint64 size);
