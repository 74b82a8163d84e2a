/*
 * Checks the CRC-32 functions against fixed known values and against Crc32FeedReference. The plain
 * tests go through Crc32Start, Crc32Feed and Crc32Finish. The parameterised ones take one entry of
 * Crc32UsablePaths each, and the two random tests among them compare raw registers, before
 * Crc32Finish, so a path must also carry on from whatever register it is given. Random input comes
 * from generators with fixed seeds, so a failure repeats on the next run.
 */
#include "Crc32.h"
#include "Crc32Paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Digests one buffer in a single feed; tests that split their input keep the register themselves
// and finish it once at the end.
uint32_t Whole(const void *data, size_t length)
{
    return Crc32Finish(Crc32Feed(Crc32Start(), data, length));
}

// The array holds ten bytes with its terminator, so callers pass the length 9 and not sizeof.
const char Check[] = "123456789";
constexpr uint32_t CheckValue = 0xCBF43926u;

TEST(Crc32, EmptyInputIsZero)
{
    EXPECT_EQ(Whole(nullptr, 0), 0u);
    // Feeding nothing must hand back the register as it was, even an arbitrary one, and must not
    // read the null pointer.
    EXPECT_EQ(Crc32Feed(0x12345678u, nullptr, 0), 0x12345678u);
}

TEST(Crc32, TableHoldsTheStandardEntries)
{
    EXPECT_EQ(Crc32Table[0], 0x00000000u);
    EXPECT_EQ(Crc32Table[1], 0x77073096u);
    EXPECT_EQ(Crc32Table[2], 0xEE0E612Cu);
    EXPECT_EQ(Crc32Table[255], 0x2D02EF8Du);
}

TEST(Crc32, CheckValueWholeSplitBytewiseAndUnaligned)
{
    EXPECT_EQ(Whole(Check, 9), CheckValue);
    EXPECT_EQ(Crc32Finish(Crc32FeedReference(Crc32Start(), Check, 9)), CheckValue);

    // The cuts 0 and 9 are included on purpose: they make the first or the second feed empty.
    for (size_t cut = 0; cut <= 9; ++cut) {
        uint32_t reg = Crc32Feed(Crc32Start(), Check, cut);
        reg = Crc32Feed(reg, Check + cut, 9 - cut);
        EXPECT_EQ(Crc32Finish(reg), CheckValue) << "cut at " << cut;
    }

    uint32_t reg = Crc32Start();
    for (char c : std::string(Check))
        reg = Crc32Feed(reg, &c, 1);
    EXPECT_EQ(Crc32Finish(reg), CheckValue);

    // With the buffer aligned to 64, the offset is the misalignment itself. The last copy ends at
    // 63 + 9 = 72, within the 80 bytes.
    alignas(64) char shifted[80];
    for (size_t offset = 0; offset < 64; ++offset) {
        std::memcpy(shifted + offset, Check, 9);
        EXPECT_EQ(Whole(shifted + offset, 9), CheckValue) << "offset " << offset;
    }
}

// Known values of longer inputs, as gzip records them in its trailer:
// one MiB of zero bytes, and 'a' repeated 1000 times.
TEST(Crc32, LongerKnownValues)
{
    const std::vector<unsigned char> zeros(1 << 20, 0);
    EXPECT_EQ(Whole(zeros.data(), zeros.size()), 0xA738EA1Cu);
    const std::string as(1000, 'a');
    EXPECT_EQ(Whole(as.data(), as.size()), 0x9A38DA03u);
}

// Every path this processor can run, against the reference.
class Crc32PathTest : public testing::TestWithParam<int> {
protected:
    // Picks the path for the parameter. A skip here keeps the test body from running, so the empty
    // path is not called on a processor with fewer paths.
    void SetUp() override
    {
        Crc32Path paths[8];
        const int count = Crc32UsablePaths(paths);
        if (GetParam() >= count)
            GTEST_SKIP() << "path " << GetParam() << " not supported here";
        path = paths[GetParam()];
    }
    Crc32Path path{};
};

std::vector<unsigned char> RandomBytes(std::mt19937 &random, size_t n)
{
    std::vector<unsigned char> bytes(n);
    for (auto &b : bytes)
        b = static_cast<unsigned char>(random());
    return bytes;
}

TEST_P(Crc32PathTest, EveryLengthUpTo1100FromEveryOffsetModulo32)
{
    std::mt19937 random(1);
    // The furthest read ends at offset 31 + length 1100 = 1131, inside these 1132 bytes.
    const std::vector<unsigned char> data = RandomBytes(random, 1100 + 32);
    for (size_t offset = 0; offset < 32; ++offset) {
        for (size_t length = 0; length <= 1100; ++length) {
            // A random start value shows that the path takes in the register it is given and does
            // not begin afresh.
            const uint32_t start = random();
            ASSERT_EQ(path.Feed(start, data.data() + offset, length),
                      Crc32FeedReference(start, data.data() + offset, length))
                << path.Name << " offset " << offset << " length " << length;
        }
    }
}

TEST_P(Crc32PathTest, RandomLengthsAndSplitsGiveTheReferenceAfterEveryFeed)
{
    std::mt19937 random(2);
    const std::vector<unsigned char> data = RandomBytes(random, 300 * 1024);
    for (int round = 0; round < 200; ++round) {
        // Mostly up to a few KiB, sometimes well past 64 KiB.
        const size_t total = (round % 10 == 0) ? 65536 + random() % (200 * 1024) : random() % 5000;
        // The largest total is 65536 + 204799 = 270335, below the 307200 bytes of data, so the
        // unsigned subtraction cannot wrap.
        size_t at = random() % (data.size() - total + 1);
        const size_t end = at + total;
        uint32_t mine = random();
        uint32_t reference = mine;
        while (at < end) {
            // About a third of the pieces have 0 to 16 bytes. A piece of 0 leaves the position
            // alone and checks an empty feed in mid-stream; the next turn draws again.
            const size_t piece = std::min<size_t>(end - at, random() % 3 == 0 ? random() % 17 : random() % 3000);
            mine = path.Feed(mine, data.data() + at, piece);
            reference = Crc32FeedReference(reference, data.data() + at, piece);
            ASSERT_EQ(mine, reference) << path.Name << " round " << round << " at " << at << " piece " << piece;
            at += piece;
        }
    }
}

TEST_P(Crc32PathTest, CheckValue)
{
    EXPECT_EQ(Crc32Finish(path.Feed(Crc32Start(), Check, 9)), CheckValue) << path.Name;
}

std::string PathName(const testing::TestParamInfo<int> &info)
{
    // Test names are made for the whole range before SetUp can skip anything, so an index past the
    // usable paths still needs a name from this list.
    static const char *const Names[] = {"reference", "slicing16", "fast1", "fast2", "fast3", "fast4"};
    Crc32Path paths[8];
    const int count = Crc32UsablePaths(paths);
    return info.param < count ? paths[info.param].Name : Names[info.param];
}

// The end of Range is exclusive: the parameters are 0 to 4.
INSTANTIATE_TEST_SUITE_P(Paths, Crc32PathTest, testing::Range(0, 5), PathName);

TEST(Crc32, FeedRunsTheFastestUsablePath)
{
    Crc32Path paths[8];
    const int count = Crc32UsablePaths(paths);
    // The parameterised tests above cover paths 0 to 4; a sixth path needs a
    // wider range there.
    ASSERT_LE(count, 5);
    std::mt19937 random(3);
    const std::vector<unsigned char> data = RandomBytes(random, 100000);
    EXPECT_EQ(Crc32Feed(7, data.data(), data.size()), paths[count - 1].Feed(7, data.data(), data.size()));
    EXPECT_EQ(Crc32Feed(7, data.data(), data.size()), Crc32FeedReference(7, data.data(), data.size()));
}

} // namespace
