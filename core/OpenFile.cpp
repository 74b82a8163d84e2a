/*
 * Opens a path for reading, accepting only the file kinds the caller allows. The kind is checked
 * by name before the open and again on the descriptor after it. Failures come back as an error
 * text, and the size is measured before a success is returned.
 */
#include "OpenFile.h"

#include "FileNameBytes.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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

} // namespace

OpenedFile OpenWithoutWaiting(const QString &path, Openable accepted)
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

    // O_NONBLOCK keeps the open from waiting if a FIFO has taken the name since the stat.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return Failed(qt_error_string(errno));
    // The error text is built before this runs, so close cannot change the errno it describes.
    auto fail = [fd](const QString &text) {
        ::close(fd);
        return Failed(text);
    };
    if (::fstat(fd, &info) != 0)
        return fail(qt_error_string(errno));
    why = Refusal(info.st_mode, accepted);
    if (!why.isEmpty())
        return fail(why);
    if (::fcntl(fd, F_SETFL, 0) != 0) // clears O_NONBLOCK
        return fail(qt_error_string(errno));

    OpenedFile file;
    file.fd = fd;
    file.size = info.st_size;
    // A block device reports no length in st_size, so seeking to its end measures it.
    if (S_ISBLK(info.st_mode)) {
        const off_t end = ::lseek(fd, 0, SEEK_END);
        if (end <= 0 || ::lseek(fd, 0, SEEK_SET) != 0)
            return fail(end == 0 ? qt_error_string(ENOMEDIUM) : qt_error_string(errno));
        file.size = end;
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    // The caller now owns the descriptor and must close it.
    return file;
}
