// Reading ahead of the job: the window's events keep running while a read is
// stuck, an abort is answered without waiting for the read, the reader closes
// its file on its own, digests do not depend on how chunks arrive, and files
// that are no files of bytes are never opened for reading.
#include "ByteSource.h"
#include "Crc32.h"
#include "FileDigestJob.h"
#include "GatedReader.h"
#include "Md5.h"
#include "RecordingHost.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <random>
#include <thread>

namespace {

QString Md5Of(const QByteArray &bytes)
{
    Md5Context context;
    Md5Start(context);
    Md5Feed(context, reinterpret_cast<const unsigned char *>(bytes.constData()), uint32_t(bytes.size()));
    unsigned char digest[16];
    Md5Finish(digest, context);
    return QString::fromLatin1(DigestToHex(digest));
}

QString Crc32Of(const QByteArray &bytes)
{
    const uint32_t reg = Crc32Feed(Crc32Start(), reinterpret_cast<const unsigned char *>(bytes.constData()),
                                   size_t(bytes.size()));
    return QString::asprintf("%08X", Crc32Finish(reg));
}

QByteArray Pattern(qint64 size, unsigned seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    std::mt19937 random(seed);
    for (char &c : bytes)
        c = char(random());
    return bytes;
}

// A file behind a page cache that plays tricks: bytes are at hand without
// waiting up to a random point at first, and then as far as the reader thread
// has read; reads return pieces of random length, the reader thread's after
// random delays, and now and then the cache forgets what it held.
class JitteryReader final : public ChunkReader {
public:
    JitteryReader(QByteArray bytes, unsigned seed)
        : bytes(std::move(bytes)), random(seed), cachedUpTo(std::uniform_int_distribution<qint64>(0, this->bytes.size())(random)) {}

    qint64 Read(unsigned char *data, qint64 maxBytes, qint64 offset) override
    {
        int pause;
        {
            std::lock_guard<std::mutex> lock(mutex);
            pause = std::uniform_int_distribution<int>(0, 3)(random) == 0 ? std::uniform_int_distribution<int>(0, 3000)(random) : 0;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(pause));
        std::lock_guard<std::mutex> lock(mutex);
        const qint64 n = Take(data, maxBytes, offset, bytes.size());
        if (offset <= cachedUpTo)
            cachedUpTo = qMax(cachedUpTo, offset + n);
        if (std::uniform_int_distribution<int>(0, 30)(random) == 0) // forgotten again
            cachedUpTo = std::uniform_int_distribution<qint64>(0, cachedUpTo)(random);
        return n;
    }
    qint64 ReadWithoutWaiting(unsigned char *data, qint64 maxBytes, qint64 offset) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (offset >= cachedUpTo && offset < bytes.size())
            return WouldWait;
        return Take(data, maxBytes, offset, qMax(cachedUpTo, offset));
    }

private:
    qint64 Take(unsigned char *data, qint64 maxBytes, qint64 offset, qint64 limit)
    {
        qint64 n = qBound<qint64>(0, limit - offset, maxBytes);
        if (n > 1)
            n = std::uniform_int_distribution<qint64>(1, n)(random);
        std::memcpy(data, bytes.constData() + offset, size_t(n));
        return n;
    }

    std::mutex mutex;
    const QByteArray bytes;
    std::mt19937 random;
    qint64 cachedUpTo;
};

QString DigestLine(DigestKind kind, const QByteArray &bytes)
{
    switch (kind) {
    case DigestKind::Md5:
        return QStringLiteral("MD5 (j.bin) = ") + Md5Of(bytes);
    case DigestKind::Crc32:
        return QStringLiteral("SFV (j.bin) = ") + Crc32Of(bytes);
    case DigestKind::Sha256:
    case DigestKind::Sha1:
    case DigestKind::Sha512:
        break;
    }
    const QCryptographicHash::Algorithm algorithm = kind == DigestKind::Sha1     ? QCryptographicHash::Sha1
                                                    : kind == DigestKind::Sha512 ? QCryptographicHash::Sha512
                                                                                 : QCryptographicHash::Sha256;
    return DigestTag(kind) + QStringLiteral(" (j.bin) = ")
        + QString::fromLatin1(QCryptographicHash::hash(bytes, algorithm).toHex().toUpper());
}

// Every kind, so that both ways of copying cached bytes (in turn with the
// digest, and beside it) are taken.
TEST(ReadAheadTest, DigestsEqualTheEnginesHoweverTheChunksArrive)
{
    const qint64 sizes[] = {0, 1, 1023, 16385, (1 << 20) + 5, 5 * (1 << 20) + 777};
    unsigned seed = 1;
    for (const qint64 size : sizes) {
        const QByteArray bytes = Pattern(size, seed);
        for (const DigestKind kind : {DigestKind::Md5, DigestKind::Crc32, DigestKind::Sha256}) {
            for (int round = 0; round < 3; ++round, ++seed) {
                RecordingHost host;
                host.showPath = false;
                host.keepRefreshes = false;
                std::mt19937 pauses(seed);
                host.onPass = [&] { // the job itself is slow at times, too
                    if (pauses() % 50 == 0)
                        std::this_thread::sleep_for(std::chrono::microseconds(pauses() % 2000));
                };
                const auto source = ReadAheadSource(std::make_unique<JitteryReader>(bytes, seed), size);
                RunDigestJob(host, kind, QStringLiteral("j.bin"), source.get());
                ASSERT_EQ(host.lines, QStringList(DigestLine(kind, bytes))) << "size " << size << ", seed " << seed;
            }
        }
    }
}

// A file wholly in the page cache: counts the reads that had to wait.
class CachedReader final : public ChunkReader {
public:
    explicit CachedReader(QByteArray bytes, std::shared_ptr<std::atomic<int>> waitingReads)
        : bytes(std::move(bytes)), waitingReads(std::move(waitingReads)) {}
    qint64 Read(unsigned char *data, qint64 maxBytes, qint64 offset) override
    {
        ++*waitingReads;
        return ReadWithoutWaiting(data, maxBytes, offset);
    }
    qint64 ReadWithoutWaiting(unsigned char *data, qint64 maxBytes, qint64 offset) override
    {
        const qint64 n = qBound<qint64>(0, bytes.size() - offset, maxBytes);
        std::memcpy(data, bytes.constData() + offset, size_t(n));
        return n;
    }

private:
    const QByteArray bytes;
    std::shared_ptr<std::atomic<int>> waitingReads;
};

// MD5 and CRC-32 copy a cached file themselves, in turn with the digest, and
// start no reader thread; SHA-256 has a long one copied beside it.
TEST(ReadAheadTest, CachedFileIsCopiedInTurnOrBesideTheDigestByKind)
{
    const QByteArray bytes = Pattern(6 * (1 << 20) + 3, 5);
    for (const DigestKind kind : {DigestKind::Md5, DigestKind::Crc32, DigestKind::Sha256}) {
        auto waitingReads = std::make_shared<std::atomic<int>>(0);
        RecordingHost host;
        host.showPath = false;
        host.keepRefreshes = false;
        {
            const auto source = ReadAheadSource(std::make_unique<CachedReader>(bytes, waitingReads), bytes.size());
            RunDigestJob(host, kind, QStringLiteral("j.bin"), source.get());
        }
        EXPECT_EQ(host.lines, QStringList(DigestLine(kind, bytes)));
        if (kind == DigestKind::Sha256)
            EXPECT_GE(waitingReads->load(), 1);
        else
            EXPECT_EQ(waitingReads->load(), 0) << int(kind);
    }
}

// A job over a file whose first read is stuck until the gate opens.
struct StuckJob {
    std::shared_ptr<ReadGate> gate = std::make_shared<ReadGate>();
    QByteArray bytes = Pattern(3 * 1024, 7);
    RecordingHost host;
    std::unique_ptr<ByteSource> source = ReadAheadSource(std::make_unique<GatedReader>(gate, bytes), bytes.size());

    StuckJob() { host.showPath = false; }
    void Run() { RunDigestJob(host, DigestKind::Md5, QStringLiteral("s.iso"), source.get()); }
};

TEST(ReadAheadTest, EventsRunWhileAReadIsStuckAndTheJobGoesOnOnceItReturns)
{
    StuckJob job;
    job.host.onPass = [&] {
        if (job.host.passes == 5) {
            EXPECT_TRUE(job.gate->WaitFor(&ReadGate::reading));
            EXPECT_TRUE(job.host.lines.isEmpty());
            job.gate->Open();
        }
    };
    job.Run();
    EXPECT_EQ(job.host.lines, QStringList(QStringLiteral("MD5 (s.iso) = ") + Md5Of(job.bytes)));
    EXPECT_GE(job.host.passes, 5 + 3); // the waiting passes, then one per block
}

TEST(ReadAheadTest, AbortDuringAStuckReadWritesTheAbortLineAtOnceAndTheReaderClosesLater)
{
    StuckJob job;
    job.host.onPass = [&] {
        if (job.host.passes == 2)
            job.host.abort = true;
    };
    job.Run();
    EXPECT_EQ(job.host.lines, QStringList(QStringLiteral("MD5 (s.iso) ==> 計算中斷 ")));
    EXPECT_EQ(job.host.passes, 2);
    EXPECT_EQ(job.host.position, 0);
    EXPECT_TRUE(job.host.caption.isEmpty());

    // The read is still stuck and the file open, after the job and its source are gone.
    job.source.reset();
    EXPECT_FALSE(job.gate->Is(&ReadGate::closed));
    job.gate->Open();
    EXPECT_TRUE(job.gate->WaitFor(&ReadGate::closed));
}

// A file measured empty whose reads answer only after some slices of waiting
// (or never): its end, or the abort, decides.
class LateEmptySource final : public ByteSource {
public:
    explicit LateEmptySource(int slowSlices) : slowSlices(slowSlices) {}
    qint64 Size() const override { return 0; }
    qint64 Position() const override { return 0; }
    qint64 Next(const unsigned char **, qint64) override { return slowSlices == 0 ? 0 : NotReady; }
    bool WaitReady(int) override
    {
        if (slowSlices > 0)
            --slowSlices;
        return slowSlices == 0;
    }

private:
    int slowSlices; // -1: never
};

TEST(ReadAheadTest, EmptyFileYieldsItsResultLineWhenTheAbortIsAlreadySetUnlessItsReadIsStuck)
{
    RecordingHost host;
    host.showPath = false;
    host.abort = true;
    LateEmptySource late(2); // one slice without an answer
    RunDigestJob(host, DigestKind::Crc32, QStringLiteral("e.iso"), &late);
    LateEmptySource stuck(-1);
    RunDigestJob(host, DigestKind::Crc32, QStringLiteral("f.iso"), &stuck);
    EXPECT_EQ(host.lines, QStringList({QStringLiteral("SFV (e.iso) = 00000000"),
                                       QStringLiteral("SFV (f.iso) ==> 計算中斷 ")}));
}

TEST(ReadAheadTest, TheProgramExitsWhileAReadIsStuck)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            StuckJob job;
            job.host.onPass = [&] { job.host.abort = true; };
            job.Run();
            std::exit(job.host.lines.size() == 1 ? 3 : 4);
        },
        ::testing::ExitedWithCode(3), "");
}

TEST(ReadAheadTest, ReadErrorOnTheReaderThreadGivesTheReadErrorLine)
{
    class FailingReader final : public ChunkReader {
    public:
        qint64 Read(unsigned char *data, qint64 maxBytes, qint64 offset) override
        {
            if (offset >= 3 * 1024 * 1024)
                return -1;
            const qint64 n = qMin<qint64>(maxBytes, 100000);
            std::memset(data, 'f', size_t(n));
            return n;
        }
    };
    for (const DigestKind kind : {DigestKind::Md5, DigestKind::Crc32}) {
        RecordingHost host;
        host.showPath = false;
        host.keepRefreshes = false;
        const auto source = ReadAheadSource(std::make_unique<FailingReader>(), 8 * 1024 * 1024);
        RunDigestJob(host, kind, QStringLiteral("f.iso"), source.get());
        ASSERT_EQ(host.lines.size(), 1);
        EXPECT_TRUE(host.lines[0].endsWith(QStringLiteral(" (f.iso) ==> 讀取錯誤 "))) << host.lines[0].toStdString();
    }
}

class FileKindsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
};

TEST_F(FileKindsTest, FifosSocketsAndCharacterDevicesGetTheOpenFailureLine)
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

TEST_F(FileKindsTest, FileCutShortWhileReadGetsTheReadErrorLine)
{
    const QString path = dir.filePath(QStringLiteral("cut.iso"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Pattern(3 * 1024 * 1024, 3));
    }
    for (const DigestKind kind : {DigestKind::Md5, DigestKind::Crc32}) {
        RecordingHost host;
        host.showPath = false;
        host.keepRefreshes = false;
        const auto source = OpenFileSource(path);
        ASSERT_TRUE(source);
        EXPECT_EQ(source->Size(), 3 * 1024 * 1024);
        ASSERT_TRUE(QFile::resize(path, 1024 * 1024 + 100)); // cut after it was measured
        RunDigestJob(host, kind, QStringLiteral("cut.iso"), source.get());
        const QString tag = kind == DigestKind::Md5 ? QStringLiteral("MD5") : QStringLiteral("SFV");
        EXPECT_EQ(host.lines, QStringList(tag + QStringLiteral(" (cut.iso) ==> 讀取錯誤 ")));
        ASSERT_TRUE(QFile::resize(path, 3 * 1024 * 1024));
    }
}

TEST_F(FileKindsTest, RegularFileIsReadWholeWhetherCachedOrNot)
{
    const QByteArray bytes = Pattern(2 * 1024 * 1024 + 300, 11);
    const QString path = dir.filePath(QStringLiteral("r.bin"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        ASSERT_TRUE(file.flush());
        fsync(file.handle());
    }
    for (const bool evict : {false, true}) {
        if (evict) { // out of the page cache, so that the reader thread reads it
            const int fd = open(QFile::encodeName(path).constData(), O_RDONLY);
            posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            close(fd);
        }
        RecordingHost host;
        host.showPath = false;
        host.keepRefreshes = false;
        DigestFileSFV(host, path);
        EXPECT_EQ(host.lines, QStringList(QStringLiteral("SFV (r.bin) = ") + Crc32Of(bytes))) << evict;
    }
}

} // namespace
