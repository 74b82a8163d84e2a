// The bytes of one file as a digest job reads them.
#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

class ByteSource {
public:
    // What Next returns while the next bytes are still being read.
    static constexpr qint64 NotReady = -2;

    virtual ~ByteSource() = default;
    // The length measured when the source was opened.
    virtual qint64 Size() const = 0;
    // Makes up to maxBytes of the next bytes readable at *data, valid until
    // the next call. Returns how many: 0 at the end, -1 on a read error, or
    // NotReady when they have not arrived yet (the call never waits).
    virtual qint64 Next(const unsigned char **data, qint64 maxBytes) = 0;
    // Waits up to the given time for Next to have an answer other than
    // NotReady; returns whether it has one.
    virtual bool WaitReady(int milliseconds) { (void)milliseconds; return true; }
    // Bytes handed out so far.
    virtual qint64 Position() const = 0;

    // Which thread copies the bytes out of the page cache. InTurn: the job's
    // own, in turn with the digest, which takes the least processor time; a
    // reader thread, when the disk must be waited for, only reads ahead so
    // that the bytes are there. Beside: a reader thread, into chunks handed
    // to the job, which hides the copy behind a digest much slower than it.
    // Either way the job never waits inside a read. Set before the first
    // Next; a source without the choice ignores it.
    enum class Copying { InTurn, Beside };
    virtual void SetCopying(Copying copying) { (void)copying; }
};

// Opens a file for reading, or returns null when it is missing, is a folder,
// cannot be read or is of a kind that is no file of bytes (a FIFO, a socket, a
// character device such as a terminal or /dev/zero). Regular files and block
// devices are read; opening never waits for a writer or a device. The reading
// itself happens ahead of the job on a reader thread (see ReadAhead.h), in
// large page-aligned chunks handed out in whatever block size the job asks for.
std::unique_ptr<ByteSource> OpenFileSource(const QString &path);
