// One file as a worker of a run reads it: opened, read in chunks at offsets,
// and closed by deleting it. Every call may take any time (a stalled share),
// so none is ever made on the window's thread.
#pragma once

#include <QString>

#include <functional>
#include <memory>

class ChunkReader {
public:
    virtual ~ChunkReader() = default;
    // The file's length, or -1 when it cannot be opened (OpenError tells why).
    virtual qint64 Open() = 0;
    // Reads up to maxBytes from byte `offset` on; how many: 0 at the end, -1
    // on a read error.
    // Several workers may read one file at once (the pieces of a split
    // BLAKE3 file), each at its own offsets.
    virtual qint64 Read(unsigned char *data, qint64 maxBytes, qint64 offset) = 0;
    // Why the open failed: the system's error number, 0 when it is none of
    // them (a folder, a FIFO, a device without a disc).
    virtual int OpenError() const { return 0; }
    // Whether the length Open gave is the file's own: not on file systems
    // whose files report a guess (sysfs, procfs), which are read to their end.
    virtual bool LengthIsReal() const { return true; }
    // After the last read: whether the file changed while it was read (its
    // length, or its modification or change time, differs from the open's).
    virtual bool ChangedSinceOpen() { return false; }
};
using ChunkOpener = std::function<std::unique_ptr<ChunkReader>(const QString &path)>;

// A regular file or a block device (DiskFile.cpp).
std::unique_ptr<ChunkReader> OpenDiskFile(const QString &path);
