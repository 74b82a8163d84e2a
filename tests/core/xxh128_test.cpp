// The XXH128 engine: known digests (checked with xxhsum -H2 when written
// here) fed whole and in pieces around XXH3's 16, 128 and 240-byte input
// classes, its 64-byte stripes and 1 KiB blocks and its 256-byte buffer;
// splits anywhere; the library's vector paths against xxHash's scalar code;
// and agreement with xxhsum -H2 on files.
#include "HexText.h"
#include "PeerTool.h"
#include "Xxh128Digest.h"
#include "Xxh128Scalar.h"

#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <random>
#include <string>

namespace {

// The input of the longer known digests: the repeating bytes 0..250.
std::string Pattern(size_t length)
{
    std::string input(length, '\0');
    for (size_t i = 0; i < length; ++i)
        input[i] = static_cast<char>(i % 251);
    return input;
}

std::string Finished(const Xxh128Digest &engine)
{
    unsigned char digest[Xxh128Digest::DigestBytes];
    engine.Finish(digest);
    return BytesToHex(digest, sizeof digest);
}

std::string InPieces(Xxh128Digest &engine, const std::string &input, size_t piece)
{
    engine.Start();
    for (size_t at = 0; at < input.size(); at += piece)
        engine.Feed(input.data() + at, std::min(piece, input.size() - at));
    return Finished(engine);
}

std::string Scalar(const std::string &input, size_t piece)
{
    unsigned char digest[16];
    Xxh128ScalarInPieces(reinterpret_cast<const unsigned char *>(input.data()), input.size(), piece, digest);
    return BytesToHex(digest, sizeof digest);
}

struct Known {
    std::string input;
    const char *digest;
};

class Xxh128Known : public testing::TestWithParam<Known> {};

TEST_P(Xxh128Known, WholeAndInPieces)
{
    const Known &k = GetParam();
    Xxh128Digest engine;
    engine.Feed(k.input.data(), k.input.size());
    EXPECT_EQ(Finished(engine), k.digest) << "whole";
    for (const size_t piece : {1, 15, 16, 17, 63, 64, 65, 128, 129, 239, 240, 241, 255, 256, 257, 1023, 1024, 1025})
        EXPECT_EQ(InPieces(engine, k.input, piece), k.digest) << piece << "-byte pieces";
    EXPECT_EQ(Scalar(k.input, k.input.size() + 1), k.digest) << "xxHash's scalar code";
}

INSTANTIATE_TEST_SUITE_P(Digests, Xxh128Known,
                         testing::Values(Known{"", "99AA06D3014798D86001C324468D497F"},
                                         Known{"abc", "06B05AB6733A618578AF5F94892F3950"},
                                         Known{Pattern(240), "65B5BE86DA5540E7C92B68E16F83BBB6"},
                                         Known{Pattern(102400), "ECD387D36185351B1428E17F1CAC2837"}));

TEST(Xxh128Digest, SplitInTwoAnywhereAgreesWithOneFeed)
{
    const std::string input = Pattern(3000);
    for (const size_t length : {size_t(16), size_t(128), size_t(240), size_t(241), size_t(1024), size_t(3000)}) {
        Xxh128Digest engine;
        engine.Feed(input.data(), length);
        const std::string whole = Finished(engine);
        for (size_t at = 0; at <= length; ++at) {
            engine.Start();
            engine.Feed(input.data(), at);
            engine.Feed(input.data() + at, length - at);
            ASSERT_EQ(Finished(engine), whole) << length << " bytes split at " << at;
        }
    }
}

// The engine feeds through the library's run-time dispatch (here the widest
// vector unit the processor has), the library's plain entry runs the SSE2
// code it was compiled with, and Xxh128Scalar.c is the portable code: all
// three, on random inputs in random pieces, from unaligned addresses.
TEST(Xxh128Digest, VectorPathsAgreeWithTheScalarCode)
{
    std::mt19937_64 random(5);
    std::string input((size_t(1) << 20) + 77, '\0');
    for (char &c : input)
        c = static_cast<char>(random());
    for (const size_t offset : {0, 1, 3, 8}) {
        const std::string part = input.substr(offset);
        const std::string scalar = Scalar(part, part.size());
        EXPECT_EQ(Scalar(part, 1000), scalar) << "scalar in pieces";

        Xxh128Digest engine;
        size_t at = 0;
        while (at < part.size()) {
            const size_t n = std::min<size_t>(random() % 70000, part.size() - at);
            engine.Feed(part.data() + at, n);
            at += n;
        }
        EXPECT_EQ(Finished(engine), scalar) << "the engine (dispatched: " << Xxh128Digest::Dispatched()
                                            << "), offset " << offset;

        XXH3_state_t state{};
        XXH3_128bits_reset(&state);
        XXH3_128bits_update(&state, part.data(), part.size());
        XXH128_canonical_t canonical;
        XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(&state));
        EXPECT_EQ(BytesToHex(canonical.digest, 16), scalar) << "the library's plain entry, offset " << offset;
    }
}

TEST(Xxh128Digest, AgreesWithXxhsumOnFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::mt19937_64 random(9);
    for (const size_t size : {size_t(0), size_t(1), size_t(241), size_t(65536), (size_t(3) << 20) + 13}) {
        QString path;
        const std::string bytes = WriteRandomFile(dir.path(), size, random, path);
        ASSERT_FALSE(path.isEmpty()) << "cannot write a file of " << size << " bytes";

        const std::optional<std::string> peer = PeerDigest(QStringLiteral("xxhsum"), {QStringLiteral("-H2")}, path);
        if (!peer)
            GTEST_SKIP() << "xxhsum is not installed: nothing to compare with";
        Xxh128Digest engine;
        engine.Feed(bytes.data(), bytes.size());
        EXPECT_EQ(Finished(engine), *peer) << size << " bytes";
    }
}

} // namespace
