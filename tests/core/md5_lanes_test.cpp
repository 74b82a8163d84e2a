// The lanes' MD5 engines, eight and sixteen lanes, against the golden digests
// and the scalar engine, on every path this processor runs: the portable one,
// the generic one (the lanes' steps on arrays of words, which carries the
// schedule of every lane count on any processor), the AVX2 ones, the AVX-512
// ones, each as the engine uses it (the scalar engine for a lone lane) and
// forced on for any count of lanes, one included. A path the processor cannot
// run is skipped and says why.
#include "Md5.h"
#include "Md5Lanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

struct PathCase {
    const char *name;
    int lanes;           // 8 or 16: which engine
    const char *path;    // as Md5LanesUsablePaths names it
    bool vectorsAlways;  // the vector function even for one lane
    const char *needs;   // what the processor must have, for the message of a skip
};

const PathCase PathCases[] = {
    {"portable", 8, "portable", false, ""},
    {"generic", 8, "generic", false, ""},
    {"generic_any_count", 8, "generic", true, ""},
    {"avx2", 8, "avx2", false, "AVX2"},
    {"avx2_any_count", 8, "avx2", true, "AVX2"},
    {"avx512vl", 8, "avx512vl", false, "AVX-512F and AVX-512VL"},
    {"avx512vl_any_count", 8, "avx512vl", true, "AVX-512F and AVX-512VL"},
    {"sixteen_portable", 16, "portable", false, ""},
    {"sixteen_generic", 16, "generic", false, ""},
    {"sixteen_generic_any_count", 16, "generic", true, ""},
    {"sixteen_avx2_pair", 16, "avx2_pair", false, "AVX2"},
    {"sixteen_avx2_pair_any_count", 16, "avx2_pair", true, "AVX2"},
    {"sixteen_avx512", 16, "avx512", false, "AVX-512F"},
    {"sixteen_avx512_any_count", 16, "avx512", true, "AVX-512F"},
};

void PrintTo(const PathCase &c, std::ostream *out) { *out << c.name; }

std::string Scalar(const unsigned char *data, size_t length)
{
    Md5Context context;
    Md5Start(context);
    Md5Feed(context, data, static_cast<uint32_t>(length));
    unsigned char digest[16];
    Md5Finish(digest, context);
    return DigestToHex(digest);
}

template <class Engine>
std::string Finish(Engine &engine, int lane)
{
    unsigned char digest[Md5Lanes::DigestBytes];
    engine.Finish(lane, digest);
    return DigestToHex(digest);
}

std::vector<unsigned char> RandomBytes(std::mt19937 &random, size_t n)
{
    std::vector<unsigned char> bytes(n);
    for (auto &b : bytes)
        b = static_cast<unsigned char>(random());
    return bytes;
}

std::string Upper(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// One stream per lane, cut into pieces: each piece is fed as soon as its lane
// is hungry, with Compress in between, until every piece is in; then every
// lane is finished. Returns the digests by lane ("" for a lane not used).
template <class Engine>
std::vector<std::string> DigestPieces(Engine &engine, const std::vector<std::string> &inputs,
                                      const std::vector<std::vector<size_t>> &pieces)
{
    const int lanes = static_cast<int>(inputs.size());
    std::vector<size_t> at(lanes, 0), next(lanes, 0);
    for (int i = 0; i < lanes; ++i)
        engine.Start(i);
    for (bool feeding = true; feeding;) {
        feeding = false;
        for (int i = 0; i < lanes; ++i) {
            if (next[i] == pieces[i].size())
                continue;
            feeding = true;
            if (engine.Hungry(i)) {
                const size_t piece = std::min(pieces[i][next[i]++], inputs[i].size() - at[i]);
                engine.Feed(i, inputs[i].data() + at[i], piece);
                at[i] += piece;
            }
        }
        engine.Compress();
    }
    std::vector<std::string> digests(lanes);
    for (int i = 0; i < lanes; ++i) {
        EXPECT_EQ(at[i], inputs[i].size()) << "lane " << i << " was not fed all of its input";
        digests[i] = Finish(engine, i);
    }
    return digests;
}

template <int N>
bool FindPath(const PathCase &c, Md5LanesPathOf<N> &path)
{
    Md5LanesPathOf<N> paths[Md5LanesMostPaths];
    const int count = Md5LanesUsablePaths(paths);
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(paths[i].Name, c.path) == 0) {
            path = paths[i];
            if (c.vectorsAlways)
                path.FewestLanes = 1;
            return true;
        }
    }
    return false;
}

// Each test body is a template over the lane count, run by the fixture with
// the engine of its case.
class Md5LanesOnPath : public testing::TestWithParam<PathCase> {
protected:
    void SetUp() override
    {
        const bool found = GetParam().lanes == 8 ? FindPath(GetParam(), path8) : FindPath(GetParam(), path16);
        if (!found)
            GTEST_SKIP() << "this processor cannot run the " << GetParam().path << " path of "
                         << GetParam().lanes << " lanes: it lacks " << GetParam().needs;
    }
    template <template <int> class Body>
    void Run()
    {
        if (GetParam().lanes == 8)
            Body<8>::Run(path8);
        else
            Body<16>::Run(path16);
    }
    Md5LanesPathOf<8> path8{};
    Md5LanesPathOf<16> path16{};
};

// RFC 1321 appendix A.5 in seven lanes, and in the eighth 1025 bytes whose
// byte i is (31 i + 7) mod 256 (its digest computed with md5sum); lanes 8 to
// 15 of the sixteen-lane engine take the same eight again: the golden
// digests whatever the cut.
template <int N>
struct GoldenTable {
    static void Run(const Md5LanesPathOf<N> &path)
    {
        std::string border(1025, '\0');
        for (size_t i = 0; i < border.size(); ++i)
            border[i] = static_cast<char>((i * 31 + 7) & 0xFF);
        const std::vector<std::string> eight = {
            "", "a", "abc", "message digest", "abcdefghijklmnopqrstuvwxyz",
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
            "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
            border};
        const std::vector<std::string> goldenEight = {
            "d41d8cd98f00b204e9800998ecf8427e", "0cc175b9c0f1b6a831c399e269772661",
            "900150983cd24fb0d6963f7d28e17f72", "f96b697d7cb7938d525a2f31aaf161d0",
            "c3fcd3d76192e4007dfb496cca67e13b", "d174ab98d277d9f5a5611c2c9f419d9f",
            "57edf4a22be3c955ac49da2e2107b67a", "31d56d8e673d2856b7a4eee144ee8275"};
        std::vector<std::string> inputs, golden;
        for (int i = 0; i < N; ++i) {
            inputs.push_back(eight[i % 8]);
            golden.push_back(Upper(goldenEight[i % 8]));
        }

        Md5LanesOf<N> engine(path);
        // Cut in two at every point (each lane at the same point, or whole
        // when shorter), then in pieces of 1, 63, 64 and 65 bytes.
        for (size_t cut = 0; cut <= border.size(); ++cut)
            ASSERT_EQ(DigestPieces(engine, inputs, std::vector<std::vector<size_t>>(N, {cut, SIZE_MAX})), golden)
                << "cut at " << cut;
        for (size_t piece : {1, 63, 64, 65}) {
            std::vector<std::vector<size_t>> pieces;
            for (const std::string &input : inputs)
                pieces.emplace_back(input.size() / piece + 1, piece);
            EXPECT_EQ(DigestPieces(engine, inputs, pieces), golden) << piece << "-byte pieces";
        }
        // Each vector alone, in every lane.
        for (int lane = 0; lane < N; ++lane) {
            for (size_t v = 0; v < eight.size(); ++v) {
                engine.Start(lane);
                engine.Feed(lane, eight[v].data(), eight[v].size());
                engine.Compress();
                EXPECT_EQ(Finish(engine, lane), golden[v]) << "vector " << v << " alone in lane " << lane;
            }
        }
    }
};

TEST_P(Md5LanesOnPath, GoldenTableWhateverTheFeeding) { Run<GoldenTable>(); }

// Every mask of lanes, each lane on a length around the borders of blocks
// and of the padding, from its own place.
template <int N>
struct EveryMask {
    static void Run(const Md5LanesPathOf<N> &path)
    {
        std::mt19937 random(7);
        const std::vector<unsigned char> data = RandomBytes(random, 20000);
        const size_t lengths[] = {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129, 1023, 1024, 1025, 4096, 10000};
        // Sixteen lanes have 65,535 masks: streams of at most two blocks
        // keep that quick (the other tests take the longer ones).
        const size_t kinds = N == 8 ? std::size(lengths) : 8;
        // Each stream one of these lengths from one of seven places, whose
        // scalar digests are computed once.
        constexpr size_t Places = 7, Step = 1423;
        std::vector<std::array<unsigned char, 16>> expected(kinds * Places);
        for (size_t k = 0; k < kinds; ++k) {
            for (size_t o = 0; o < Places; ++o) {
                Md5Context context;
                Md5Start(context);
                Md5Feed(context, data.data() + o * Step, static_cast<uint32_t>(lengths[k]));
                Md5Finish(expected[k * Places + o].data(), context);
            }
        }
        for (unsigned mask = 1; mask < (1u << N); ++mask) {
            Md5LanesOf<N> engine(path);
            size_t stream[N] = {};
            for (int i = 0; i < N; ++i) {
                if (!(mask & (1u << i)))
                    continue;
                stream[i] = (random() % kinds) * Places + random() % Places;
                engine.Start(i);
                engine.Feed(i, data.data() + stream[i] % Places * Step, lengths[stream[i] / Places]);
            }
            while (engine.Compress() != mask) {
            }
            for (int i = 0; i < N; ++i) {
                if (!(mask & (1u << i)))
                    continue;
                unsigned char ours[16];
                engine.Finish(i, ours);
                const unsigned char *scalar = expected[stream[i]].data();
                ASSERT_EQ(std::memcmp(ours, scalar, 16), 0)
                    << DigestToHex(ours) << " against the scalar " << DigestToHex(scalar) << ": lanes " << mask
                    << ", lane " << i << ", " << lengths[stream[i] / Places] << " bytes";
            }
        }
    }
};

TEST_P(Md5LanesOnPath, EveryMaskOfLanesAgreesWithTheScalarEngine) { Run<EveryMask>(); }

// A run of many streams as a scheduler hands them over: random lengths from
// random places, fed in random pieces, each lane finished and refilled with
// the next stream the moment its stream ends, so that streams end at
// different blocks in the same batch. Sometimes a hungry lane is left waiting
// for a while (its reader is slow), sometimes a stream is finished without a
// last Compress, sometimes one is dropped half-way by starting the next.
template <int N>
struct Refills {
    static void Run(const Md5LanesPathOf<N> &path)
    {
        std::mt19937 random(3);
        const std::vector<unsigned char> data = RandomBytes(random, 400000);
        struct Stream {
            size_t offset, length, at;
        };
        std::deque<Stream> queue;
        for (int n = 0; n < 50 * N; ++n) {
            const int kind = random() % 10;
            const size_t length = kind < 5 ? random() % 200 : kind < 9 ? random() % 5000 : random() % 300000;
            queue.push_back({random() % (data.size() - length + 1), length, 0});
        }
        Md5LanesOf<N> engine(path);
        Stream held[N];
        bool holding[N] = {};
        int finished = 0, dropped = 0;
        while (!queue.empty() || std::count(holding, holding + N, true) != 0) {
            const int first = random() % N; // lanes taken in turn from a random one
            for (int k = 0; k < N; ++k) {
                const int lane = (first + k) % N;
                if (holding[lane] && !engine.Hungry(lane))
                    continue;
                if (random() % 4 == 0)
                    continue; // its bytes are not here yet
                Stream &s = held[lane];
                if (holding[lane] && s.at == s.length) {
                    ASSERT_EQ(Finish(engine, lane), Scalar(data.data() + s.offset, s.length))
                        << s.length << " bytes from " << s.offset << " in lane " << lane;
                    ++finished;
                    holding[lane] = false;
                }
                if (holding[lane] && s.at > 0 && random() % 200 == 0) {
                    holding[lane] = false; // dropped: the next stream starts over it
                    ++dropped;
                }
                if (!holding[lane]) {
                    if (queue.empty())
                        continue;
                    s = queue.front();
                    queue.pop_front();
                    engine.Start(lane);
                    holding[lane] = true;
                }
                const size_t piece =
                    std::min<size_t>(s.length - s.at, random() % 3 == 0 ? random() % 70 : random() % 70000);
                engine.Feed(lane, data.data() + s.offset + s.at, piece);
                s.at += piece;
            }
            const unsigned hungry = engine.Compress();
            ASSERT_EQ(hungry, engine.HungryLanes());
            if (std::count(holding, holding + N, true) != 0) {
                ASSERT_NE(hungry, 0u) << "Compress returned with no lane waiting for bytes";
            }
        }
        EXPECT_GT(finished, 45 * N);
        EXPECT_GT(dropped, 0);
        for (int lane = 0; lane < N; ++lane)
            EXPECT_FALSE(engine.Busy(lane));
    }
};

TEST_P(Md5LanesOnPath, StreamsOfDifferentLengthsWithLanesRefilledAsTheyEnd) { Run<Refills>(); }

INSTANTIATE_TEST_SUITE_P(Paths, Md5LanesOnPath, testing::ValuesIn(PathCases),
                         [](const testing::TestParamInfo<PathCase> &info) { return std::string(info.param.name); });

// One lane's stream past 2^32 bits (512 MiB and 100 bytes), beside short
// streams in the others: its bit count must carry into the high word. The
// count is kept and padded the same way on every path, so the fastest one
// is enough.
TEST(Md5Lanes, StreamPast512MiBBesideShortOnes)
{
    std::mt19937 random(9);
    const std::vector<unsigned char> data = RandomBytes(random, size_t(4) << 20);
    constexpr int Rounds = 128; // 128 times 4 MiB
    const std::string expected = [&] {
        Md5Context context;
        Md5Start(context);
        for (int r = 0; r < Rounds; ++r)
            Md5Feed(context, data.data(), static_cast<uint32_t>(data.size()));
        Md5Feed(context, data.data(), 100);
        unsigned char digest[16];
        Md5Finish(digest, context);
        return DigestToHex(digest);
    }();
    Md5Lanes engine;
    constexpr int Long = 5;
    engine.Start(Long);
    for (int r = 0; r <= Rounds; ++r) {
        engine.Feed(Long, data.data(), r < Rounds ? data.size() : 100);
        for (int lane = 0; lane < 8; ++lane) {
            if (lane == Long)
                continue;
            if (engine.Busy(lane)) {
                ASSERT_EQ(Finish(engine, lane), Scalar(data.data() + 64 * (r - 1), 1000 + r - 1)) << "round " << r;
            }
            engine.Start(lane);
            engine.Feed(lane, data.data() + 64 * r, 1000 + r);
        }
        while (!engine.Hungry(Long))
            engine.Compress();
    }
    EXPECT_EQ(Finish(engine, Long), expected);
}

// The fastest usable path is the default, never the generic one (there to be
// tested, not to be fast); the portable and generic paths are always there.
// Sixteen lanes are favoured exactly where they fit in one register.
TEST(Md5Lanes, RunsTheFastestUsablePath)
{
    Md5LanesPathOf<8> paths[Md5LanesMostPaths];
    const int count = Md5LanesUsablePaths(paths);
    ASSERT_GE(count, 2);
    EXPECT_STREQ(paths[0].Name, "portable");
    EXPECT_STREQ(paths[1].Name, "generic");
    EXPECT_STREQ(Md5Lanes().PathName(), count == 2 ? "portable" : paths[count - 1].Name);

    Md5LanesPathOf<16> paths16[Md5LanesMostPaths];
    const int count16 = Md5LanesUsablePaths(paths16);
    ASSERT_GE(count16, 2);
    EXPECT_STREQ(paths16[0].Name, "portable");
    EXPECT_STREQ(paths16[1].Name, "generic");
    EXPECT_STREQ(Md5Lanes16().PathName(), count16 == 2 ? "portable" : paths16[count16 - 1].Name);
    EXPECT_EQ(Md5LanesBestCount() == 16, std::strcmp(paths16[count16 - 1].Name, "avx512") == 0);
}

// Misuse that would give a wrong digest stops the program with a message.
TEST(Md5LanesDeathTest, MisuseIsStopped)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const unsigned char bytes[200] = {};
    EXPECT_DEATH(
        {
            Md5Lanes engine;
            engine.Feed(0, bytes, 10);
        },
        "check failed") << "feeding a lane not started";
    EXPECT_DEATH(
        {
            Md5Lanes engine;
            engine.Start(1);
            engine.Feed(1, bytes, 200);
            engine.Feed(1, bytes, 10);
        },
        "check failed") << "feeding a lane that still holds bytes";
    EXPECT_DEATH(
        {
            Md5Lanes engine;
            unsigned char digest[16];
            engine.Finish(2, digest);
        },
        "check failed") << "finishing a lane not started";
    EXPECT_DEATH(Md5Lanes().Start(8), "check failed") << "a lane past the last";
    EXPECT_DEATH(Md5Lanes16().Start(16), "check failed") << "a lane past the last of sixteen";
    EXPECT_DEATH(Md5Lanes().Start(-1), "check failed") << "a lane before the first";
}

} // namespace
