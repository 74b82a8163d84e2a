// A file on disk as the reader thread reads it.
#include "OpenFile.h"
#include "ReadQueue.h"

#include <cerrno>
#include <unistd.h>

namespace {

class DiskFile final : public ChunkReader {
public:
    explicit DiskFile(const QString &path) : path(path) {}
    ~DiskFile() override
    {
        if (fd >= 0)
            ::close(fd);
    }

    qint64 Open() override
    {
        const OpenedFile file = OpenForReading(path, Openable::RegularFilesAndBlockDevices);
        fd = file.fd;
        return fd >= 0 ? file.size : -1;
    }

    qint64 Read(unsigned char *data, qint64 maxBytes, qint64 offset) override
    {
        for (;;) {
            const ssize_t got = ::pread(fd, data, static_cast<size_t>(maxBytes), offset);
            if (got >= 0 || errno != EINTR)
                return got >= 0 ? got : -1;
        }
    }

private:
    const QString path;
    int fd = -1;
};

} // namespace

std::unique_ptr<ChunkReader> OpenDiskFile(const QString &path)
{
    return std::make_unique<DiskFile>(path);
}
