// The BLAKE3 engine: the official test vectors fed whole, split in two at
// every place (every chunk border of the longer inputs), in pieces of the
// sizes around the 64-byte block and the 1 KiB chunk, in random pieces and from
// unaligned addresses; one object reused; and agreement with b3sum on files.
#include "Blake3Digest.h"
#include "Blake3Vectors.h"
#include "HexText.h"
#include "PeerTool.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

std::string Finished(const Blake3Digest &engine)
{
    unsigned char digest[Blake3Digest::DigestBytes];
    engine.Finish(digest);
    return LowerHex(digest, sizeof digest);
}

// The digest of `input` fed in pieces of the given lengths, taken in turn
// and repeated until the input is used up.
std::string InPieces(Blake3Digest &engine, const std::string &input, const std::vector<size_t> &pieces)
{
    engine.Start();
    size_t at = 0;
    for (size_t i = 0; at < input.size(); ++i) {
        const size_t n = std::min(pieces[i % pieces.size()], input.size() - at);
        engine.Feed(input.data() + at, n);
        at += n;
    }
    return Finished(engine);
}

class Blake3Official : public testing::TestWithParam<Blake3Vector> {};

TEST_P(Blake3Official, WholeAndInPieces)
{
    const Blake3Vector &v = GetParam();
    const std::string input = Blake3VectorInput(v.length);
    Blake3Digest engine;
    engine.Feed(input.data(), input.size());
    EXPECT_EQ(Finished(engine), v.digest) << "whole";
    for (const size_t piece : {1, 63, 64, 65, 1023, 1024, 1025, 4096, 8193})
        EXPECT_EQ(InPieces(engine, input, {piece}), v.digest) << piece << "-byte pieces";
    // Pieces of changing lengths leave the buffered block at every offset.
    EXPECT_EQ(InPieces(engine, input, {1, 1024, 3, 64, 2047, 0, 65}), v.digest) << "mixed pieces";
}

TEST_P(Blake3Official, SplitInTwoAnywhere)
{
    const Blake3Vector &v = GetParam();
    const std::string input = Blake3VectorInput(v.length);
    std::vector<size_t> splits;
    if (v.length <= 8193) {
        for (size_t at = 0; at <= v.length; ++at)
            splits.push_back(at);
    } else {
        for (size_t chunk = 0; chunk * 1024 <= v.length; ++chunk) {
            for (const size_t at : {chunk * 1024 - 1, chunk * 1024, chunk * 1024 + 1}) {
                if (at <= v.length)
                    splits.push_back(at);
            }
        }
    }
    Blake3Digest engine;
    for (const size_t at : splits) {
        engine.Start();
        engine.Feed(input.data(), at);
        engine.Feed(input.data() + at, input.size() - at);
        ASSERT_EQ(Finished(engine), v.digest) << "split at " << at;
    }
}

INSTANTIATE_TEST_SUITE_P(Vectors, Blake3Official, testing::ValuesIn(Blake3Vectors),
                         [](const testing::TestParamInfo<Blake3Vector> &info) {
                             return "Length" + std::to_string(info.param.length);
                         });

TEST(Blake3Digest, RandomPiecesFromUnalignedAddressesAgreeWithOneFeed)
{
    const Blake3Vector &longest = Blake3Vectors[std::size(Blake3Vectors) - 1];
    std::mt19937 random(7);
    for (size_t offset = 0; offset < 8; ++offset) {
        // The input placed `offset` bytes past an aligned start.
        const std::string input = std::string(offset, 'x') + Blake3VectorInput(longest.length);
        Blake3Digest engine;
        size_t at = offset;
        while (at < input.size()) {
            const size_t n = std::min<size_t>(random() % 20000, input.size() - at);
            engine.Feed(input.data() + at, n);
            at += n;
        }
        EXPECT_EQ(Finished(engine), longest.digest) << "offset " << offset;
    }
}

TEST(Blake3Digest, StartForgetsAndFinishLeavesTheStateAlone)
{
    const std::string input = Blake3VectorInput(5121);
    Blake3Digest engine;
    engine.Feed("something else", 14);
    engine.Start();
    EXPECT_EQ(Finished(engine), Blake3Vectors[0].digest) << "a fresh start is the empty input";
    engine.Feed(input.data(), 5000);
    const std::string early = Finished(engine);
    EXPECT_EQ(Finished(engine), early) << "finishing twice";
    engine.Feed(input.data() + 5000, input.size() - 5000);
    EXPECT_EQ(Finished(engine), "628bd2cb2004694adaab7bbd778a25df25c47b9d4155a55f8fbd79f2fe154cff")
        << "feeding on after a finish";
}

TEST(Blake3Digest, AgreesWithB3sumOnFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::mt19937_64 random(3);
    for (const size_t size : {size_t(0), size_t(1), size_t(1025), size_t(65536), (size_t(3) << 20) + 13}) {
        QString path;
        const std::string bytes = WriteRandomFile(dir.path(), size, random, path);
        ASSERT_FALSE(path.isEmpty()) << "cannot write a file of " << size << " bytes";

        const std::optional<std::string> peer = PeerDigest(QStringLiteral("b3sum"), {}, path);
        if (!peer)
            GTEST_SKIP() << "b3sum is not installed: nothing to compare with";
        Blake3Digest engine;
        engine.Feed(bytes.data(), bytes.size());
        unsigned char digest[Blake3Digest::DigestBytes];
        engine.Finish(digest);
        EXPECT_EQ(BytesToHex(digest, sizeof digest), *peer) << size << " bytes";
    }
}

} // namespace
