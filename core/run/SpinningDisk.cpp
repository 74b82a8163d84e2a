/*
 * Tells whether a run's paths lie on a rotating disk, and whether a file is already in the page
 * cache. AnyOnSpinningDisk turns paths into device numbers and has DeviceSpins look up each new
 * one in sysfs; InMemory works apart from them, on one file. What cannot be found out counts as
 * no.
 */
#include "SpinningDisk.h"

#include "FileNameBytes.h"
#include "PathParts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <set>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// A run looks at the devices of this many of its paths, no more: a long list
// of files is, in practice, on one or two devices.
constexpr qsizetype PathsLooked = 16;

bool ReadsOne(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(1) == "1";
}

} // namespace

bool DeviceSpins(dev_t device, const QString &sysRoot)
{
    // Device 8:1 leads to a folder such as .../block/sda/sda1; its "partition" file sends the
    // lookup up to sda, which has the queue folder.
    const QString link = QStringLiteral("%1/dev/block/%2:%3").arg(sysRoot).arg(major(device)).arg(minor(device));
    const QString node = QFileInfo(link).canonicalFilePath();
    if (node.isEmpty())
        return false;
    // A partition has a file "partition" and lies in its disk's folder.
    const QString disk = QFileInfo::exists(node + QStringLiteral("/partition")) ? QFileInfo(node).path() : node;
    return ReadsOne(disk + QStringLiteral("/queue/rotational"));
}

bool AnyOnSpinningDisk(const QStringList &paths, const QString &sysRoot)
{
    std::set<dev_t> seen;
    for (qsizetype i = 0; i < paths.size() && i < PathsLooked; ++i) {
        struct stat info;
        const QByteArray name = FileNameToBytes(paths.at(i));
        const QByteArray folder = FileNameToBytes(ExtractFilePath(paths.at(i)));
        // A path that cannot be examined is judged by its folder.
        if (::stat(name.constData(), &info) != 0 && (folder.isEmpty() || ::stat(folder.constData(), &info) != 0))
            continue;
        if (seen.insert(info.st_dev).second && DeviceSpins(info.st_dev, sysRoot))
            return true;
    }
    return false;
}

bool InMemory(const QString &path)
{
    const QByteArray name = FileNameToBytes(path);
    // O_NONBLOCK keeps the open from waiting on a pipe without a writer.
    const int fd = name.isEmpty() ? -1 : ::open(name.constData(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info;
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    const size_t length = regular ? size_t(info.st_size) : 0;
    void *map = length > 0 ? ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0) : MAP_FAILED;
    ::close(fd);
    // An empty file is not mapped, as mmap refuses length zero, and counts as in memory.
    if (map == MAP_FAILED)
        return regular && length == 0;
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    // One byte per page, rounded up: 4097 bytes with 4096-byte pages need two.
    std::vector<unsigned char> resident((length + page - 1) / page);
    const bool known = ::mincore(map, length, resident.data()) == 0;
    ::munmap(map, length);
    // Only the lowest bit of each byte tells whether its page is resident.
    return known && std::all_of(resident.begin(), resident.end(), [](unsigned char r) { return (r & 1) != 0; });
}
