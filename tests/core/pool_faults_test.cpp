// Files that fail or hang, through the run's pool of workers, with readers
// that fail on demand or block until the test releases them: a hung open,
// read or close holds no other file; an abort behind a stalled share gives
// 10,000 files their lines and makes no call after its deadline; a pause
// holds every worker; running out of file handles, a worker that cannot be
// started, a file changed while read and a file whose length is a guess.
#include "AnyDigest.h"
#include "FilePool.h"
#include "GatedReader.h"
#include "RunController.h"
#include "RunWatcher.h"
#include "TestBytes.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

QString Line(DigestKind kind, const QString &name, const QByteArray &bytes)
{
    return DigestTag(kind) + u" ("_s + name + u") = "_s + DigestOf(kind, bytes);
}

// Bytes in memory, with faults on demand.
class FakeFile final : public ChunkReader {
public:
    struct Faults {
        std::atomic<int> *outOfHandles = nullptr; // opens that fail with EMFILE, counted down
        bool changes = false;                     // its status changes while read
        qint64 guessedLength = -1;                // the length a file system of guesses reports
        std::atomic<int> *closes = nullptr;       // counted up when closed
    };
    FakeFile(QByteArray bytes, Faults faults) : bytes(std::move(bytes)), faults(faults) {}
    ~FakeFile() override
    {
        if (faults.closes)
            ++*faults.closes;
    }
    qint64 Open() override
    {
        if (faults.outOfHandles && faults.outOfHandles->fetch_sub(1) > 0) {
            error = EMFILE;
            return -1;
        }
        return faults.guessedLength >= 0 ? faults.guessedLength : bytes.size();
    }
    qint64 Read(unsigned char *data, qint64 maxBytes, qint64 offset) override
    {
        const qint64 n = qBound<qint64>(0, bytes.size() - offset, maxBytes);
        std::memcpy(data, bytes.constData() + offset, size_t(n));
        return n;
    }
    int OpenError() const override { return error; }
    bool LengthIsReal() const override { return faults.guessedLength < 0; }
    bool ChangedSinceOpen() override { return faults.changes; }

private:
    const QByteArray bytes;
    Faults faults;
    int error = 0;
};

RunWatcher RunFiles(RunHooks hooks, const QStringList &paths, DigestKind kind = DigestKind::Md5,
               std::function<void(RunController &)> onSnapshot = {})
{
    RunController run(hooks);
    RunWatcher watcher;
    watcher.onSnapshot = std::move(onSnapshot);
    watcher.Run(run, RunInput::Selection(paths), kind);
    return watcher;
}

const QByteArray Small = Pattern(3000, 1);

// Faults a reader reports: each row's file "x.bin" among two good ones.
TEST(PoolFaultsTest, FaultsTheReaderReports)
{
    struct Row {
        const char *name;
        std::function<void(FakeFile::Faults &, std::atomic<int> &)> faults;
        QString line; // x.bin's line
        int failedOpens = 0; // of x.bin, out of file handles
    };
    const Row rows[] = {
        {"out of file handles once: opened again",
         [](FakeFile::Faults &f, std::atomic<int> &n) { f.outOfHandles = &n; },
         Line(DigestKind::Md5, u"x.bin"_s, Small), 1},
        {"out of file handles for good: the line says why",
         [](FakeFile::Faults &f, std::atomic<int> &n) { f.outOfHandles = &n; },
         u"檔案(x.bin)無法開啟：同時開啟的檔案過多"_s, 1000},
        {"changed while read", [](FakeFile::Faults &f, std::atomic<int> &) { f.changes = true; },
         u"MD5 (x.bin) ==> 讀取錯誤：讀取時檔案已變更 "_s},
        {"a length that is a guess, longer than the file: read to its end",
         [](FakeFile::Faults &f, std::atomic<int> &) { f.guessedLength = 4096; }, Line(DigestKind::Md5, u"x.bin"_s, Small)},
        {"a length that is a guess, shorter than the file: read to its end",
         [](FakeFile::Faults &f, std::atomic<int> &) { f.guessedLength = 10; }, Line(DigestKind::Md5, u"x.bin"_s, Small)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::atomic<int> count{row.failedOpens};
        RunHooks hooks;
        hooks.ReadFile = [&](const QString &path) -> std::unique_ptr<ChunkReader> {
            FakeFile::Faults faults;
            if (path.endsWith(u"x.bin"_s))
                row.faults(faults, count);
            return std::make_unique<FakeFile>(Small, faults);
        };
        const RunWatcher run = RunFiles(hooks, {u"/f/a.bin"_s, u"/f/x.bin"_s, u"/f/b.bin"_s});
        EXPECT_EQ(run.lines, QStringList({Line(DigestKind::Md5, u"a.bin"_s, Small), row.line,
                                          Line(DigestKind::Md5, u"b.bin"_s, Small)}));
    }
}

// Workers that cannot be started: the run goes on with those that did; with
// none, every file gets a line that says so.
TEST(PoolFaultsTest, WorkersThatCannotStart)
{
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "no worker" : "one of two");
        RunHooks hooks;
        hooks.Workers = 2;
        hooks.WorkerStartFails = [all](int worker) { return all || worker == 0; };
        hooks.ReadFile = [](const QString &) { return std::make_unique<FakeFile>(Small, FakeFile::Faults()); };
        const RunWatcher run = RunFiles(hooks, {u"/f/a.bin"_s, u"/f/b.bin"_s});
        if (all) {
            EXPECT_EQ(run.lines, QStringList({u"MD5 (a.bin) ==> 讀取錯誤：無法啟動讀取執行緒 "_s,
                                              u"MD5 (b.bin) ==> 讀取錯誤：無法啟動讀取執行緒 "_s}));
        } else {
            EXPECT_EQ(run.lines, QStringList({Line(DigestKind::Md5, u"a.bin"_s, Small), Line(DigestKind::Md5, u"b.bin"_s, Small)}));
        }
    }
}

// Real files: one overwritten in place while it is read, and a file of
// procfs (its length 0, its bytes there all the same).
TEST(PoolFaultsTest, RealFilesChangedWhileReadAndOfLengthsThatAreGuesses)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"x.bin"_s);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Pattern(200000, 4));
    }
    // The first read of the file overwrites it in place, as another program would.
    class Overwritten final : public ChunkReader {
    public:
        explicit Overwritten(const QString &path) : path(path), file(OpenDiskFile(path)) {}
        qint64 Open() override { return file->Open(); }
        qint64 Read(unsigned char *data, qint64 maxBytes, qint64 offset) override
        {
            if (offset == 0) {
                QFile other(path);
                if (other.open(QIODevice::ReadWrite)) {
                    other.seek(100);
                    other.write("changed");
                }
            }
            return file->Read(data, maxBytes, offset);
        }
        bool LengthIsReal() const override { return file->LengthIsReal(); }
        bool ChangedSinceOpen() override { return file->ChangedSinceOpen(); }

    private:
        const QString path;
        std::unique_ptr<ChunkReader> file;
    };
    RunHooks hooks;
    hooks.ReadFile = [](const QString &p) -> std::unique_ptr<ChunkReader> {
        if (p.endsWith(u"x.bin"_s))
            return std::make_unique<Overwritten>(p);
        return OpenDiskFile(p);
    };
    const QString proc = u"/proc/version"_s;
    QFile procFile(proc);
    ASSERT_TRUE(procFile.open(QIODevice::ReadOnly));
    const QByteArray procBytes = procFile.readAll();
    ASSERT_FALSE(procBytes.isEmpty());
    EXPECT_EQ(QFileInfo(proc).size(), 0);
    const RunWatcher run = RunFiles(hooks, {path, proc});
    EXPECT_EQ(run.lines, QStringList({u"MD5 (x.bin) ==> 讀取錯誤：讀取時檔案已變更 "_s, Line(DigestKind::Md5, u"version"_s, procBytes)}));
}

// A file whose open, read or close hangs (a stalled share) holds no other
// file: the files after it are read, digested and closed meanwhile, and once
// the call returns every line comes in run order. A close that hangs costs
// no line: the run ends while it still hangs.
TEST(PoolFaultsTest, AHungCallHoldsNoOtherFile)
{
    enum class Hang { Open, Read, Close };
    for (const Hang hang : {Hang::Open, Hang::Read, Hang::Close}) {
        SCOPED_TRACE(int(hang));
        auto gate = std::make_shared<ReadGate>();
        gate->gatesOpen = hang == Hang::Open;
        gate->gatesRead = hang == Hang::Read;
        gate->gatesClose = hang == Hang::Close;
        const QByteArray hungBytes = Pattern(5000, 9);
        std::atomic<int> closes{0};
        RunHooks hooks;
        hooks.Workers = 2;
        hooks.ReadFile = [&](const QString &path) -> std::unique_ptr<ChunkReader> {
            if (path.endsWith(u"hung.bin"_s))
                return std::make_unique<GatedReader>(gate, hungBytes);
            FakeFile::Faults faults;
            faults.closes = &closes;
            return std::make_unique<FakeFile>(Small, faults);
        };
        const QStringList paths = {u"/f/hung.bin"_s, u"/f/a.bin"_s, u"/f/b.bin"_s, u"/f/c.bin"_s};
        bool others = false;
        const RunWatcher run = RunFiles(hooks, paths, DigestKind::Sha256, [&](RunController &) {
            if (hang == Hang::Close || others || closes < 3)
                return;
            // The three others are read and closed while the call hangs, and
            // no line has come: the run waits at the hung file's.
            others = !gate->Is(&ReadGate::open);
            EXPECT_TRUE(others);
            gate->Open();
        });
        EXPECT_TRUE(hang == Hang::Close || others);
        EXPECT_EQ(run.lines, QStringList({Line(DigestKind::Sha256, u"hung.bin"_s, hungBytes),
                                          Line(DigestKind::Sha256, u"a.bin"_s, Small),
                                          Line(DigestKind::Sha256, u"b.bin"_s, Small),
                                          Line(DigestKind::Sha256, u"c.bin"_s, Small)}));
        if (hang == Hang::Close) {
            EXPECT_TRUE(gate->Is(&ReadGate::closing));
            EXPECT_FALSE(gate->Is(&ReadGate::closed));
            gate->Open();
        }
        EXPECT_TRUE(gate->WaitFor(&ReadGate::closed));
    }
}

// A share that stalls every open: an abort gives all 10,000 files their
// abort lines, and once its deadline has passed no call reaches the share;
// the workers held in their opens are left behind, and end once the opens
// return.
TEST(PoolFaultsTest, AnAbortBehindAStalledShare)
{
    auto gate = std::make_shared<ReadGate>();
    gate->gatesOpen = true;
    std::atomic<int> opens{0};
    RunHooks hooks;
    hooks.Workers = 2;
    hooks.ReadFile = [&](const QString &) -> std::unique_ptr<ChunkReader> {
        ++opens;
        return std::make_unique<GatedReader>(gate, Small);
    };
    QStringList paths;
    for (int i = 0; i < 10000; ++i)
        paths << u"/share/f%1.bin"_s.arg(i);
    bool aborted = false;
    const RunWatcher run = RunFiles(hooks, paths, DigestKind::Md5, [&](RunController &r) {
        if (!aborted && opens == 2) {
            r.RequestAbort();
            aborted = true;
        }
    });
    ASSERT_EQ(run.lines.size(), paths.size());
    for (int i = 0; i < 10000; i += 999)
        EXPECT_EQ(run.lines.at(i), u"MD5 (f%1.bin) ==> 計算中斷 "_s.arg(i));
    EXPECT_EQ(opens, 2);
    EXPECT_FALSE(gate->Is(&ReadGate::closed));
    gate->Open();
    EXPECT_TRUE(gate->WaitFor(&ReadGate::closed));
    EXPECT_EQ(opens, 2);
}

// A pause holds every worker before its next chunk: with both workers in a
// read when it comes, those reads end and no other starts until the pause
// ends; then every file gets the digest the engines give.
TEST(PoolFaultsTest, APauseHoldsEveryWorker)
{
    auto gate = std::make_shared<ReadGate>();
    const QByteArray bytes = Pattern(5 << 20, 3); // several chunks
    PoolOptions options;
    options.threads = 2;
    options.opener = [&](const QString &) { return std::make_unique<GatedReader>(gate, bytes); };
    FilePool pool(std::move(options));
    for (int i = 0; i < 4; ++i)
        pool.Submit({u"/f/%1"_s.arg(i), QString(), {DigestKind::Sha256}});
    EXPECT_FALSE(pool.WaitOldest(0)); // wakes the workers, as the run's loop does
    {
        std::unique_lock<std::mutex> lock(gate->mutex);
        ASSERT_TRUE(gate->changed.wait_for(lock, std::chrono::seconds(30), [&] { return gate->reads == 2; }));
    }
    pool.Hold(true);
    gate->Open();
    while (pool.HoldingWorkers() < 2)
        std::this_thread::yield();
    {
        std::lock_guard<std::mutex> lock(gate->mutex);
        EXPECT_EQ(gate->reads, 2);
    }
    pool.Hold(false);
    for (int i = 0; i < 4; ++i) {
        while (!pool.WaitOldest(1000)) {
        }
        const FileResult result = pool.TakeOldest();
        ASSERT_EQ(result.end, FileResult::End::Digest);
        EXPECT_EQ(result.digests, QVector<QString>{DigestOf(DigestKind::Sha256, bytes)});
    }
}

} // namespace
