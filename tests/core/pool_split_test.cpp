// A large BLAKE3 file cut into pieces that the pool's workers take: the
// digest is BLAKE3's of the same bytes whatever the length and the number of
// workers; a read that fails in one piece gives the file a read error; a
// pause holds every worker on a piece; an abort stops them all.
#include "AnyDigest.h"
#include "FilePool.h"
#include "GatedReader.h"
#include "TestBytes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

QString Blake3Of(const QByteArray &bytes) { return DigestOf(DigestKind::Blake3, bytes); }

// Bytes in memory, read from any thread; a read that covers `failAt` fails;
// `changes`: its status changed while it was read.
class MemoryFile final : public ChunkReader {
public:
    MemoryFile(QByteArray bytes, qint64 failAt, bool changes = false)
        : bytes(std::move(bytes)), failAt(failAt), changes(changes)
    {
    }
    bool ChangedSinceOpen() override { return changes; }
    qint64 Open() override { return bytes.size(); }
    qint64 Read(unsigned char *data, qint64 maxBytes, qint64 offset) override
    {
        const qint64 n = qBound<qint64>(0, bytes.size() - offset, maxBytes);
        if (failAt >= offset && failAt < offset + n)
            return -1;
        std::memcpy(data, bytes.constData() + offset, size_t(n));
        return n;
    }

private:
    const QByteArray bytes;
    const qint64 failAt;
    const bool changes;
};

FileResult Wait(FilePool &pool)
{
    while (!pool.WaitOldest(60000)) {
    }
    return pool.TakeOldest();
}

PoolOptions SplitOptions(int threads)
{
    PoolOptions options;
    options.threads = threads;
    options.blake3SmallestPiece = 64 << 10; // many pieces, of several sizes
    return options;
}

// Lengths just past the threshold, between and just short of twice it, with
// a small file and an MD5 file among them; every worker count.
TEST(PoolSplitTest, DigestsAreBlake3sWhateverTheWorkers)
{
    const QVector<QByteArray> files = {Pattern((8 << 20) + 1, 1), Pattern(3000, 2), Pattern(9 << 20, 3),
                                       Pattern((16 << 20) - 1, 4), Pattern(8 << 20, 5)};
    QVector<QString> expected;
    for (const QByteArray &bytes : files)
        expected.append(Blake3Of(bytes));
    for (const int threads : {1, 2, 3}) {
        SCOPED_TRACE(testing::Message() << threads << " workers");
        PoolOptions options = SplitOptions(threads);
        options.opener = [&](const QString &name) { return std::make_unique<MemoryFile>(files.at(name.toInt()), -1); };
        FilePool pool(std::move(options));
        ASSERT_EQ(pool.Workers(), threads);
        for (int i = 0; i < files.size(); ++i)
            pool.Submit(FileWork{QString::number(i), QString(), {DigestKind::Blake3}});
        for (int i = 0; i < files.size(); ++i) {
            const FileResult result = Wait(pool);
            EXPECT_EQ(result.end, FileResult::End::Digest) << i;
            EXPECT_EQ(result.digests, QVector<QString>{expected.at(i)}) << i;
            EXPECT_EQ(result.position, files.at(i).size()) << i;
            EXPECT_EQ(result.size, files.at(i).size()) << i;
        }
    }
}

// A read that fails in the first piece, in one in the middle, in the last;
// a file whose status changed while its pieces were read.
TEST(PoolSplitTest, AReadErrorInAPieceOrAChangeIsTheFilesLine)
{
    const QByteArray bytes = Pattern((12 << 20) + 5, 6);
    struct Row {
        qint64 failAt;
        bool changes;
        FileResult::End end;
    };
    const Row rows[] = {
        {10, false, FileResult::End::ReadError},
        {(qint64(5) << 20) + 3, false, FileResult::End::ReadError},
        {bytes.size() - 1, false, FileResult::End::ReadError},
        {-1, true, FileResult::End::Changed},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.failAt << (row.changes ? ", changed" : ""));
        PoolOptions options = SplitOptions(2);
        options.opener = [&](const QString &) { return std::make_unique<MemoryFile>(bytes, row.failAt, row.changes); };
        FilePool pool(std::move(options));
        pool.Submit(FileWork{QStringLiteral("x"), QString(), {DigestKind::Blake3}});
        pool.Submit(FileWork{QStringLiteral("y"), QString(), {DigestKind::Sha256}});
        const FileResult result = Wait(pool);
        EXPECT_EQ(result.end, row.end);
        EXPECT_TRUE(result.digests.isEmpty() || result.digests.first().isEmpty());
        EXPECT_EQ(Wait(pool).end, row.end); // the same bytes, read whole
    }
}

// Two workers on pieces of one file (its first read of each waits at the
// gate): a pause holds both before their next chunk, and the file then ends
// with its digest; an abort instead stops the file.
TEST(PoolSplitTest, APauseHoldsEveryPieceAndAnAbortStopsThem)
{
    const QByteArray bytes = Pattern((16 << 20) - 1, 7);
    for (const bool abort : {false, true}) {
        SCOPED_TRACE(abort ? "abort" : "pause");
        auto gate = std::make_shared<ReadGate>();
        PoolOptions options = SplitOptions(2);
        options.opener = [&](const QString &) { return std::make_unique<GatedReader>(gate, bytes); };
        FilePool pool(std::move(options));
        pool.Submit({QStringLiteral("x"), QString(), {DigestKind::Blake3}});
        EXPECT_FALSE(pool.WaitOldest(0));
        {
            // Only a file cut into pieces is read by two workers at once.
            std::unique_lock<std::mutex> lock(gate->mutex);
            ASSERT_TRUE(gate->changed.wait_for(lock, std::chrono::seconds(30), [&] { return gate->reads == 2; }));
        }
        if (abort)
            pool.Abort();
        else
            pool.Hold(true);
        gate->Open();
        if (!abort) {
            while (pool.HoldingWorkers() < 2)
                std::this_thread::yield();
            {
                std::lock_guard<std::mutex> lock(gate->mutex);
                EXPECT_EQ(gate->reads, 2);
            }
            qint64 position = 0, size = 0;
            pool.OldestProgress(position, size);
            EXPECT_EQ(size, bytes.size());
            EXPECT_GT(position, 64 << 10); // the sum of both pieces' bytes so far
            pool.Hold(false);
        }
        const FileResult result = Wait(pool);
        if (abort) {
            EXPECT_EQ(result.end, FileResult::End::Aborted);
        } else {
            EXPECT_EQ(result.end, FileResult::End::Digest);
            EXPECT_EQ(result.digests, QVector<QString>{Blake3Of(bytes)});
        }
    }
}

} // namespace
