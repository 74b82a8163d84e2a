// The whole run's numbers in the run's snapshots: the bytes and files found
// so far, whether that total is still a floor, and the bytes and files done.
// The first file's read waits for the test, so a tree or list longer than
// the items the run takes ahead of its oldest file is seen with its total
// still a floor; once let go, the run ends with the exact total.
#include "GatedReader.h"
#include "RunController.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace {

void Write(const QString &path, qint64 bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(QByteArray(bytes, 'x')), bytes);
}

struct Watched {
    std::vector<RunTotals> seen; // every snapshot's totals, the last one the end's
};

// Runs the input to its end, taking snapshots as a window does. `whileHeld`
// is asked after each snapshot, and returns true once it has let the run go.
Watched Watch(RunController &run, const RunInput &input, std::function<bool(const RunTotals &)> whileHeld = {})
{
    struct Sync {
        std::mutex mutex;
        std::condition_variable changed;
        bool ended = false;
    };
    auto sync = std::make_shared<Sync>();
    run.Start(input, DigestKind::Md5, false, [sync] {
        std::lock_guard<std::mutex> lock(sync->mutex);
        sync->ended = true;
        sync->changed.notify_all();
    });
    Watched watched;
    bool released = !whileHeld;
    for (;;) {
        const RunSnapshot snapshot = run.Take();
        watched.seen.push_back(snapshot.totals);
        if (snapshot.ended)
            return watched;
        if (!released)
            released = whileHeld(snapshot.totals);
        std::unique_lock<std::mutex> lock(sync->mutex);
        sync->changed.wait_for(lock, std::chrono::milliseconds(2), [&] { return sync->ended; });
    }
}

// What holds in every snapshot: nothing shrinks, a total no longer a floor
// is the final one, and the bytes done never pass a known total.
void ExpectSteady(const Watched &w, qint64 bytes, int files)
{
    ASSERT_FALSE(w.seen.empty());
    for (size_t i = 0; i < w.seen.size(); ++i) {
        const RunTotals &t = w.seen[i];
        SCOPED_TRACE(i);
        if (i > 0) {
            EXPECT_GE(t.bytesTotal, w.seen[i - 1].bytesTotal);
            EXPECT_GE(t.filesTotal, w.seen[i - 1].filesTotal);
            EXPECT_GE(t.bytesDone, w.seen[i - 1].bytesDone);
            EXPECT_GE(t.filesDone, w.seen[i - 1].filesDone);
        }
        if (!t.totalIsFloor) {
            EXPECT_EQ(t.bytesTotal, bytes);
            EXPECT_EQ(t.filesTotal, files);
        }
        EXPECT_LE(t.bytesDone, bytes);
        EXPECT_LE(t.filesDone, t.filesTotal);
    }
    const RunTotals &end = w.seen.back();
    EXPECT_FALSE(end.totalIsFloor);
    EXPECT_EQ(end.bytesTotal, bytes);
    EXPECT_EQ(end.filesTotal, files);
    EXPECT_EQ(end.bytesDone, bytes);
    EXPECT_EQ(end.filesDone, files);
}

} // namespace

TEST(RunTotalsTest, FilesInPlaceAMissingOneCountsZero)
{
    QTemporaryDir dir;
    Write(dir.filePath(QStringLiteral("a.bin")), 40000);
    Write(dir.filePath(QStringLiteral("b.bin")), 5);
    Write(dir.filePath(QStringLiteral("empty.bin")), 0);
    RunController run;
    const Watched w = Watch(run, RunInput::Selection({dir.filePath(QStringLiteral("a.bin")), dir.filePath(QStringLiteral("missing.bin")),
                                                      dir.filePath(QStringLiteral("empty.bin")), dir.filePath(QStringLiteral("b.bin"))}));
    ExpectSteady(w, 40005, 4);
}

// A tree and a list longer than the run takes ahead: while the first file is
// held, the total counts what has been found and says it is a floor.
TEST(RunTotalsTest, ATreeAndAListAreFloorsUntilWhollyFound)
{
    constexpr int Files = 1100; // more than the run takes ahead of its oldest file
    QTemporaryDir dir;
    QByteArray list;
    qint64 bytes = 0;
    for (int i = 0; i < Files; ++i) {
        const QString name = QStringLiteral("t/%1/f%2.bin").arg(i / 100, 2, 10, QChar(u'0')).arg(i, 4, 10, QChar(u'0'));
        const qint64 size = i % 7 == 0 ? 3000 : i % 3;
        Write(dir.filePath(name), size);
        bytes += size;
        list += QCryptographicHash::hash(QByteArray(size, 'x'), QCryptographicHash::Md5).toHex() + "  " + name.toUtf8() + '\n';
    }
    // The list also names a file that is not there: it counts zero.
    list += QByteArray(32, '0') + "  t/missing.bin\n";
    QFile listFile(dir.filePath(QStringLiteral("all.md5")));
    ASSERT_TRUE(listFile.open(QIODevice::WriteOnly));
    listFile.write(list);
    listFile.close();
    const QString first = dir.filePath(QStringLiteral("t/00/f0000.bin"));

    struct Row {
        const char *name;
        RunInput input;
        int files;
    };
    const Row rows[] = {
        {"tree", RunInput::Folders({dir.filePath(QStringLiteral("t"))}), Files},
        {"list", RunInput::CheckFile(listFile.fileName()), Files + 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto gate = std::make_shared<ReadGate>();
        RunHooks hooks;
        hooks.ReadFile = [&](const QString &path) -> std::unique_ptr<ChunkReader> {
            if (QFileInfo(path).absoluteFilePath() == QFileInfo(first).absoluteFilePath())
                return std::make_unique<GatedReader>(gate, QByteArray(3000, 'x'));
            return OpenDiskFile(path);
        };
        RunController run(hooks);
        std::vector<RunTotals> held;
        const Watched w = Watch(run, row.input, [&](const RunTotals &t) {
            // Held at the first file, the run takes no more than its depth
            // ahead: the rest of the tree or list is not found yet.
            if (!gate->Is(&ReadGate::reading) || t.filesTotal < 1000)
                return false;
            held.push_back(t);
            gate->Open();
            return true;
        });
        ASSERT_EQ(held.size(), 1u);
        EXPECT_TRUE(held[0].totalIsFloor);
        EXPECT_LT(held[0].filesTotal, row.files);
        EXPECT_LT(held[0].bytesTotal, bytes);
        EXPECT_EQ(held[0].filesDone, 0);
        ExpectSteady(w, bytes, row.files);
    }
}
