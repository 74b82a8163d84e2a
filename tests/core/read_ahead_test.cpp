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
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <random>
#include <set>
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
    JitteryReader(QByteArray bytes, unsigned seed, bool pauses = true)
        : bytes(std::move(bytes)), random(seed), pauses(pauses),
          cachedUpTo(std::uniform_int_distribution<qint64>(0, this->bytes.size())(random)) {}

    qint64 Open() override { return bytes.size(); }
    qint64 Read(unsigned char *data, qint64 maxBytes, qint64 offset) override
    {
        int pause = 0;
        if (pauses) {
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
    const bool pauses;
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

// Stops a job that no longer makes progress (a reader that is never woken
// again), so that the test fails instead of hanging.
void AbortWhenStuck(RecordingHost &host)
{
    auto since = std::make_shared<QElapsedTimer>();
    since->start();
    auto previous = host.onPass;
    host.onPass = [&host, since, previous] {
        if (previous)
            previous();
        if (since->elapsed() > 60000)
            host.abort = true;
    };
}

// Every kind, so that both ways of copying (in turn with the digest, and
// beside it) are taken. The largest file fills the ring many times over, and
// in the first round its reader outruns the job and waits for room.
TEST(ReadAheadTest, DigestsEqualTheEnginesHoweverTheChunksArrive)
{
    // Small files get a first chunk of their own length (a page, or up to
    // half a chunk), and a read that comes short at the measured length ends
    // them: the rows around those edges.
    const qint64 sizes[] = {0,       1,         1023,          4095, 4096, (1 << 17) - 1, 1 << 17, (1 << 18) + 1,
                            16385,   (1 << 20) + 5, 5 * (1 << 20) + 777, 24 * (1 << 20) + 3};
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
                AbortWhenStuck(host);
                const auto source = ReadAheadSource(std::make_unique<JitteryReader>(bytes, seed, round > 0));
                RunDigestJob(host, kind, QStringLiteral("j.bin"), source.get());
                ASSERT_EQ(host.lines, QStringList(DigestLine(kind, bytes))) << "size " << size << ", seed " << seed;
            }
        }
    }
}

// A file wholly in the page cache: counts the bytes read by the reader
// thread and those read without waiting, and tells on which threads it was
// opened, read and closed.
class CachedReader final : public ChunkReader {
public:
    struct Record {
        std::atomic<qint64> readBytes{0};
        std::atomic<qint64> readWithoutWaitingBytes{0};
        std::mutex mutex;
        std::set<std::thread::id> threads; // of Open, Read and the close
    };
    CachedReader(QByteArray bytes, std::shared_ptr<Record> record, qint64 withoutWaiting)
        : bytes(std::move(bytes)), record(std::move(record)), withoutWaiting(withoutWaiting) {}
    ~CachedReader() override { Note(); }
    qint64 Open() override
    {
        Note();
        return bytes.size();
    }
    qint64 Read(unsigned char *data, qint64 maxBytes, qint64 offset) override
    {
        Note();
        const qint64 n = Copy(data, maxBytes, offset);
        record->readBytes += n;
        return n;
    }
    // Bytes at once, unless it was made to answer WouldWait or Unsupported.
    qint64 ReadWithoutWaiting(unsigned char *data, qint64 maxBytes, qint64 offset) override
    {
        if (withoutWaiting == WouldWait || withoutWaiting == Unsupported)
            return withoutWaiting;
        const qint64 n = Copy(data, maxBytes, offset);
        record->readWithoutWaitingBytes += n;
        return n;
    }

private:
    qint64 Copy(unsigned char *data, qint64 maxBytes, qint64 offset)
    {
        const qint64 n = qBound<qint64>(0, bytes.size() - offset, maxBytes);
        std::memcpy(data, bytes.constData() + offset, size_t(n));
        return n;
    }
    void Note()
    {
        std::lock_guard<std::mutex> lock(record->mutex);
        record->threads.insert(std::this_thread::get_id());
    }

    const QByteArray bytes;
    std::shared_ptr<Record> record;
    const qint64 withoutWaiting;
};

// MD5 copies a cached file itself, in turn with the digest, but for the first
// chunk that the reader thread reads right after opening it; SHA-256 has it
// copied beside it; CRC-32 shares it with the reader thread. Whichever way,
// each byte is read once, also where the file system cannot read without
// waiting (tmpfs, /proc), and the reader thread alone opens, reads and
// closes the file. Where reads without waiting always would wait, CRC-32's
// reader thread reads a few pieces for the job before it finds that the job
// cannot read them either, and then reads them once more to digest them.
TEST(ReadAheadTest, CachedFileIsCopiedInTurnOrBesideTheDigestByKindAndReadOnce)
{
    const QByteArray bytes = Pattern(6 * (1 << 20) + 3, 5);
    for (const qint64 withoutWaiting : {qint64(0), ChunkReader::WouldWait, ChunkReader::Unsupported}) {
        for (const DigestKind kind : {DigestKind::Md5, DigestKind::Crc32, DigestKind::Sha256}) {
            auto record = std::make_shared<CachedReader::Record>();
            RecordingHost host;
            host.showPath = false;
            host.keepRefreshes = false;
            {
                const auto source = ReadAheadSource(std::make_unique<CachedReader>(bytes, record, withoutWaiting));
                RunDigestJob(host, kind, QStringLiteral("j.bin"), source.get());
            }
            SCOPED_TRACE(testing::Message() << "kind " << int(kind) << ", without waiting " << withoutWaiting);
            EXPECT_EQ(host.lines, QStringList(DigestLine(kind, bytes)));
            const qint64 readAgain = kind == DigestKind::Crc32 && withoutWaiting == ChunkReader::WouldWait
                ? record->readBytes.load() - bytes.size() : 0;
            EXPECT_GE(readAgain, 0);
            EXPECT_LE(readAgain, 6 << 20); // up to six pieces of 1 MiB
            EXPECT_EQ(record->readBytes.load() + record->readWithoutWaitingBytes.load() - readAgain, bytes.size());
            if (kind == DigestKind::Md5 && withoutWaiting == 0) {
                EXPECT_GT(record->readBytes.load(), 0);
                EXPECT_LE(record->readBytes.load(), bytes.size() / 8);
            } else if (kind == DigestKind::Sha256 || withoutWaiting != 0) {
                EXPECT_EQ(record->readBytes.load() - readAgain, bytes.size());
            }
            std::lock_guard<std::mutex> lock(record->mutex);
            EXPECT_EQ(record->threads.count(std::this_thread::get_id()), 0u);
        }
    }
}

// A job over a file whose first read is stuck until the gate opens.
struct StuckJob {
    std::shared_ptr<ReadGate> gate = std::make_shared<ReadGate>();
    QByteArray bytes = Pattern(3 * 1024, 7);
    RecordingHost host;
    std::unique_ptr<ByteSource> source = ReadAheadSource(std::make_unique<GatedReader>(gate, bytes));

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
    LateEmptySource late(1); // answers within the wait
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

// Threads of this process now.
int Threads()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Once a run is aborted, the later files get their lines at once: no read
// starts, no event pass runs and no thread is left behind, even where every
// read would hang.
TEST(ReadAheadTest, AbortedRunGivesEveryLaterFileItsLineWithoutReadingIt)
{
    auto gate = std::make_shared<ReadGate>();
    const QByteArray bytes = Pattern(5000, 9);
    RecordingHost host;
    host.showPath = false;
    host.keepRefreshes = false;
    host.abort = true;
    const int before = Threads();
    QStringList expected;
    for (int i = 0; i < 300; ++i) {
        const QString name = QStringLiteral("h%1.iso").arg(i);
        const auto source = ReadAheadSource(std::make_unique<GatedReader>(gate, bytes));
        RunDigestJob(host, DigestKind::Md5, name, source.get());
        expected << QStringLiteral("MD5 (%1) ==> 計算中斷 ").arg(name);
    }
    EXPECT_EQ(host.lines, expected);
    EXPECT_EQ(host.passes, 0);
    EXPECT_FALSE(gate->Is(&ReadGate::reading));
    EXPECT_LE(Threads() - before, 1);
    gate->Open();
}

// A file system whose open and close wait (a stalled network share) holds
// only a reader thread: the window's events run while the open waits, the
// abort line comes at once, and a job ends without waiting for its close.
TEST(ReadAheadTest, OpenAndCloseThatWaitHoldOnlyAReaderThread)
{
    const QByteArray bytes = Pattern(3000, 4);
    auto closing = std::make_shared<ReadGate>();
    closing->gatesRead = false;
    closing->gatesClose = true;
    {
        RecordingHost host;
        host.showPath = false;
        const auto source = ReadAheadSource(std::make_unique<GatedReader>(closing, bytes));
        RunDigestJob(host, DigestKind::Crc32, QStringLiteral("c.iso"), source.get());
        EXPECT_EQ(host.lines, QStringList(QStringLiteral("SFV (c.iso) = ") + Crc32Of(bytes)));
    }
    EXPECT_TRUE(closing->WaitFor(&ReadGate::closing));
    EXPECT_FALSE(closing->Is(&ReadGate::closed));

    auto opening = std::make_shared<ReadGate>();
    opening->gatesOpen = true;
    RecordingHost host;
    host.showPath = false;
    host.onPass = [&] {
        if (host.passes == 3) {
            EXPECT_TRUE(opening->Is(&ReadGate::opening));
            host.abort = true;
        }
    };
    {
        const auto source = ReadAheadSource(std::make_unique<GatedReader>(opening, bytes));
        RunDigestJob(host, DigestKind::Md5, QStringLiteral("o.iso"), source.get());
    }
    EXPECT_EQ(host.lines, QStringList(QStringLiteral("MD5 (o.iso) ==> 計算中斷 ")));
    EXPECT_EQ(host.passes, 3);
    EXPECT_TRUE(host.refreshes.filter(QStringLiteral("panel0=")).isEmpty()); // the file never opened

    closing->Open();
    opening->Open();
    EXPECT_TRUE(closing->WaitFor(&ReadGate::closed));
    EXPECT_TRUE(opening->WaitFor(&ReadGate::closed));
    for (const auto &gate : {closing, opening}) {
        std::lock_guard<std::mutex> lock(gate->mutex);
        EXPECT_NE(gate->openThread, std::this_thread::get_id());
        EXPECT_NE(gate->closeThread, std::this_thread::get_id());
    }
}

// Small files that are not in the page cache, one after another, as a run
// over many of them reads them: one reader thread serves them all.
TEST(ReadAheadTest, OneReaderThreadServesFileAfterFile)
{
    auto record = std::make_shared<CachedReader::Record>();
    const QByteArray bytes = Pattern(100, 6);
    RecordingHost host;
    host.showPath = false;
    host.keepRefreshes = false;
    for (int i = 0; i < 2000; ++i) {
        const auto source = ReadAheadSource(std::make_unique<CachedReader>(bytes, record, ChunkReader::WouldWait));
        RunDigestJob(host, DigestKind::Md5, QStringLiteral("s.iso"), source.get());
        host.lines.clear();
    }
    std::lock_guard<std::mutex> lock(record->mutex);
    EXPECT_LE(record->threads.size(), 2u); // one, and one more only should the machine stall it
}

TEST(ReadAheadTest, ReadErrorOnTheReaderThreadGivesTheReadErrorLine)
{
    class FailingReader final : public ChunkReader {
    public:
        qint64 Open() override { return 8 * 1024 * 1024; }
        qint64 Read(unsigned char *data, qint64 maxBytes, qint64 offset) override
        {
            if (offset >= 3 * 1024 * 1024)
                return -1;
            const qint64 n = qMin<qint64>(maxBytes, 100000);
            std::memset(data, 'f', size_t(n));
            return n;
        }
    };
    for (const DigestKind kind : {DigestKind::Md5, DigestKind::Crc32, DigestKind::Sha256}) {
        RecordingHost host;
        host.showPath = false;
        host.keepRefreshes = false;
        const auto source = ReadAheadSource(std::make_unique<FailingReader>());
        RunDigestJob(host, kind, QStringLiteral("f.iso"), source.get());
        ASSERT_EQ(host.lines.size(), 1);
        EXPECT_TRUE(host.lines[0].endsWith(QStringLiteral(" (f.iso) ==> 讀取錯誤 "))) << host.lines[0].toStdString();
    }
}

class FileKindsTest : public ::testing::Test {
protected:
    // Writes the file through to the disk.
    static void WriteSynced(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        ASSERT_TRUE(file.flush());
        fsync(file.handle());
    }
    // Drops the file from the page cache, so that the reader thread reads it.
    static void Evict(const QString &path)
    {
        const int fd = open(QFile::encodeName(path).constData(), O_RDONLY);
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        close(fd);
    }
    // The lines of a CRC-32 job over the file, from the page cache or, with
    // `evict`, from the disk.
    static QStringList SfvLines(const QString &path, bool evict)
    {
        if (evict)
            Evict(path);
        RecordingHost host;
        host.showPath = false;
        host.keepRefreshes = false;
        DigestFileSFV(host, path);
        return host.lines;
    }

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

// Cut at the first block, when the reader thread can be no further ahead
// than its ring.
TEST_F(FileKindsTest, FileCutShortWhileReadGetsTheReadErrorLine)
{
    // Longer than a reader thread ever reads ahead of its job.
    const qint64 size = 40 * 1024 * 1024;
    const QString path = dir.filePath(QStringLiteral("cut.iso"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Pattern(size, 3));
    }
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

TEST_F(FileKindsTest, RegularFileIsReadWholeWhetherCachedOrNot)
{
    const QByteArray bytes = Pattern(2 * 1024 * 1024 + 300, 11);
    const QString path = dir.filePath(QStringLiteral("r.bin"));
    WriteSynced(path, bytes);
    for (const bool evict : {false, true})
        EXPECT_EQ(SfvLines(path, evict), QStringList(QStringLiteral("SFV (r.bin) = ") + Crc32Of(bytes))) << evict;
}

// CRC-32's job shares a file with the reader thread in pieces (1 MiB each,
// after a first chunk of 256 KiB), each thread copying and digesting its own,
// or, from the disk, the reader thread reading them for the job: the CRC is
// the plain one for sizes around every boundary, cached or not.
TEST_F(FileKindsTest, Crc32InPiecesIsThePlainCrcAroundPieceBoundaries)
{
    constexpr qint64 First = 256 << 10, Piece = 1 << 20;
    const qint64 sizes[] = {0, 1, First - 1, First, First + 1, First + Piece - 1, First + Piece,
                            First + Piece + 1, First + 2 * Piece, First + 9 * Piece + 12345};
    const QString path = dir.filePath(QStringLiteral("p.bin"));
    unsigned seed = 20;
    for (const qint64 size : sizes) {
        const QByteArray bytes = Pattern(size, ++seed);
        WriteSynced(path, bytes);
        for (const bool evict : {false, true})
            EXPECT_EQ(SfvLines(path, evict), QStringList(QStringLiteral("SFV (p.bin) = ") + Crc32Of(bytes)))
                << "size " << size << (evict ? ", from the disk" : ", cached");
    }
}

// A file that shrinks once some of it has been read, as both the reader
// thread and the job see it; its reads without waiting either succeed or,
// to send every piece to the reader thread, would wait.
class ShrinkingReader final : public ChunkReader {
public:
    ShrinkingReader(QByteArray bytes, qint64 cutAfter, qint64 cutTo, bool withoutWaiting)
        : bytes(std::move(bytes)), cutAfter(cutAfter), cutTo(cutTo), withoutWaiting(withoutWaiting) {}
    qint64 Open() override { return bytes.size(); }
    qint64 Read(unsigned char *data, qint64 maxBytes, qint64 offset) override { return Copy(data, maxBytes, offset); }
    qint64 ReadWithoutWaiting(unsigned char *data, qint64 maxBytes, qint64 offset) override
    {
        return withoutWaiting ? Copy(data, maxBytes, offset) : WouldWait;
    }

private:
    qint64 Copy(unsigned char *data, qint64 maxBytes, qint64 offset)
    {
        std::lock_guard<std::mutex> lock(mutex);
        const qint64 length = read >= cutAfter ? cutTo : bytes.size();
        const qint64 n = qBound<qint64>(0, length - offset, maxBytes);
        std::memcpy(data, bytes.constData() + offset, size_t(n));
        read += n;
        return n;
    }

    std::mutex mutex;
    const QByteArray bytes;
    const qint64 cutAfter, cutTo;
    const bool withoutWaiting;
    qint64 read = 0;
};

// Cut inside the first piece, inside a later one, and by its last byte: a
// read error, however the pieces were shared.
TEST(ReadAheadTest, Crc32FileThatShrinksWhileReadInPiecesGetsTheReadErrorLine)
{
    const qint64 size = 6 * (1 << 20) + 99;
    const QByteArray bytes = Pattern(size, 30);
    for (const qint64 cutTo : {qint64(600 << 10), qint64(3 << 20) + 7, size - 1}) {
        for (const bool withoutWaiting : {true, false}) {
            RecordingHost host;
            host.showPath = false;
            host.keepRefreshes = false;
            const auto source =
                ReadAheadSource(std::make_unique<ShrinkingReader>(bytes, 300 << 10, cutTo, withoutWaiting));
            RunDigestJob(host, DigestKind::Crc32, QStringLiteral("s.bin"), source.get());
            EXPECT_EQ(host.lines, QStringList(QStringLiteral("SFV (s.bin) ==> 讀取錯誤 ")))
                << "cut to " << cutTo << (withoutWaiting ? "" : ", reads without waiting would wait");
        }
    }
}

// tmpfs refuses reads without waiting (EOPNOTSUPP): such a file is read once,
// as the reading syscalls of the process count it.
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
        EXPECT_EQ(host.lines, QStringList(DigestLine(kind, bytes).replace(QStringLiteral("j.bin"), QStringLiteral("t.bin"))));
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
TEST_F(FileKindsTest, FileUnderAWriteLeaseIsReadOnceTheHolderGivesWay)
{
    const QByteArray bytes = Pattern(40000, 12);
    const QString path = dir.filePath(QStringLiteral("leased.iso"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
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
