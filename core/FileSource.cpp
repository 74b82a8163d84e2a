#include "ByteSource.h"

#include "OpenFile.h"
#include "ReadAhead.h"

#include <QFile>

#include <cerrno>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// A file on disk for a reader thread: opened, read at given offsets and
// closed there. Only its reads of bytes already in the page cache happen on
// the job's thread.
class FileReader final : public ChunkReader {
public:
    FileReader(const QString &path, const QString &otherwise) : path(path), otherwise(otherwise) {}
    ~FileReader() override
    {
        if (fd >= 0)
            ::close(fd);
    }

    qint64 Open() override
    {
        OpenedFile file = OpenForReading(path, Openable::RegularFilesAndBlockDevices);
        opened = path;
        if (file.fd < 0 && !otherwise.isEmpty()) {
            file = OpenForReading(otherwise, Openable::RegularFilesAndBlockDevices);
            opened = otherwise;
        }
        fd = file.fd;
        if (fd < 0)
            opened.clear();
        return fd >= 0 ? file.size : -1;
    }

    qint64 Read(unsigned char *data, qint64 maxBytes, qint64 offset) override
    {
        for (;;) {
            const ssize_t got = ::pread(fd, data, static_cast<size_t>(maxBytes), offset);
            if (got >= 0)
                return got;
            if (errno != EINTR)
                return -1;
        }
    }

    // RWF_NOWAIT reads only what is in the page cache. A file system that
    // cannot tell (tmpfs, /proc, /sys, many network and FUSE file systems)
    // refuses the flag with EOPNOTSUPP, and a kernel without preadv2 has
    // ENOSYS: neither means that a read would wait. Any other error is left
    // to the reader thread's plain read, which reports it.
    qint64 ReadWithoutWaiting(unsigned char *data, qint64 maxBytes, qint64 offset) override
    {
        iovec part{data, static_cast<size_t>(maxBytes)};
        const ssize_t got = ::preadv2(fd, &part, 1, offset, RWF_NOWAIT);
        if (got >= 0)
            return got;
        return errno == EOPNOTSUPP || errno == ENOSYS ? Unsupported : WouldWait;
    }

    QString OpenedPath() const override { return opened; }

private:
    const QString path;
    const QString otherwise;
    QString opened;
    int fd = -1;
};

} // namespace

std::unique_ptr<ByteSource> OpenFileSource(const QString &path, const QString &otherwise)
{
    return ReadAheadSource(std::make_unique<FileReader>(path, otherwise));
}
