// Files on disk through the run's reader: each job gets its own file in the
// order offered, and the path that opened; files that are no files of bytes
// are never opened for reading; a file cut while read, one under a lease, one
// on tmpfs and one from the disk are each read as they should be.
#include "ByteSource.h"
#include "Crc32.h"
#include "FileDigestJob.h"
#include "ReadQueue.h"
#include "RecordingHost.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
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

QByteArray Pattern(qint64 size, char seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(seed + i * 7 + (i >> 9));
    return bytes;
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
    // The line of an MD5 job over the source taken for the path, and the
    // path that opened.
    static QString DigestTaken(ReadQueue &queue, const QString &path, const QString &otherwise = QString(),
                               QString *opened = nullptr)
    {
        RecordingHost host;
        host.showPath = false;
        host.keepRefreshes = false;
        std::unique_ptr<ByteSource> source = queue.Take(path, otherwise);
        if (!source)
            return QStringLiteral("not taken");
        RunDigestJob(host, DigestKind::Md5, path, source.get());
        if (opened)
            *opened = source->OpenedPath();
        return host.lines.value(0);
    }
    static QStringList SfvLines(const QString &path)
    {
        RecordingHost host;
        host.showPath = false;
        host.keepRefreshes = false;
        DigestFileSFV(host, path);
        return host.lines;
    }

    QTemporaryDir dir;
};

TEST_F(ReadFilesTest, EachJobGetsItsOwnFileInTheOrderOfferedAndThePathThatOpened)
{
    // The same file twice, an empty one, a small and a large one, one that
    // is missing, and a second name tried when the first cannot be opened.
    const QByteArray large = Pattern(3 * 1024 * 1024 + 7, 5);
    const QString a = Write(QStringLiteral("a.bin"), "alpha");
    const QString empty = Write(QStringLiteral("empty.bin"), QByteArray());
    const QString big = Write(QStringLiteral("big.bin"), large);
    const QString missing = dir.filePath(QStringLiteral("missing.bin"));
    const QString instead = Write(QStringLiteral("instead.bin"), "bravo");
    const QString named = dir.filePath(QStringLiteral("named.bin"));

    ReadQueue queue;
    for (const QString &path : {a, empty, big, a, missing})
        queue.Offer(path);
    queue.Offer(named, instead);
    queue.Offer(a, instead);

    struct Case {
        QString path, otherwise, line, opened;
    };
    const Case cases[] = {
        {a, {}, QStringLiteral("MD5 (a.bin) = ") + Md5Of("alpha"), a},
        {empty, {}, QStringLiteral("MD5 (empty.bin) = ") + Md5Of(QByteArray()), empty},
        {big, {}, QStringLiteral("MD5 (big.bin) = ") + Md5Of(large), big},
        {a, {}, QStringLiteral("MD5 (a.bin) = ") + Md5Of("alpha"), a},
        {missing, {}, QStringLiteral("檔案(missing.bin)無法開啟，可能不存在或為目錄"), QString()},
        {named, instead, QStringLiteral("MD5 (named.bin) = ") + Md5Of("bravo"), instead},
        {a, instead, QStringLiteral("MD5 (a.bin) = ") + Md5Of("alpha"), a},
    };
    for (const Case &c : cases) {
        QString opened = QStringLiteral("unset");
        EXPECT_EQ(DigestTaken(queue, c.path, c.otherwise, &opened), c.line);
        EXPECT_EQ(opened, c.opened) << c.path.toStdString();
    }
}

TEST_F(ReadFilesTest, ARunThatGoesAnotherWayGetsNoStaleSource)
{
    const QString a = Write(QStringLiteral("a.bin"), "alpha");
    const QString b = Write(QStringLiteral("b.bin"), "bravo");
    ReadQueue queue;
    queue.Offer(a);
    queue.Offer(b);
    // A file not next in the run drops everything offered.
    EXPECT_EQ(DigestTaken(queue, b), QStringLiteral("not taken"));
    EXPECT_EQ(DigestTaken(queue, a), QStringLiteral("not taken"));
    // The same name with another second name is another file.
    queue.Offer(a);
    EXPECT_EQ(DigestTaken(queue, a, b), QStringLiteral("not taken"));
    // Offers after that are taken again.
    queue.Offer(b);
    EXPECT_EQ(DigestTaken(queue, b), QStringLiteral("MD5 (b.bin) = ") + Md5Of("bravo"));
}

// Many files of nearly half a chunk, more than the queue holds at once: the
// reader waits for the jobs, and every job still gets its own file.
TEST_F(ReadFilesTest, FilesBeyondWhatTheQueueHoldsAreReadAsTheirJobsCome)
{
    QStringList paths;
    QList<QByteArray> contents;
    for (int i = 0; i < 300; ++i) {
        contents << Pattern(127 * 1024, char(i));
        paths << Write(QStringLiteral("f%1.bin").arg(i), contents.last());
    }
    ReadQueue queue;
    for (const QString &path : paths)
        queue.Offer(path);
    for (int i = 0; i < paths.size(); ++i)
        ASSERT_EQ(DigestTaken(queue, paths[i]), QStringLiteral("MD5 (f%1.bin) = ").arg(i) + Md5Of(contents[i]));
}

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
        RecordingHost host;
        host.showPath = false;
        DigestFileMD5(host, path);
        DigestFileSFV(host, path);
        const QString failure = QStringLiteral("檔案(%1)無法開啟，可能不存在或為目錄").arg(path.section(u'/', -1));
        EXPECT_EQ(host.lines, QStringList({failure, failure})) << path.toStdString();
        EXPECT_TRUE(host.refreshes.isEmpty());
    }
    close(writer);
    close(sock);
}

// Cut at the first block, when the reader can be no further ahead than the
// queue holds.
TEST_F(ReadFilesTest, FileCutShortWhileReadGetsTheReadErrorLine)
{
    const qint64 size = 40 * 1024 * 1024; // longer than the reader ever reads ahead
    const QString path = Write(QStringLiteral("cut.iso"), Pattern(size, 3));
    for (const DigestKind kind : {DigestKind::Md5, DigestKind::Crc32, DigestKind::Sha256}) {
        RecordingHost host;
        host.showPath = false;
        host.keepRefreshes = false;
        host.onPass = [&] {
            if (host.passes == 1) {
                EXPECT_TRUE(QFile::resize(path, 1024 * 1024 + 100)); // cut after it was measured
            }
        };
        DigestFile(host, kind, path);
        ASSERT_EQ(host.lines.size(), 1);
        EXPECT_TRUE(host.lines[0].endsWith(QStringLiteral(" (cut.iso) ==> 讀取錯誤 "))) << host.lines[0].toStdString();
        ASSERT_TRUE(QFile::resize(path, size));
    }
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
        RecordingHost host;
        host.showPath = false;
        host.keepRefreshes = false;
        const qint64 before = readBytes();
        ASSERT_GE(before, 0);
        DigestFile(host, kind, path);
        const qint64 read = readBytes() - before;
        EXPECT_EQ(host.lines.size(), 1);
        EXPECT_TRUE(host.lines.value(0).endsWith(kind == DigestKind::Md5 ? Md5Of(bytes) : Crc32Of(bytes)));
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

    RecordingHost host;
    host.showPath = false;
    host.keepRefreshes = false;
    bool gaveWay = false;
    host.onPass = [&] { // the holder gives way while the job waits
        if (LeaseBroken && !gaveWay)
            gaveWay = fcntl(holder, F_SETLEASE, F_UNLCK) == 0;
    };
    DigestFileSFV(host, path);
    EXPECT_TRUE(gaveWay);
    EXPECT_EQ(host.lines, QStringList(QStringLiteral("SFV (leased.iso) = ") + Crc32Of(bytes)));
    close(holder);
    sigaction(SIGIO, &previous, nullptr);
}

} // namespace
