// The pool's MD5 lanes, eight and sixteen on every path the processor has
// (sixteen run on the portable and generic paths, and on pairs of AVX2
// registers, where there is no AVX-512): many files of uneven lengths (empty, short of a block, across chunks) go through the
// lanes of one or two workers, lanes refilled as files end, and every file's
// digest is the one the one-stream engine gives for its bytes. One worker
// holds as many files open at once as it has lanes.
#include "AnyDigest.h"
#include "FilePool.h"
#include "Md5LanesPaths.h"
#include "TestBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

QString Md5Of(const QByteArray &bytes) { return DigestOf(DigestKind::Md5, bytes); }

template <int N>
std::vector<std::string> PathNames()
{
    Md5LanesPathOf<N> paths[Md5LanesMostPaths];
    const int count = Md5LanesUsablePaths(paths);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(paths[i].Name);
    return names;
}

// How many readers are open at once, and the most there ever were.
struct OpenCount {
    std::mutex mutex;
    int now = 0, most = 0;
    void Add(int n)
    {
        std::lock_guard<std::mutex> lock(mutex);
        now += n;
        most = std::max(most, now);
        if (now == 0)
            closed.notify_all();
    }
    // A file's result comes before its close: waits for the last close.
    void WaitAllClosed()
    {
        std::unique_lock<std::mutex> lock(mutex);
        closed.wait(lock, [this] { return now == 0; });
    }
    std::condition_variable closed;
};

class MemoryFile final : public ChunkReader {
public:
    MemoryFile(QByteArray bytes, OpenCount &open) : bytes(std::move(bytes)), open(open) { open.Add(1); }
    ~MemoryFile() override { open.Add(-1); }
    qint64 Open() override { return bytes.size(); }
    qint64 Read(unsigned char *data, qint64 maxBytes, qint64 offset) override
    {
        const qint64 n = qBound<qint64>(0, bytes.size() - offset, maxBytes);
        std::memcpy(data, bytes.constData() + offset, size_t(n));
        return n;
    }

private:
    const QByteArray bytes;
    OpenCount &open;
};

TEST(PoolLanesTest, EveryFileThroughTheLanesGetsTheOneStreamDigest)
{
    // Lengths around blocks and chunks (chunks are 512 KiB or 1 MiB here),
    // and uneven ones in between, so that lanes end and refill out of step.
    QVector<QByteArray> files;
    for (const qint64 size : {0, 1, 55, 56, 63, 64, 65, 119, 120, 128, (512 << 10) - 1, 512 << 10, (512 << 10) + 1,
                              (1 << 20) + 64})
        files.append(Pattern(size, int(files.size())));
    for (int i = 0; files.size() < 48; ++i)
        files.append(Pattern(qint64(i) * i * 7919 % (700 << 10), i + 100));
    std::rotate(files.begin(), files.begin() + 5, files.end());
    QVector<QString> expected;
    for (const QByteArray &bytes : files)
        expected.append(Md5Of(bytes));

    std::vector<std::pair<int, std::string>> engines;
    for (const std::string &path : PathNames<8>())
        engines.emplace_back(8, path);
    for (const std::string &path : PathNames<16>())
        engines.emplace_back(16, path);
    for (const auto &[lanes, path] : engines) {
        for (const int threads : {1, 2}) {
            SCOPED_TRACE(testing::Message() << lanes << " lanes on " << path << ", " << threads << " workers");
            OpenCount open;
            PoolOptions options;
            options.threads = threads;
            options.md5Lanes = lanes;
            options.md5Path = path;
            options.opener = [&](const QString &name) {
                return std::make_unique<MemoryFile>(files.at(name.toInt()), open);
            };
            FilePool pool(options);
            ASSERT_EQ(pool.Workers(), threads);
            // Held until every file is there: the workers then fill all their lanes.
            pool.Hold(true);
            for (int i = 0; i < files.size(); ++i)
                pool.Submit(FileWork{QString::number(i), QString(), {DigestKind::Md5}});
            pool.Hold(false);
            for (int i = 0; i < files.size(); ++i) {
                while (!pool.WaitOldest(60000)) {
                }
                const FileResult result = pool.TakeOldest();
                EXPECT_EQ(result.end, FileResult::End::Digest) << i;
                EXPECT_EQ(result.digests, QVector<QString>{expected.at(i)}) << i;
                EXPECT_EQ(result.position, files.at(i).size()) << i;
            }
            open.WaitAllClosed();
            if (threads == 1) {
                EXPECT_EQ(open.most, lanes);
            }
        }
    }
}

} // namespace
