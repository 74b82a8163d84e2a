#include "ByteSource.h"

#include "OpenFile.h"
#include "ReadAhead.h"

#include <cerrno>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// Reads an open file at given offsets; closes it when deleted.
class FileReader final : public ChunkReader {
public:
    explicit FileReader(int fd) : fd(fd) {}
    ~FileReader() override { ::close(fd); }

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

    // RWF_NOWAIT reads only what is in the page cache; a file system that
    // cannot tell refuses the flag, and the reader thread reads instead.
    qint64 ReadWithoutWaiting(unsigned char *data, qint64 maxBytes, qint64 offset) override
    {
        iovec part{data, static_cast<size_t>(maxBytes)};
        const ssize_t got = ::preadv2(fd, &part, 1, offset, RWF_NOWAIT);
        return got >= 0 ? got : WouldWait;
    }

private:
    const int fd;
};

} // namespace

std::unique_ptr<ByteSource> OpenFileSource(const QString &path)
{
    const OpenedFile file = OpenWithoutWaiting(path, Openable::RegularFilesAndBlockDevices);
    if (file.fd < 0)
        return nullptr;
    return ReadAheadSource(std::make_unique<FileReader>(file.fd), file.size);
}
