// Reading a file beside the digest job, so that the job on the interface
// thread never waits on a file system: a slow disc, a stalled network share
// or a stuck device holds only a reader thread.
#pragma once

#include "ByteSource.h"

#include <QString>
#include <QtGlobal>
#include <memory>

// One file as a reader thread sees it. Open, Read and the destructor (which
// closes the file) are called on a reader thread only, never on the job's.
class ChunkReader {
public:
    // What ReadWithoutWaiting returns instead of bytes.
    static constexpr qint64 WouldWait = -2;   // not all in the page cache: a read would wait
    static constexpr qint64 Unsupported = -3; // the file system cannot tell (tmpfs, /proc, /sys)

    virtual ~ChunkReader() = default;
    // Opens the file and returns its length, or -1 when it cannot be opened.
    // May take as long as the file system takes.
    virtual qint64 Open() = 0;
    // Reads up to maxBytes from the file's byte `offset` on into data and
    // returns how many: 0 at the end of the file, -1 on a read error. May
    // take as long as the file takes.
    virtual qint64 Read(unsigned char *data, qint64 maxBytes, qint64 offset) = 0;
    // The same, but only when it needs no waiting; otherwise WouldWait or
    // Unsupported, and nothing read. Called on the job's thread, possibly
    // while the reader thread reads another part of the file.
    virtual qint64 ReadWithoutWaiting(unsigned char *data, qint64 maxBytes, qint64 offset)
    {
        (void)data;
        (void)maxBytes;
        (void)offset;
        return Unsupported;
    }
    // The path that Open opened; empty when it opened nothing.
    virtual QString OpenedPath() const { return {}; }
};

// A source whose file is opened and read by a reader thread; memory stays
// the same whatever the file's size.
//
// There are two ways of reading. The reader thread opens the file and reads
// its first chunk, and for a job that copies beside (ByteSource::Copying)
// goes on reading into a small ring of page-aligned chunks that the job is
// handed, so that copying and digesting overlap. For a job that copies in
// turn, the source then copies the rest itself, straight from the page cache,
// while the page cache has it at once; from the first read that would wait,
// or that the file system cannot make without waiting, the reader thread
// reads the rest into the ring. Each byte is read once.
//
// A CRC-32 job (Copying::SharedCrc32) copies in turn as well, but shares the
// file with the reader thread: up to the measured size, in pieces that each
// claims whole, in turns, the reader thread reading its pieces into a chunk
// of its own and digesting them, so that the job is handed their registers.
// Once the job's reads would wait, the reader thread claims every piece and
// only reads it, for the job to copy from the page cache and digest behind it
// (a piece read for the job that has left the page cache again is read and
// digested by the reader thread). The bytes after the measured size, of a
// file that grew, are read as for a job that copies in turn.
//
// One reader thread is kept and serves one file after another. A file whose
// reader is stuck (an open, read or close that does not return) never holds
// up the next one: when no reader has taken a file within a short time,
// another thread is started, except after an abort.
//
// The source may be deleted at any time, also while a call is stuck: the
// reader thread then closes the file itself once the call returns. Nothing
// ever waits for a reader thread to end, so the program can exit while one
// is stuck.
std::unique_ptr<ByteSource> ReadAheadSource(std::unique_ptr<ChunkReader> reader);

// Reader threads alive now, for tests.
int ReaderThreads();
