// BLAKE3 in pieces: the official vectors hashed by subtrees, split for 1, 2, 3
// and 8 workers, by pieces of every size and by random cuts of the tree, each
// piece fed in random cuts; longer inputs (several groups and joins inside a
// piece) against the official hasher; files around subtree borders against
// b3sum; and misplaced pieces stopped.
#include "Blake3Digest.h"
#include "Blake3Tree.h"
#include "Blake3Vectors.h"
#include "PeerTool.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

std::string Hex(const unsigned char digest[Blake3DigestBytes]) { return LowerHex(digest, Blake3DigestBytes); }

// The official hasher over the whole input.
std::string Reference(const std::string &input)
{
    Blake3Digest engine;
    engine.Feed(input.data(), input.size());
    unsigned char digest[Blake3DigestBytes];
    engine.Finish(digest);
    return Hex(digest);
}

// Each piece hashed by its own hasher, fed in random cuts, then joined.
std::string HashPieces(const std::string &input, const std::vector<Blake3Piece> &pieces, std::mt19937 &random)
{
    EXPECT_TRUE(Blake3PiecesCoverFile(pieces.data(), pieces.size(), input.size()));
    std::vector<Blake3PieceValue> values;
    for (const Blake3Piece &piece : pieces) {
        Blake3PieceHasher hasher(piece);
        for (uint64_t at = 0; at < piece.Length;) {
            const uint64_t cut = random() % 3 == 0 ? random() % 70 : random() % 5000;
            const uint64_t n = std::min(cut, piece.Length - at);
            hasher.Feed(input.data() + piece.Offset + at, n);
            at += n;
        }
        values.push_back(hasher.Finish());
    }
    unsigned char digest[Blake3DigestBytes];
    Blake3JoinPieces(pieces.data(), values.data(), pieces.size(), digest);
    return Hex(digest);
}

// Pieces of `size` chunks (a power of two), and the tail in smaller ones.
std::vector<Blake3Piece> EvenPieces(uint64_t length, uint64_t size)
{
    const uint64_t chunks = std::max<uint64_t>(1, (length + 1023) / 1024);
    std::vector<Blake3Piece> pieces;
    for (uint64_t at = 0; at < chunks; at += size) {
        while (at + size > chunks)
            size /= 2;
        pieces.push_back({at * 1024, std::min(size * 1024, length - at * 1024)});
    }
    return pieces;
}

// A random cut of the tree over chunks [first, end): a node that is a piece
// is taken whole or split, at random; one that is not is always split.
void RandomPieces(uint64_t first, uint64_t end, uint64_t length, std::mt19937 &random, std::vector<Blake3Piece> &out)
{
    const uint64_t n = end - first;
    const bool piece = (n & (n - 1)) == 0 && first % n == 0;
    if (n == 1 || (piece && random() % 3 == 0)) {
        out.push_back({first * 1024, std::min(n * 1024, length - first * 1024)});
        return;
    }
    uint64_t half = 1;
    while (half * 2 < n)
        half *= 2;
    RandomPieces(first, first + half, length, random, out);
    RandomPieces(first + half, end, length, random, out);
}

class Blake3TreeOfficial : public testing::TestWithParam<Blake3Vector> {};

TEST_P(Blake3TreeOfficial, BySubtreesForAnyWorkersAndAnyCut)
{
    const Blake3Vector &v = GetParam();
    const std::string input = Blake3VectorInput(v.length);
    std::mt19937 random(static_cast<unsigned>(v.length));
    for (const int workers : {1, 2, 3, 8}) {
        const std::vector<Blake3Piece> pieces = Blake3SplitPieces(v.length, workers, 1024);
        EXPECT_EQ(HashPieces(input, pieces, random), v.digest) << workers << " workers, pieces fed in cuts";
        unsigned char digest[Blake3DigestBytes];
        Blake3HashWithThreads(input.data(), input.size(), workers, digest, 1024);
        EXPECT_EQ(Hex(digest), v.digest) << workers << " threads";
    }
    const uint64_t chunks = std::max<uint64_t>(1, (v.length + 1023) / 1024);
    for (uint64_t size = 1; size <= 128; size *= 2)
        EXPECT_EQ(HashPieces(input, EvenPieces(v.length, size), random), v.digest) << "pieces of " << size << " chunks";
    for (int cut = 0; cut < 20; ++cut) {
        std::vector<Blake3Piece> pieces;
        RandomPieces(0, chunks, v.length, random, pieces);
        EXPECT_EQ(HashPieces(input, pieces, random), v.digest) << "random cut " << cut << " into " << pieces.size();
    }
}

INSTANTIATE_TEST_SUITE_P(Vectors, Blake3TreeOfficial, testing::ValuesIn(Blake3Vectors),
                         [](const testing::TestParamInfo<Blake3Vector> &info) {
                             return "length_" + std::to_string(info.param.length);
                         });

// Inputs long enough for pieces of many groups of 64 chunks (joined inside the
// piece), at lengths around the borders of subtrees, against the official
// hasher: the default smallest piece, the smallest possible, and random cuts.
TEST(Blake3Tree, LongInputsAroundSubtreeBordersAgreeWithTheOfficialHasher)
{
    std::mt19937 random(11);
    std::string data(size_t(4) << 20 | 1, '\0');
    for (char &c : data)
        c = static_cast<char>(random());
    for (uint64_t base = uint64_t(1) << 16; base <= data.size(); base *= 4) {
        for (const uint64_t length : {base - 1, base, base + 1}) {
            const std::string input = data.substr(0, length);
            const std::string expected = Reference(input);
            for (const int threads : {1, 2, 3, 8}) {
                unsigned char digest[Blake3DigestBytes];
                Blake3HashWithThreads(input.data(), length, threads, digest);
                EXPECT_EQ(Hex(digest), expected) << length << " bytes, " << threads << " threads";
                Blake3HashWithThreads(input.data(), length, threads, digest, 1024);
                EXPECT_EQ(Hex(digest), expected) << length << " bytes, " << threads << " threads, 1 KiB pieces";
            }
            std::vector<Blake3Piece> pieces;
            RandomPieces(0, (length + 1023) / 1024, length, random, pieces);
            EXPECT_EQ(HashPieces(input, pieces, random), expected) << length << " bytes, a random cut";
        }
    }
}

// The splitter: pieces that cover the file, about four per worker of one size
// then a tail, never under the smallest but in the tail; one worker gives the
// fewest pieces (one per bit of the chunk count).
TEST(Blake3Tree, SplitterGivesTheTreesPiecesForTheWorkers)
{
    struct Case {
        uint64_t length;
        int workers;
        size_t pieces;     // how many
        uint64_t first;    // the first piece's length
    };
    const Case cases[] = {
        {0, 4, 1, 0},
        {1, 4, 1, 1},
        {uint64_t(1) << 30, 1, 1, uint64_t(1) << 30},
        {uint64_t(1) << 30, 2, 8, uint64_t(1) << 27},
        {uint64_t(1) << 30, 3, 16, uint64_t(1) << 26}, // 1 GiB / 12, rounded down to a power of two
        {(uint64_t(1) << 30) + 1, 2, 9, uint64_t(1) << 27},
        {(uint64_t(5) << 20) + 1024 * 3 + 5, 1, 3, uint64_t(4) << 20}, // 4 MiB, 1 MiB, 3 KiB + 5
        {uint64_t(3) << 20, 8, 3, uint64_t(1) << 20},                  // not under 1 MiB
        {uint64_t(512) << 10, 8, 1, uint64_t(512) << 10},
    };
    for (const Case &c : cases) {
        const std::vector<Blake3Piece> pieces = Blake3SplitPieces(c.length, c.workers);
        EXPECT_TRUE(Blake3PiecesCoverFile(pieces.data(), pieces.size(), c.length)) << c.length;
        EXPECT_EQ(pieces.size(), c.pieces) << c.length << " bytes, " << c.workers << " workers";
        ASSERT_FALSE(pieces.empty());
        EXPECT_EQ(pieces[0].Length, c.first) << c.length << " bytes, " << c.workers << " workers";
    }
}

// b3sum over random files of 1 KiB times a power of two, give or take a byte,
// against the pieces hashed by three threads.
TEST(Blake3Tree, AgreesWithB3sumAroundSubtreeBorders)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    std::mt19937 random(5);
    for (int k = 0; k <= 13; ++k) {
        for (const int64_t delta : {-1, 1}) {
            QString path;
            const std::string bytes = WriteRandomFile(folder.path(), size_t(1024 << k) + delta, random, path);
            ASSERT_FALSE(path.isEmpty());
            const std::optional<std::string> peer = PeerDigest(QStringLiteral("b3sum"), {}, path);
            if (!peer) {
                if (std::getenv("CI"))
                    FAIL() << "b3sum is not installed on CI (scripts/setup.sh installs it)";
                GTEST_SKIP() << "b3sum is not installed: nothing to compare with";
            }
            unsigned char digest[Blake3DigestBytes];
            Blake3HashWithThreads(bytes.data(), bytes.size(), 3, digest, 1024);
            std::string ours = Hex(digest);
            std::transform(ours.begin(), ours.end(), ours.begin(), [](char c) { return char(std::toupper(c)); });
            EXPECT_EQ(ours, *peer) << bytes.size() << " bytes";
            QFile::remove(path);
        }
    }
}

// Pieces that are not the tree's would give a wrong digest without a word:
// they stop the program with a message instead.
TEST(Blake3TreeDeathTest, MisplacedPiecesAreStopped)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string bytes(8192, 'x');
    EXPECT_DEATH(Blake3PieceHasher({1024, 2048}), "check failed") << "two chunks at an odd chunk";
    EXPECT_DEATH(Blake3PieceHasher({0, 3072}), "check failed") << "three chunks";
    EXPECT_DEATH(
        {
            Blake3PieceHasher hasher({0, 2048});
            hasher.Feed(bytes.data(), 2049);
        },
        "check failed") << "more bytes than the piece has";
    EXPECT_DEATH(
        {
            Blake3PieceHasher hasher({0, 2048});
            hasher.Feed(bytes.data(), 2047);
            hasher.Finish();
        },
        "check failed") << "finished short";
    auto join = [](std::vector<Blake3Piece> pieces) {
        const std::vector<Blake3PieceValue> values(pieces.size());
        unsigned char digest[Blake3DigestBytes];
        Blake3JoinPieces(pieces.data(), values.data(), pieces.size(), digest);
    };
    EXPECT_DEATH(join({{0, 1024}, {2048, 1024}}), "check failed") << "a gap between pieces";
    EXPECT_DEATH(join({{0, 1000}, {1024, 1024}}), "check failed") << "a short chunk before the end";
    EXPECT_DEATH(join({{0, 1024}, {1024, 2048}}), "check failed") << "two chunks at an odd chunk";
}

} // namespace
