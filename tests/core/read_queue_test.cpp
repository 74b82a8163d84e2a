// The run's reader and its queue: digests do not depend on how reads come,
// the window's events keep running while a read, an open or a close hangs,
// an abort is answered without waiting for the reader and leaves the files
// after it unread, and one reader serves a whole run.
#include "ByteSource.h"
#include "Crc32.h"
#include "FileDigestJob.h"
#include "GatedReader.h"
#include "Md5.h"
#include "ReadQueue.h"
#include "RecordingHost.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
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

QString DigestLine(DigestKind kind, const QString &name, const QByteArray &bytes)
{
    const QString start = DigestTag(kind) + QStringLiteral(" (") + name + QStringLiteral(") = ");
    switch (kind) {
    case DigestKind::Md5:
        return start + Md5Of(bytes);
    case DigestKind::Crc32:
        return start + Crc32Of(bytes);
    case DigestKind::Sha256:
    case DigestKind::Sha1:
    case DigestKind::Sha512:
        break;
    case DigestKind::Blake3:
    case DigestKind::Xxh128:
    case DigestKind::Sha3_256:
        ADD_FAILURE() << "no reference digest here for " << DigestTag(kind).toStdString();
        return {};
    }
    const QCryptographicHash::Algorithm algorithm = kind == DigestKind::Sha1     ? QCryptographicHash::Sha1
                                                    : kind == DigestKind::Sha512 ? QCryptographicHash::Sha512
                                                                                 : QCryptographicHash::Sha256;
    return start + QString::fromLatin1(QCryptographicHash::hash(bytes, algorithm).toHex().toUpper());
}

QString AbortLine(const QString &name)
{
    return QStringLiteral("MD5 (%1) ==> 計算中斷 ").arg(name);
}

// A file whose reads return pieces of random length, at times after a
// random delay.
class JitteryReader final : public ChunkReader {
public:
    JitteryReader(QByteArray bytes, unsigned seed, bool pauses)
        : bytes(std::move(bytes)), random(seed), pauses(pauses) {}

    qint64 Open() override { return bytes.size(); }
    qint64 Read(unsigned char *data, qint64 maxBytes, qint64 offset) override
    {
        if (pauses && random() % 4 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
        qint64 n = qBound<qint64>(0, bytes.size() - offset, maxBytes);
        if (n > 1)
            n = std::uniform_int_distribution<qint64>(1, n)(random);
        std::memcpy(data, bytes.constData() + offset, size_t(n));
        return n;
    }

private:
    const QByteArray bytes;
    std::mt19937 random;
    const bool pauses;
};

// Files in memory, by name: what was opened and read, and on which threads.
// A name without bytes cannot be opened. Its readers keep it alive: a reader
// thread may close the last file after the test is done.
struct MemoryFiles : std::enable_shared_from_this<MemoryFiles> {
    std::map<QString, QByteArray> bytes;
    std::mutex mutex;
    std::map<QString, int> opens, reads;
    std::set<std::thread::id> threads;

    class Reader final : public ChunkReader {
    public:
        Reader(std::shared_ptr<MemoryFiles> files, QString name) : files(std::move(files)), name(std::move(name)) {}
        ~Reader() override { files->Note(name, nullptr); }
        qint64 Open() override
        {
            files->Note(name, &files->opens);
            const auto found = files->bytes.find(name);
            return found == files->bytes.end() ? -1 : found->second.size();
        }
        qint64 Read(unsigned char *data, qint64 maxBytes, qint64 offset) override
        {
            files->Note(name, &files->reads);
            const QByteArray &all = files->bytes.at(name);
            const qint64 n = qBound<qint64>(0, all.size() - offset, maxBytes);
            std::memcpy(data, all.constData() + offset, size_t(n));
            return n;
        }

    private:
        const std::shared_ptr<MemoryFiles> files;
        const QString name;
    };

    void Note(const QString &name, std::map<QString, int> *count)
    {
        std::lock_guard<std::mutex> lock(mutex);
        threads.insert(std::this_thread::get_id());
        if (count)
            ++(*count)[name];
    }
    int Count(std::map<QString, int> &count, const QString &name)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return count[name];
    }
    ChunkOpener Opener()
    {
        return [files = shared_from_this()](const QString &name) { return std::make_unique<Reader>(files, name); };
    }
};

// Every file of a run through one queue, as the window takes them: offered
// ahead, taken in turn. Returns the lines.
QStringList RunThrough(ReadQueue &queue, RecordingHost &host, DigestKind kind, const QStringList &names)
{
    for (const QString &name : names)
        queue.Offer(name);
    for (const QString &name : names) {
        std::unique_ptr<ByteSource> source = queue.Take(name);
        EXPECT_TRUE(source) << name.toStdString();
        RunDigestJob(host, kind, name, source.get());
    }
    return host.lines;
}

// Stops a job that no longer makes progress, so that the test fails instead
// of hanging.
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

// Every kind over files whose reads come in random pieces after random
// pauses, read ahead across files by one reader, with a job that is slow
// at times too. The sizes sit around a page, a small file read whole, a
// chunk, and files that fill the queue many times over.
TEST(ReadQueueTest, DigestsEqualTheEnginesHoweverTheReadsCome)
{
    const qint64 sizes[] = {0,     1,       4095,          4096,          (1 << 17) - 1,       (1 << 18) - 1, 1 << 18,
                            16385, (1 << 18) + 1, (1 << 20) + 5, 5 * (1 << 20) + 777, 24 * (1 << 20) + 3, 100};
    for (const DigestKind kind : {DigestKind::Md5, DigestKind::Crc32, DigestKind::Sha256}) {
        for (unsigned round = 0; round < 3; ++round) {
            std::map<QString, QByteArray> files;
            QStringList names, expected;
            unsigned seed = 100 * round + unsigned(kind);
            for (const qint64 size : sizes) {
                names << QStringLiteral("f%1.bin").arg(names.size());
                files[names.last()] = Pattern(size, ++seed);
                expected << DigestLine(kind, names.last(), files[names.last()]);
            }
            ReadQueue queue([&files, round, seed](const QString &name) {
                return std::make_unique<JitteryReader>(files.at(name), seed + uint(name.size()), round > 0);
            });
            RecordingHost host;
            host.showPath = false;
            host.keepRefreshes = false;
            std::mt19937 pauses(seed);
            host.onPass = [&] {
                if (pauses() % 50 == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(pauses() % 2000));
            };
            AbortWhenStuck(host);
            ASSERT_EQ(RunThrough(queue, host, kind, names), expected) << "kind " << int(kind) << ", round " << round;
        }
    }
}

// A job over a file whose first read hangs until the gate opens.
struct StuckJob {
    std::shared_ptr<ReadGate> gate = std::make_shared<ReadGate>();
    QByteArray bytes = Pattern(3 * 1024, 7);
    RecordingHost host;
    std::unique_ptr<ByteSource> source = ReadAheadSource(std::make_unique<GatedReader>(gate, bytes));

    StuckJob() { host.showPath = false; }
    void Run() { RunDigestJob(host, DigestKind::Md5, QStringLiteral("s.iso"), source.get()); }
};

TEST(ReadQueueTest, EventsRunWhileAReadHangsAndTheJobGoesOnOnceItReturns)
{
    StuckJob job;
    int passesWhileHung = 0;
    job.host.onPass = [&] {
        if (job.gate->Is(&ReadGate::reading) && !job.gate->Is(&ReadGate::open)) {
            EXPECT_TRUE(job.host.lines.isEmpty());
            ++passesWhileHung;
            job.gate->Open();
        }
    };
    AbortWhenStuck(job.host);
    job.Run();
    EXPECT_EQ(job.host.lines, QStringList(QStringLiteral("MD5 (s.iso) = ") + Md5Of(job.bytes)));
    EXPECT_GE(passesWhileHung, 1);
}

TEST(ReadQueueTest, AbortDuringAHungReadWritesTheAbortLineAtOnceAndTheReaderClosesLater)
{
    StuckJob job;
    job.host.onPass = [&] {
        if (job.gate->Is(&ReadGate::reading))
            job.host.abort = true;
    };
    job.Run();
    EXPECT_EQ(job.host.lines, QStringList(AbortLine(QStringLiteral("s.iso"))));
    EXPECT_EQ(job.host.position, 0);
    EXPECT_TRUE(job.host.caption.isEmpty());

    // The read still hangs and the file is open, after the job and its
    // source are gone; the reader closes it once the read returns.
    job.source.reset();
    EXPECT_FALSE(job.gate->Is(&ReadGate::closed));
    job.gate->Open();
    EXPECT_TRUE(job.gate->WaitFor(&ReadGate::closed));
    std::lock_guard<std::mutex> lock(job.gate->mutex);
    EXPECT_NE(job.gate->closeThread, std::this_thread::get_id());
}

TEST(ReadQueueTest, TheProgramExitsWhileAReadHangs)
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

TEST(ReadQueueTest, EmptyFileYieldsItsResultLineWhenTheAbortIsAlreadySetUnlessItsReadHangs)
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

// The files of a run after one that hangs, read ahead by the run's reader
// as the window reads them: a file that cannot be opened, an empty one, and
// files with bytes.
struct HungRun {
    std::shared_ptr<MemoryFiles> memory = std::make_shared<MemoryFiles>();
    MemoryFiles &files = *memory;
    std::shared_ptr<ReadGate> gate = std::make_shared<ReadGate>();
    QByteArray hungBytes = Pattern(5000, 3);
    QStringList later = {QStringLiteral("a.bin"), QStringLiteral("missing.bin"), QStringLiteral("empty.bin"),
                         QStringLiteral("b.bin")};
    ReadQueue queue{[gate = gate, hungBytes = hungBytes, others = files.Opener()](const QString &name)
                        -> std::unique_ptr<ChunkReader> {
        if (name == QStringLiteral("hung.iso"))
            return std::make_unique<GatedReader>(gate, hungBytes);
        return others(name);
    }};
    RecordingHost host;

    HungRun()
    {
        files.bytes[QStringLiteral("a.bin")] = Pattern(70000, 4);
        files.bytes[QStringLiteral("empty.bin")] = QByteArray();
        files.bytes[QStringLiteral("b.bin")] = "bravo";
        host.showPath = false;
        host.keepRefreshes = false;
    }
    QStringList Run() { return RunThrough(queue, host, DigestKind::Md5, QStringList(QStringLiteral("hung.iso")) + later); }
    // The lines of the later files when each is digested.
    QStringList Digested()
    {
        return {DigestLine(DigestKind::Md5, later[0], files.bytes[later[0]]),
                QStringLiteral("檔案(missing.bin)無法開啟，可能不存在或為目錄"),
                DigestLine(DigestKind::Md5, later[2], QByteArray()), DigestLine(DigestKind::Md5, later[3], "bravo")};
    }
};

// The configuration a person runs: files read ahead. A file whose open or
// read hangs is aborted: every file after it gets its abort line at once,
// and the reader, held by the hung file, opens none of them, not even once
// the hung call has returned.
TEST(ReadQueueTest, AfterAnAbortDuringAHungOpenOrReadTheLaterFilesGetTheirLinesUnopened)
{
    for (const bool hungOpen : {true, false}) {
        HungRun run;
        run.gate->gatesOpen = hungOpen;
        run.host.onPass = [&] {
            if (run.gate->Is(hungOpen ? &ReadGate::opening : &ReadGate::reading))
                run.host.abort = true;
        };
        AbortWhenStuck(run.host);
        QStringList expected(AbortLine(QStringLiteral("hung.iso")));
        for (const QString &name : run.later)
            expected << AbortLine(name);
        EXPECT_EQ(run.Run(), expected) << (hungOpen ? "open" : "read");
        run.gate->Open();
        EXPECT_TRUE(run.gate->WaitFor(&ReadGate::closed));
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // what the reader would do next
        for (const QString &name : run.later)
            EXPECT_EQ(run.files.Count(run.files.opens, name), 0) << name.toStdString();
    }
}

// A file whose close hangs (a stalled network share) holds the reader: the
// job of the next file finds it held and has another reader take over from
// its file on, so that every later file gets its line; one more thread at
// most, and the window's events run all along.
TEST(ReadQueueTest, ACloseThatHangsIsLeftToItsReaderAndAnotherReadsTheFilesAfterIt)
{
    HungRun run;
    run.gate->gatesRead = false;
    run.gate->gatesClose = true;
    AbortWhenStuck(run.host);
    EXPECT_EQ(run.Run(), QStringList(DigestLine(DigestKind::Md5, QStringLiteral("hung.iso"), run.hungBytes)) + run.Digested());
    EXPECT_TRUE(run.gate->Is(&ReadGate::closing));
    EXPECT_FALSE(run.gate->Is(&ReadGate::closed));
    EXPECT_GE(run.host.passes, 1);
    {
        std::lock_guard<std::mutex> lock(run.files.mutex);
        EXPECT_EQ(run.files.threads.size(), 1u); // the reader that took over
    }
    run.gate->Open();
    EXPECT_TRUE(run.gate->WaitFor(&ReadGate::closed));
}

// An abort during a file whose reads go on (larger than the queue holds):
// its reading stops, and of the files after it the reader only tells which
// open and which is empty. Nothing of a file with bytes is read.
TEST(ReadQueueTest, AfterAnAbortTheFilesLeftGetTheirLinesAndNoneIsRead)
{
    HungRun run;
    run.files.bytes[QStringLiteral("large.bin")] = Pattern(40 << 20, 5);
    run.host.onPass = [&] { run.host.abort = true; };
    QStringList names = QStringList(QStringLiteral("large.bin")) + run.later;
    const QStringList lines = RunThrough(run.queue, run.host, DigestKind::Md5, names);
    EXPECT_EQ(lines, QStringList({AbortLine(QStringLiteral("large.bin")), AbortLine(QStringLiteral("a.bin")),
                                  QStringLiteral("檔案(missing.bin)無法開啟，可能不存在或為目錄"),
                                  DigestLine(DigestKind::Md5, QStringLiteral("empty.bin"), QByteArray()),
                                  AbortLine(QStringLiteral("b.bin"))}));
    EXPECT_EQ(run.files.Count(run.files.reads, QStringLiteral("a.bin")), 0);
    EXPECT_EQ(run.files.Count(run.files.reads, QStringLiteral("b.bin")), 0);
    EXPECT_LE(run.files.Count(run.files.reads, QStringLiteral("large.bin")) * qint64(1 << 18), 20 << 20);
}

// Many small files, and a few larger ones among them: one reader thread
// opens, reads and closes every one of them, none on the job's thread, and
// reads each byte once.
TEST(ReadQueueTest, OneReaderServesTheWholeRunAndReadsEachByteOnce)
{
    auto memory = std::make_shared<MemoryFiles>();
    MemoryFiles &files = *memory;
    QStringList names, expected;
    for (int i = 0; i < 3000; ++i) {
        names << QStringLiteral("s%1.bin").arg(i);
        files.bytes[names.last()] = Pattern(i % 500 == 0 ? 3 << 20 : i % 7 * 300, unsigned(i));
        expected << DigestLine(DigestKind::Crc32, names.last(), files.bytes[names.last()]);
    }
    ReadQueue queue(files.Opener());
    RecordingHost host;
    host.showPath = false;
    host.keepRefreshes = false;
    EXPECT_EQ(RunThrough(queue, host, DigestKind::Crc32, names), expected);
    std::lock_guard<std::mutex> lock(files.mutex);
    EXPECT_LE(files.threads.size(), 2u); // one; two only should the machine hold it a while
    EXPECT_EQ(files.threads.count(std::this_thread::get_id()), 0u);
    for (const QString &name : names)
        ASSERT_LE(files.reads[name], files.bytes[name].size() < (1 << 17) ? 1 : 14) << name.toStdString();
}

// A job that waits for its file's open is woken when the reader leaves, its
// one file read (or, after an abort, only opened): it does not sleep out its
// wait. The gate holds the open until the job waits; a wait of a minute
// stands for one that is never woken.
TEST(ReadQueueTest, AReaderThatLeavesWakesTheJobThatWaits)
{
    for (const bool aborted : {false, true}) {
        auto gate = std::make_shared<ReadGate>();
        gate->gatesOpen = true;
        gate->gatesRead = false;
        const std::unique_ptr<ByteSource> source = ReadAheadSource(std::make_unique<GatedReader>(gate, Pattern(5000, 9)));
        if (aborted)
            source->Abort();
        std::thread opener([gate] {
            gate->WaitFor(&ReadGate::opening);
            std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the job waits by then
            gate->Open();
        });
        QElapsedTimer waited;
        waited.start();
        while (source->Opened() == ByteSource::Opening::Opening)
            ASSERT_TRUE(source->WaitReady(60000));
        opener.join();
        EXPECT_EQ(source->Opened(), ByteSource::Opening::Open);
        EXPECT_LT(waited.elapsed(), 30000) << (aborted ? "aborted" : "read");
    }
}

TEST(ReadQueueTest, ReadErrorOnTheReaderThreadGivesTheReadErrorLine)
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

// A file that shrinks once some of it has been read: it ends short of the
// length measured at its opening, which is a read error, wherever it is cut.
class ShrinkingReader final : public ChunkReader {
public:
    ShrinkingReader(QByteArray bytes, qint64 cutAfter, qint64 cutTo)
        : bytes(std::move(bytes)), cutAfter(cutAfter), cutTo(cutTo) {}
    qint64 Open() override { return bytes.size(); }
    qint64 Read(unsigned char *data, qint64 maxBytes, qint64 offset) override
    {
        const qint64 length = read >= cutAfter ? cutTo : bytes.size();
        const qint64 n = qBound<qint64>(0, length - offset, maxBytes);
        std::memcpy(data, bytes.constData() + offset, size_t(n));
        read += n;
        return n;
    }

private:
    const QByteArray bytes;
    const qint64 cutAfter, cutTo;
    qint64 read = 0;
};

TEST(ReadQueueTest, FileThatShrinksWhileReadGetsTheReadErrorLine)
{
    const qint64 size = 6 * (1 << 20) + 99;
    const QByteArray bytes = Pattern(size, 30);
    for (const qint64 cutTo : {qint64(600 << 10), qint64(3 << 20) + 7, size - 1}) {
        for (const DigestKind kind : {DigestKind::Md5, DigestKind::Crc32}) {
            RecordingHost host;
            host.showPath = false;
            host.keepRefreshes = false;
            const auto source = ReadAheadSource(std::make_unique<ShrinkingReader>(bytes, 300 << 10, cutTo));
            RunDigestJob(host, kind, QStringLiteral("s.bin"), source.get());
            EXPECT_EQ(host.lines, QStringList(DigestTag(kind) + QStringLiteral(" (s.bin) ==> 讀取錯誤 ")))
                << "cut to " << cutTo;
        }
    }
}

} // namespace
