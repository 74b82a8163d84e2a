// The time left of a run of uneven files, on a fake clock in milliseconds,
// against a source of fixed rate that costs per byte and per file: from a
// tenth of the bytes on, and while at least 30 seconds remain, the estimate
// stays within 15% of the true time left. The speed is that of the last five
// seconds, and a pause counts toward neither.
#include "TimeLeftEstimator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr qint64 KiB = 1024, MiB = KiB * 1024, GiB = MiB * 1024;

// A small deterministic generator, so that every run of the test sees the
// same files.
struct Lcg {
    quint64 state;
    double Next() // in [0, 1)
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return double(state >> 11) / double(1ull << 53);
    }
    qint64 LogUniform(qint64 lo, qint64 hi)
    {
        return qint64(std::exp(std::log(double(lo)) + Next() * (std::log(double(hi)) - std::log(double(lo)))));
    }
};

// Reads files one after the other: each costs perFileMs first (opening,
// seeking), then its bytes at a fixed rate. A file counts as done when its
// last byte is read. With jitter, each file's own cost is drawn between
// (1 - jitter) and (1 + jitter) times perFileMs, as a disk's seeks vary.
class FixedRateSource {
public:
    FixedRateSource(std::vector<qint64> sizes, double bytesPerMs, double perFileMs, double jitter)
        : sizes(std::move(sizes)), rate(bytesPerMs)
    {
        Lcg rng{7};
        double t = 0;
        for (const qint64 size : this->sizes) {
            starts.push_back(t);
            const double cost = perFileMs * (1 + jitter * (2 * rng.Next() - 1));
            opens.push_back(cost);
            t += cost + double(size) / rate;
            ends.push_back(t);
            totalBytes += size;
        }
        totalMs = t;
    }

    // The bytes and files done after ms of running.
    std::pair<qint64, qint64> DoneAt(double ms) const
    {
        const auto it = std::upper_bound(ends.begin(), ends.end(), ms);
        const size_t files = size_t(it - ends.begin());
        qint64 bytes = 0;
        for (size_t i = 0; i < files; ++i)
            bytes += sizes[i];
        if (files < sizes.size()) {
            const double into = ms - starts[files] - opens[files];
            if (into > 0)
                bytes += qMin(sizes[files], qint64(into * rate));
        }
        return {bytes, qint64(files)};
    }

    std::vector<qint64> sizes;
    double rate;
    std::vector<double> starts, opens, ends;
    qint64 totalBytes = 0;
    double totalMs = 0;
};

struct RunCase {
    std::string name;
    std::vector<qint64> sizes;
    double mbPerSecond; // MiB per second
    double perFileMs;
    double jitter = 0;
};

std::vector<qint64> Shuffled(std::vector<qint64> sizes, Lcg &rng)
{
    for (size_t i = sizes.size(); i > 1; --i)
        std::swap(sizes[i - 1], sizes[size_t(rng.Next() * double(i))]);
    return sizes;
}

std::vector<RunCase> Runs()
{
    std::vector<RunCase> runs;
    Lcg rng{42};
    {
        // Sizes spread evenly over the scale from 1 KiB to 256 MiB.
        std::vector<qint64> sizes;
        for (int i = 0; i < 400; ++i)
            sizes.push_back(rng.LogUniform(KiB, 256 * MiB));
        runs.push_back({"1 KiB to 256 MiB in no order", sizes, 80, 3});
    }
    {
        // A photo library: many pictures and a few long videos.
        std::vector<qint64> sizes;
        for (int i = 0; i < 20000; ++i)
            sizes.push_back(rng.LogUniform(100 * KiB, 8 * MiB));
        for (int i = 0; i < 20; ++i)
            sizes.push_back(rng.LogUniform(GiB, 4 * GiB));
        runs.push_back({"pictures and a few videos", Shuffled(sizes, rng), 400, 2});
    }
    {
        // Folders each of one large file and hundreds of small ones, walked
        // folder by folder: the costs come in turns.
        std::vector<qint64> sizes;
        for (int folder = 0; folder < 40; ++folder) {
            sizes.push_back(rng.LogUniform(64 * MiB, 256 * MiB));
            for (int i = 0; i < 300; ++i)
                sizes.push_back(rng.LogUniform(KiB, 16 * KiB));
        }
        runs.push_back({"folders of one large file and many small", sizes, 150, 3});
        runs.push_back({"folders, each file's cost uneven", sizes, 150, 3, 0.8});
    }
    {
        // A source tree: small files whose per-file cost outweighs their
        // bytes, with a few archives among them.
        std::vector<qint64> sizes;
        for (int i = 0; i < 60000; ++i)
            sizes.push_back(rng.LogUniform(200, 64 * KiB));
        for (int i = 0; i < 12; ++i)
            sizes.push_back(rng.LogUniform(100 * MiB, 900 * MiB));
        sizes = Shuffled(sizes, rng);
        runs.push_back({"small files that cost per file, and a few archives", sizes, 300, 1.5});
        runs.push_back({"small files and archives, each file's cost uneven", sizes, 300, 1.5, 0.8});
    }
    {
        // Files of one size only: the two costs cannot be told apart, and
        // need not be.
        runs.push_back({"files of one size", std::vector<qint64>(3000, 8 * MiB), 350, 4});
    }
    return runs;
}

class TimeLeftRuns : public ::testing::TestWithParam<RunCase> {};

TEST_P(TimeLeftRuns, HonestFromATenthOfTheBytesWhileHalfAMinuteRemains)
{
    const RunCase &run = GetParam();
    const FixedRateSource source(run.sizes, run.mbPerSecond * MiB / 1000.0, run.perFileMs, run.jitter);
    ASSERT_GT(source.totalMs, 60'000) << "a run too short to test";
    const qint64 files = qint64(run.sizes.size());

    TimeLeftEstimator estimator;
    const qint64 start = 1'000'000; // the clock need not start at zero
    estimator.Start(start);
    double worst = 0;
    int checked = 0;
    for (qint64 ms = 100; ms <= qint64(source.totalMs); ms += 100) {
        const auto [bytes, done] = source.DoneAt(double(ms));
        estimator.Sample(start + ms, bytes, done);
        const double trueLeft = source.totalMs - double(ms);
        if (bytes * 10 < source.totalBytes || trueLeft < 30'000)
            continue;
        const qint64 left = estimator.MsLeft(source.totalBytes, files);
        ASSERT_GE(left, 0) << "no estimate at " << ms << " ms";
        const double error = std::abs(double(left) - trueLeft) / trueLeft;
        worst = std::max(worst, error);
        ++checked;
        EXPECT_LE(error, 0.15) << "at " << ms << " ms: " << left << " ms left, truly " << trueLeft;
        if (error > 0.15)
            break;
    }
    EXPECT_GT(checked, 50);
    RecordProperty("worst_error_percent", std::to_string(worst * 100));
    std::printf("%s: worst error %.3f%% over %d checks\n", run.name.c_str(), worst * 100, checked);
}

INSTANTIATE_TEST_SUITE_P(UnevenSizes, TimeLeftRuns, ::testing::ValuesIn(Runs()),
                         [](const ::testing::TestParamInfo<RunCase> &info) {
                             std::string name;
                             for (const char c : info.param.name)
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST(TimeLeft, SpeedIsThatOfTheLastFiveSecondsAndPausesDoNotCount)
{
    TimeLeftEstimator estimator;
    estimator.Start(0);
    EXPECT_LT(estimator.BytesPerSecond(), 0);
    EXPECT_LT(estimator.MsLeft(GiB, 10), 0);
    // 10 s at 10 MiB/s, then 10 s at 100 MiB/s: only the second rate shows.
    qint64 bytes = 0;
    qint64 ms = 0;
    for (; ms < 10'000; ms += 250) {
        bytes += 10 * MiB / 4;
        estimator.Sample(ms + 250, bytes, 0);
    }
    EXPECT_NEAR(estimator.BytesPerSecond(), 10.0 * MiB, 0.01 * MiB);
    for (; ms < 20'000; ms += 250) {
        bytes += 100 * MiB / 4;
        estimator.Sample(ms + 250, bytes, 0);
    }
    EXPECT_NEAR(estimator.BytesPerSecond(), 100.0 * MiB, 0.01 * MiB);

    // A pause of a minute: samples during it change nothing, and after it
    // the speed and the time are those of the running time.
    estimator.Pause(20'000);
    estimator.Sample(50'000, bytes, 0);
    EXPECT_EQ(estimator.RunningMs(80'000), 20'000);
    EXPECT_NEAR(estimator.BytesPerSecond(), 100.0 * MiB, 0.01 * MiB);
    estimator.Resume(80'000);
    for (ms = 80'000; ms < 82'000; ms += 250) {
        bytes += 100 * MiB / 4;
        estimator.Sample(ms + 250, bytes, 0);
    }
    EXPECT_EQ(estimator.RunningMs(82'000), 22'000);
    EXPECT_NEAR(estimator.BytesPerSecond(), 100.0 * MiB, 0.01 * MiB);
    EXPECT_NEAR(estimator.AverageBytesPerSecond(82'000), double(bytes) * 1000 / 22'000, 1);
    // The rate of the last minute of running, mostly 100 MiB/s: 1 GiB more
    // takes a little over ten seconds, not the pause's share.
    const qint64 left = estimator.MsLeft(bytes + GiB, 0);
    EXPECT_GT(left, 10'000);
    EXPECT_LT(left, 16'000);
}

TEST(TimeLeft, BytesThatCameDuringAPauseCountAfterIt)
{
    TimeLeftEstimator estimator;
    estimator.Start(0);
    estimator.Sample(1'000, 50 * MiB, 1);
    estimator.Pause(1'000);
    estimator.Sample(5'000, 60 * MiB, 1); // a block in flight when paused
    estimator.Resume(9'000);
    estimator.Sample(10'000, 110 * MiB, 2);
    EXPECT_EQ(estimator.RunningMs(10'000), 2'000);
    EXPECT_NEAR(estimator.BytesPerSecond(), 55.0 * MiB, 0.01 * MiB);
}

} // namespace
