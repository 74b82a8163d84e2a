/*
 * Checks an MD5 implementation against published and precomputed digests, and against itself when
 * the same bytes arrive in different pieces. Digest runs one start, feed and finish cycle and
 * returns hexadecimal text; CheckEveryFeeding calls it over and over for one input, and both
 * parameterised suites pass their table rows through it. The remaining tests cover random splits
 * of a long input, the state of the context after an empty feed, after finishing and at a carry of
 * the bit count, and the hexadecimal format. A context must be started before it is fed.
 */
#include "Md5.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Feeds the bytes in pieces of the given lengths (the rest in one last piece)
// and returns the digest in hexadecimal.
std::string Digest(const unsigned char *data, size_t length, const std::vector<size_t> &pieces = {})
{
    Md5Context context;
    Md5Start(context);
    size_t at = 0;
    for (size_t piece : pieces) {
        // Clipping to what is left keeps at within length, so the subtraction cannot wrap and
        // callers may pass pieces that add up to too much: {3, 61, 7} over 1 byte feeds 1, 0 and
        // 0.
        piece = std::min(piece, length - at);
        Md5Feed(context, data + at, static_cast<uint32_t>(piece));
        at += piece;
    }
    // Runs even when nothing is left, so an empty input still gets a feed, of length zero.
    Md5Feed(context, data + at, static_cast<uint32_t>(length - at));
    unsigned char digest[16];
    Md5Finish(digest, context);
    return DigestToHex(digest);
}

// The tables hold lower-case digests while DigestToHex writes upper case, so expected values pass
// through here before the comparison.
std::string Upper(std::string s)
{
    // toupper is undefined for negative values other than EOF, which a signed char could yield;
    // hence the cast to unsigned char.
    for (char &c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

struct Vector {
    std::string input;
    const char *digest;
};

// Every way of feeding the input must give the same digest: whole, at 64-byte
// borders, byte by byte, cut in two at every point, and from addresses that
// are not word-aligned.
void CheckEveryFeeding(const std::string &input, const std::string &expected)
{
    const auto *data = reinterpret_cast<const unsigned char *>(input.data());
    const size_t n = input.size();
    EXPECT_EQ(Digest(data, n), expected) << "whole";
    // One piece more than the whole blocks, to cover a remainder: 65 bytes go in as 64 and 1,
    // while 128 go in as 64, 64 and an empty piece.
    EXPECT_EQ(Digest(data, n, std::vector<size_t>(n / 64 + 1, 64)), expected) << "64-byte pieces";
    EXPECT_EQ(Digest(data, n, std::vector<size_t>(n, 1)), expected) << "byte by byte";
    // Cuts at 0 and at n are included, so one side of the split is empty there. The assertion
    // leaves the function at the first bad cut instead of reporting up to n + 1 of them.
    for (size_t cut = 0; cut <= n; ++cut)
        ASSERT_EQ(Digest(data, n, {cut}), expected) << "cut at " << cut;
    // Room for n bytes at the largest offset, 15; it also keeps the pointer non-null for an empty
    // input.
    std::vector<unsigned char> shifted(n + 16);
    for (size_t offset = 1; offset < 16; ++offset) {
        std::memcpy(shifted.data() + offset, data, n);
        EXPECT_EQ(Digest(shifted.data() + offset, n), expected) << "offset " << offset;
        // 3 + 61 completes the first block across two feeds, then 7 bytes start the next, so the
        // rest arrives with a partly filled buffer and from yet another alignment.
        EXPECT_EQ(Digest(shifted.data() + offset, n, {3, 61, 7}), expected) << "offset " << offset;
    }
}

class Md5Rfc1321Suite : public testing::TestWithParam<Vector> {};

TEST_P(Md5Rfc1321Suite, SameDigestWhateverTheFeeding)
{
    CheckEveryFeeding(GetParam().input, Upper(GetParam().digest));
}

INSTANTIATE_TEST_SUITE_P(
    AppendixA5, Md5Rfc1321Suite,
    testing::Values(
        Vector{"", "d41d8cd98f00b204e9800998ecf8427e"},
        Vector{"a", "0cc175b9c0f1b6a831c399e269772661"},
        Vector{"abc", "900150983cd24fb0d6963f7d28e17f72"},
        Vector{"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        Vector{"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        Vector{"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
               "d174ab98d277d9f5a5611c2c9f419d9f"},
        Vector{"1234567890123456789012345678901234567890123456789012345678901234567890"
               "1234567890",
               "57edf4a22be3c955ac49da2e2107b67a"}));

// Lengths at the borders of a block and of the padding: 55 bytes end in one
// block, 56 to 63 push the length into a second one, 64 is followed by a block
// of padding alone. Byte i of the input is (31 i + 7) mod 256; the digests
// were computed with md5sum.
struct Border {
    size_t length;
    const char *digest;
};

class Md5Borders : public testing::TestWithParam<Border> {};

TEST_P(Md5Borders, SameDigestWhateverTheFeeding)
{
    std::string input(GetParam().length, '\0');
    // As 31 is odd, 256 consecutive bytes all differ, so neighbouring blocks are unlike each
    // other. For i = 9 the sum 286 is masked to 30.
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<char>((i * 31 + 7) & 0xFF);
    CheckEveryFeeding(input, Upper(GetParam().digest));
}

// 119 and 120 repeat the 55 and 56 border one block later (64 + 55 = 119). The lambda names each
// case by its length, so a length may appear once: test names must be unique.
INSTANTIATE_TEST_SUITE_P(
    Lengths, Md5Borders,
    testing::Values(Border{0, "d41d8cd98f00b204e9800998ecf8427e"},
                    Border{1, "89e74e640b8c46257a29de0616794d5d"},
                    Border{55, "c9e512626618c9980ef21a96597af94c"},
                    Border{56, "ecde7caa08e9f5657c863df107cac60a"},
                    Border{57, "b17b1a018dd6a4d1edda8aca15f17846"},
                    Border{63, "2f0301069e1c40af7f6c8f843b1b13f2"},
                    Border{64, "b6bf87c24b1bc334e2541387a92b981b"},
                    Border{65, "f168246f08b6134d66bd2a10343fa9f1"},
                    Border{119, "d5dc3d8264de3aa24dee105910ee27fe"},
                    Border{120, "bcc139b3848923904860d1eefd6e5923"},
                    Border{127, "27670172396247fa5f68637f13f8933d"},
                    Border{128, "3e85b70ffc8df5c735ecf2a8f14f1bee"},
                    Border{129, "e45ecac9930fe93de302f98ba673ba36"},
                    Border{1023, "aa217140da10ed9796690dd1ed22a21a"},
                    Border{1024, "63b2177a7af739b5cc52ab1d1c714702"},
                    Border{1025, "31d56d8e673d2856b7a4eee144ee8275"}),
    [](const testing::TestParamInfo<Border> &info) { return std::to_string(info.param.length); });

TEST(Md5, RandomSplitsOfALongInputAgree)
{
    // A fixed seed gives the same data and splits in every run, so a failing round can be
    // repeated.
    std::mt19937 random(5);
    std::vector<unsigned char> data(200000);
    for (auto &b : data)
        b = static_cast<unsigned char>(random());
    const std::string whole = Digest(data.data(), data.size());
    for (int round = 0; round < 20; ++round) {
        std::vector<size_t> pieces;
        for (size_t at = 0; at < data.size();) {
            // About half the pieces are 0 to 69 bytes, around the size of a block, and the others
            // run up to 19999, spanning many blocks in one feed.
            const size_t piece = random() % 2 ? random() % 70 : random() % 20000;
            pieces.push_back(piece);
            // The last piece may overshoot the data; Digest clips it.
            at += piece;
        }
        ASSERT_EQ(Digest(data.data(), data.size(), pieces), whole) << "round " << round;
    }
}

TEST(Md5, ZeroLengthFeedChangesNothing)
{
    const unsigned char bytes[100] = {1, 2, 3};
    // Buffer states before the empty feed: nothing fed, a partial block, exactly one block, and
    // one block plus 35 bytes.
    for (size_t before : {size_t(0), size_t(5), size_t(64), size_t(99)}) {
        Md5Context context;
        // Gives every byte a known non-zero value first, so the comparison below is well defined
        // even for bytes that Md5Start leaves alone.
        std::memset(&context, 0xA5, sizeof context);
        Md5Start(context);
        Md5Feed(context, bytes, static_cast<uint32_t>(before));
        Md5Context copy;
        // Copied as raw bytes because the check is a memcmp: plain assignment need not preserve
        // padding.
        std::memcpy(&copy, &context, sizeof context);
        Md5Feed(context, bytes, 0);
        Md5Feed(context, nullptr, 0);
        EXPECT_EQ(std::memcmp(&copy, &context, sizeof context), 0) << "after " << before << " bytes";
    }
}

TEST(Md5, FinishWipesTheWholeContext)
{
    Md5Context context;
    Md5Start(context);
    // 35 bytes, less than a block, so input is still waiting in the context when Md5Finish is
    // called.
    const std::string text = "a few bytes that stay in the buffer";
    Md5Feed(context, text.data(), static_cast<uint32_t>(text.size()));
    unsigned char digest[16];
    Md5Finish(digest, context);
    const Md5Context zero{};
    EXPECT_EQ(std::memcmp(&context, &zero, sizeof context), 0);
}

TEST(Md5, BitCountCarriesIntoTheHighWord)
{
    Md5Context context;
    // The 63 bytes the count is about to claim were never fed; zeroing the context first gives
    // them a defined value when the block completes.
    std::memset(&context, 0, sizeof context);
    Md5Start(context);
    // One byte short of 2^29 bytes, as if that much had been fed: the low
    // word holds 2^32 - 8 bits and 63 bytes wait in the buffer.
    context.Count[0] = 0xFFFFFFF8u;
    const unsigned char byte = 0;
    Md5Feed(context, &byte, 1);
    // One byte adds 8 bits: 0xFFFFFFF8 + 8 = 2^32, which leaves 0 in the low word and carries 1
    // into the high one.
    EXPECT_EQ(context.Count[0], 0u);
    EXPECT_EQ(context.Count[1], 1u);
}

TEST(Md5, DigestToHexIsUpperCaseByteZeroFirstHighDigitFirst)
{
    // 0x0F and 0x01 would expose a dropped leading zero, and 0x0F beside 0xF0 a swap of the two
    // digits.
    const unsigned char edges[16] = {0x00, 0x0F, 0xF0, 0xFF, 0x01, 0x10, 0xAB, 0xCD,
                                     0xEF, 0x98, 0x76, 0x54, 0x32, 0x10, 0x9A, 0xBC};
    EXPECT_EQ(DigestToHex(edges), "000FF0FF0110ABCDEF98765432109ABC");
    // The digest of the empty input as bytes; its text must match the first row of both tables
    // apart from case.
    const unsigned char empty[16] = {0xD4, 0x1D, 0x8C, 0xD9, 0x8F, 0x00, 0xB2, 0x04,
                                     0xE9, 0x80, 0x09, 0x98, 0xEC, 0xF8, 0x42, 0x7E};
    EXPECT_EQ(DigestToHex(empty), "D41D8CD98F00B204E9800998ECF8427E");
}

} // namespace
