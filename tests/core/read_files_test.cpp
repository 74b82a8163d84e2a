// Files on disk through a run's workers: files that are no files of bytes
// are never opened for reading and leave the status panels as they were; a
// file under a lease, one on tmpfs and one from the disk are each read as
// they should be.
#include "Crc32.h"
#include "RunController.h"
#include "RunWatcher.h"
#include "TestBytes.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QString Md5Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

QString Crc32Of(const QByteArray &bytes)
{
    const uint32_t reg = Crc32Feed(Crc32Start(), reinterpret_cast<const unsigned char *>(bytes.constData()),
                                   size_t(bytes.size()));
    return QString::asprintf("%08X", Crc32Finish(reg));
}

// The pages of the file in the page cache, or -1 when that cannot be told.
qint64 CachedPages(const QString &path)
{
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0 || info.st_size == 0)
        return fd < 0 ? -1 : (close(fd), 0);
    void *map = mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    if (map == MAP_FAILED)
        return -1;
    const long page = sysconf(_SC_PAGESIZE);
    std::vector<unsigned char> resident(size_t((info.st_size + page - 1) / page));
    qint64 pages = mincore(map, size_t(info.st_size), resident.data()) == 0 ? 0 : -1;
    for (const unsigned char in : resident)
        pages += pages >= 0 && (in & 1);
    munmap(map, size_t(info.st_size));
    return pages;
}

// The lines of a run over the paths, bare names, and what it left on the
// status panels.
RunWatcher RunOver(const QStringList &paths, DigestKind kind, std::function<void(RunController &)> onSnapshot = {})
{
    RunController run;
    RunWatcher watcher;
    watcher.onSnapshot = std::move(onSnapshot);
    watcher.Run(run, RunInput::Selection(paths), kind, false);
    return watcher;
}

class ReadFilesTest : public ::testing::Test {
protected:
    QString Write(const QString &name, const QByteArray &bytes, bool synced = false)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        EXPECT_TRUE(file.flush());
        if (synced)
            fsync(file.handle());
        return path;
    }
    static QStringList SfvLines(const QString &path) { return RunOver({path}, DigestKind::Crc32).lines; }

    QTemporaryDir dir;
};

TEST_F(ReadFilesTest, FifosSocketsAndCharacterDevicesGetTheOpenFailureLine)
{
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString fed = dir.filePath(QStringLiteral("fed-fifo"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fed).constData(), 0600), 0);
    const int writer = open(QFile::encodeName(fed).constData(), O_RDWR); // a writer that never writes
    ASSERT_GE(writer, 0);
    const QString socketPath = dir.filePath(QStringLiteral("socket"));
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, QFile::encodeName(socketPath).constData(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(listen(sock, 1), 0);

    for (const QString &path : {fifo, fed, socketPath, QStringLiteral("/dev/zero"), QStringLiteral("/dev/null")}) {
        for (const DigestKind kind : {DigestKind::Md5, DigestKind::Crc32}) {
            const RunWatcher run = RunOver({path}, kind);
            const QString failure = QStringLiteral("檔案(%1)無法開啟，可能不存在或為目錄").arg(path.section(u'/', -1));
            EXPECT_EQ(run.lines, QStringList({failure})) << path.toStdString();
            EXPECT_EQ(run.elapsed, -1); // no panel changed
        }
    }
    close(writer);
    close(sock);
}

// From the page cache, and from the disk: the file is dropped from the page
// cache first, which only a file system on a disk does (not tmpfs).
TEST_F(ReadFilesTest, RegularFileIsReadWholeFromThePageCacheAndFromTheDisk)
{
    const QByteArray bytes = Pattern(2 * 1024 * 1024 + 300, 11);
    const QString path = Write(QStringLiteral("r.bin"), bytes, true);
    const QStringList expected(QStringLiteral("SFV (r.bin) = ") + Crc32Of(bytes));
    EXPECT_EQ(SfvLines(path), expected) << "cached";

    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY);
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
    if (CachedPages(path) != 0)
        GTEST_SKIP() << "the file system keeps the file in memory: no read from the disk to test";
    EXPECT_EQ(SfvLines(path), expected) << "from the disk";
}

// tmpfs: the file is read once, as the reading calls of the process count it.
TEST(TmpfsTest, FileOnTmpfsIsReadOnce)
{
    if (!QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        GTEST_SKIP() << "no /dev/shm";
    QTemporaryDir shm(QStringLiteral("/dev/shm/sumcrow-test-XXXXXX"));
    ASSERT_TRUE(shm.isValid());
    const QByteArray bytes = Pattern(16 * 1024 * 1024, 8);
    const QString path = shm.filePath(QStringLiteral("t.bin"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    auto readBytes = [] {
        QFile io(QStringLiteral("/proc/self/io"));
        if (!io.open(QIODevice::ReadOnly))
            return qint64(-1);
        for (const QByteArray &line : io.readAll().split('\n'))
            if (line.startsWith("rchar: "))
                return line.mid(7).toLongLong();
        return qint64(-1);
    };
    for (const DigestKind kind : {DigestKind::Md5, DigestKind::Crc32}) {
        const qint64 before = readBytes();
        ASSERT_GE(before, 0);
        const QStringList lines = RunOver({path}, kind).lines;
        const qint64 read = readBytes() - before;
        EXPECT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines.value(0).endsWith(kind == DigestKind::Md5 ? Md5Of(bytes) : Crc32Of(bytes)));
        EXPECT_LT(read, bytes.size() + bytes.size() / 4) << "kind " << int(kind);
    }
}

// The lease holder is told by a signal that a reader wants the file.
volatile std::sig_atomic_t LeaseBroken = 0;
void OnLeaseBreak(int)
{
    LeaseBroken = 1;
}

// Another process (here: this one) holds a write lease, as Samba does for an
// oplock: the file is opened once the holder gives way, not refused.
TEST_F(ReadFilesTest, FileUnderAWriteLeaseIsReadOnceTheHolderGivesWay)
{
    const QByteArray bytes = Pattern(40000, 12);
    const QString path = Write(QStringLiteral("leased.iso"), bytes);
    struct sigaction action {};
    action.sa_handler = OnLeaseBreak;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGIO, &action, &previous), 0);
    const int holder = open(QFile::encodeName(path).constData(), O_RDWR);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(fcntl(holder, F_SETLEASE, F_WRLCK), 0) << std::strerror(errno);
    LeaseBroken = 0;

    bool gaveWay = false;
    const RunWatcher run = RunOver({path}, DigestKind::Crc32, [&](RunController &) {
        // The holder gives way while the worker waits in the open.
        if (LeaseBroken && !gaveWay)
            gaveWay = fcntl(holder, F_SETLEASE, F_UNLCK) == 0;
    });
    EXPECT_TRUE(gaveWay);
    EXPECT_EQ(run.lines, QStringList(QStringLiteral("SFV (leased.iso) = ") + Crc32Of(bytes)));
    close(holder);
    sigaction(SIGIO, &previous, nullptr);
}

} // namespace
