// A file on disk as a worker reads it: a regular file or a block device. A
// FIFO, a socket or a character device is refused: it has no known length,
// and reading one may wait for ever (or, as /dev/zero, never end).
#include "ChunkReader.h"
#include "FileNameBytes.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

// Files up to this length are read whole by the first read, within the
// kernel's first read-ahead window: advice would only cost a call per file.
constexpr qint64 SmallFileBytes = 128 * 1024;

bool OfBytes(mode_t mode) { return S_ISREG(mode) || S_ISBLK(mode); }

bool SameTime(const timespec &a, const timespec &b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

struct DiskFile final : ChunkReader {
    explicit DiskFile(const QString &path) : path(path) {}
    ~DiskFile() override { if (fd >= 0) ::close(fd); }
    // The kind is checked before the open and again on the open file (another
    // may have taken the name). A regular file opens as a plain open would, so
    // that one under another process's lease (a Samba oplock) opens once that
    // process gives way; anything else opens without blocking, and a block
    // device of no length (a drive without a disc) is refused.
    qint64 Open() override
    {
        const QByteArray name = FileNameToBytes(path);
        struct stat info;
        if (name.isEmpty() || ::stat(name.constData(), &info) != 0 || !OfBytes(info.st_mode))
            return -1;
        const int flags = O_RDONLY | O_NOCTTY | O_CLOEXEC;
        const bool plain = S_ISREG(info.st_mode);
        if ((fd = ::open(name.constData(), plain ? flags : flags | O_NONBLOCK)) < 0 && errno == EWOULDBLOCK && !plain)
            fd = ::open(name.constData(), flags);
        if (fd < 0) {
            error = errno;
            return -1;
        }
        if (::fstat(fd, &opened) != 0 || !OfBytes(opened.st_mode) || (!plain && ::fcntl(fd, F_SETFL, 0) != 0))
            return -1; // fcntl clears O_NONBLOCK; the destructor closes the file
        struct statfs where;
        guessed = plain && ::fstatfs(fd, &where) == 0
            && (where.f_type == SYSFS_MAGIC || where.f_type == PROC_SUPER_MAGIC);
        const qint64 size = S_ISBLK(opened.st_mode) ? ::lseek(fd, 0, SEEK_END) : opened.st_size;
        if (size > SmallFileBytes)
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        return S_ISBLK(opened.st_mode) && size == 0 ? -1 : size;
    }
    qint64 Read(unsigned char *data, qint64 maxBytes, qint64 offset) override
    {
        ssize_t got;
        while ((got = ::pread(fd, data, size_t(maxBytes), offset)) < 0 && errno == EINTR) {
        }
        return got >= 0 ? got : -1;
    }
    int OpenError() const override { return error; }
    bool LengthIsReal() const override { return !guessed; }
    // As tar's "file changed as we read it": the length and both times, to
    // the nanosecond, against those at the open. A block device has none.
    bool ChangedSinceOpen() override
    {
        struct stat now;
        if (fd < 0 || !S_ISREG(opened.st_mode) || guessed)
            return false;
        return ::fstat(fd, &now) != 0 || now.st_size != opened.st_size || !SameTime(now.st_mtim, opened.st_mtim)
            || !SameTime(now.st_ctim, opened.st_ctim);
    }

    const QString path;
    int fd = -1;
    int error = 0;
    bool guessed = false;
    struct stat opened = {};
};

} // namespace

std::unique_ptr<ChunkReader> OpenDiskFile(const QString &path) { return std::make_unique<DiskFile>(path); }
