// The SHA-256 engine: the NIST example messages, fed whole and in pieces, and
// one engine object reused for several digests.
#include "Sha256.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Feeds the bytes in pieces of the given lengths (the rest in one last piece).
std::string Digest(Sha256 &engine, const std::string &input, const std::vector<size_t> &pieces = {})
{
    engine.Start();
    size_t at = 0;
    for (size_t piece : pieces) {
        // Clamping keeps at within the input, so the subtraction cannot wrap; a 1000-byte piece of
        // "abc" becomes 3 bytes, and further pieces become 0.
        piece = std::min(piece, input.size() - at);
        engine.Feed(input.data() + at, piece);
        at += piece;
    }
    // This feeds zero bytes when the pieces already covered the input, and also for the empty
    // message.
    engine.Feed(input.data() + at, input.size() - at);
    unsigned char digest[Sha256::DigestBytes];
    engine.Finish(digest);
    return Sha256ToHex(digest);
}

struct Vector {
    std::string input;
    const char *digest;
};

class Sha256Nist : public testing::TestWithParam<Vector> {};

TEST_P(Sha256Nist, SameDigestWholeAndInPieces)
{
    const std::string &input = GetParam().input;
    Sha256 engine;
    EXPECT_EQ(Digest(engine, input), GetParam().digest) << "whole";
    // The added one covers the remainder: 112 bytes give one piece, clamped to 112, while
    // 1,000,000 bytes give 1001 pieces, the last of them empty.
    EXPECT_EQ(Digest(engine, input, std::vector<size_t>(input.size() / 1000 + 1, 1000)), GetParam().digest)
        << "1000-byte pieces";
    if (input.size() < 1000) {
        EXPECT_EQ(Digest(engine, input, std::vector<size_t>(input.size(), 1)), GetParam().digest)
            << "byte by byte";
    }
}

// With 9 bytes of padding and length, the 56-byte message needs 65 bytes and so spills into a
// second 64-byte block.
INSTANTIATE_TEST_SUITE_P(
    ExampleMessages, Sha256Nist,
    testing::Values(
        Vector{"", "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"},
        Vector{"abc", "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
        Vector{"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
               "248D6A61D20638B8E5C026930C3E6039A33CE45964FF2167F6ECEDD419DB06C1"},
        Vector{"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnop"
               "jklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
               "CF5B16A778AF8380036CE59E7B0492370B249B11E8F07A51AFAC45037AFEE9D1"},
        Vector{std::string(1000000, 'a'),
               "CDC76E5C9914FB9281A1C7E284D73E67F1809A48A497200E046D39CCC7112CD0"}));

TEST(Sha256, RandomSplitsAgreeAndTheEngineStartsAfreshEachTime)
{
    // The fixed seed repeats the same data and splits on every run, so a failing round can be
    // reproduced.
    std::mt19937 random(7);
    std::string data(200000, '\0');
    for (char &b : data)
        b = static_cast<char>(random());
    Sha256 engine;
    const std::string whole = Digest(engine, data);
    for (int round = 0; round < 10; ++round) {
        std::vector<size_t> pieces;
        for (size_t at = 0; at < data.size();) {
            // About half the pieces are 0 to 69 bytes, around the 64-byte block size, and the rest
            // run up to 19999; empty pieces can occur too.
            const size_t piece = random() % 2 ? random() % 70 : random() % 20000;
            pieces.push_back(piece);
            // The last piece may overshoot the data; Digest cuts it to what is left.
            at += piece;
        }
        ASSERT_EQ(Digest(engine, data, pieces), whole) << "round " << round;
    }
    // Started again after a digest, nothing of the earlier input remains.
    EXPECT_EQ(Digest(engine, "abc"), "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
}

TEST(Sha256, HexIsUpperCaseByteZeroFirst)
{
    // The 24 bytes not listed are zero, hence the 48 zeros expected at the end.
    unsigned char bytes[Sha256::DigestBytes] = {0x00, 0x0F, 0xF0, 0xFF, 0xAB, 0xCD, 0xEF, 0x19};
    EXPECT_EQ(Sha256ToHex(bytes), "000FF0FFABCDEF19" + std::string(48, '0'));
}

} // namespace
