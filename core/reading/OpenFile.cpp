#include "OpenFile.h"

#include "FileNameBytes.h"
#include "ReadQueue.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Files up to this length are read within the kernel's first read-ahead window.
constexpr qint64 SmallFileBytes = 128 * 1024;

// Empty when the kind is accepted, otherwise why not.
QString Refusal(mode_t mode, Openable accepted)
{
    if (S_ISREG(mode))
        return QString();
    if (S_ISBLK(mode) && accepted == Openable::RegularFilesAndBlockDevices)
        return QString();
    if (S_ISDIR(mode))
        return qt_error_string(EISDIR);
    return QStringLiteral("Not a regular file");
}

OpenedFile Failed(const QString &why)
{
    OpenedFile file;
    file.error = why;
    return file;
}

OpenedFile Open(const QString &path, Openable accepted, bool waitForLease)
{
    const QByteArray name = FileNameToBytes(path);
    if (name.isEmpty())
        return Failed(qt_error_string(ENOENT));
    struct stat info;
    if (::stat(name.constData(), &info) != 0)
        return Failed(qt_error_string(errno));
    QString why = Refusal(info.st_mode, accepted);
    if (!why.isEmpty())
        return Failed(why);

    // A thread that may wait opens a regular file as a plain open would,
    // waiting for a lease holder; anything else opens without blocking (a
    // drive without a disc opens, and is refused below).
    const int flags = O_RDONLY | O_NOCTTY | O_CLOEXEC;
    const bool plain = waitForLease && S_ISREG(info.st_mode);
    int fd = ::open(name.constData(), plain ? flags : flags | O_NONBLOCK);
    if (fd < 0 && errno == EWOULDBLOCK && waitForLease && !plain)
        fd = ::open(name.constData(), flags);
    if (fd < 0)
        return Failed(qt_error_string(errno));
    auto fail = [fd](const QString &text) {
        ::close(fd);
        return Failed(text);
    };
    if (::fstat(fd, &info) != 0)
        return fail(qt_error_string(errno));
    why = Refusal(info.st_mode, accepted);
    if (!why.isEmpty())
        return fail(why);
    if (!plain && ::fcntl(fd, F_SETFL, 0) != 0) // clears O_NONBLOCK
        return fail(qt_error_string(errno));

    OpenedFile file;
    file.fd = fd;
    file.size = info.st_size;
    if (S_ISBLK(info.st_mode)) {
        const off_t end = ::lseek(fd, 0, SEEK_END);
        if (end <= 0 || ::lseek(fd, 0, SEEK_SET) != 0)
            return fail(end == 0 ? qt_error_string(ENOMEDIUM) : qt_error_string(errno));
        file.size = end;
    }
    // A small file is read whole by the first read: advice would only cost
    // a call per file.
    if (file.size > SmallFileBytes)
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return file;
}

} // namespace

OpenedFile OpenWithoutWaiting(const QString &path, Openable accepted)
{
    return Open(path, accepted, false);
}

OpenedFile OpenForReading(const QString &path, Openable accepted)
{
    return Open(path, accepted, true);
}

namespace {

// A file on disk as the reader thread reads it.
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
        ssize_t got;
        while ((got = ::pread(fd, data, size_t(maxBytes), offset)) < 0 && errno == EINTR) {
        }
        return got >= 0 ? got : -1;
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
