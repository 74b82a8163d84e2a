// The SHA-1, SHA-512 and SHA3-256 engines: the NIST example messages, fed
// whole, in pieces and byte by byte, and one engine object reused for several
// digests; SHA3-256 also against openssl dgst on files.
#include "EvpDigest.h"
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

// Runs one complete digest on an engine the caller may pass in again: Start opens each one, so
// nothing may remain from the last. The piece size must not be 0, or the loop would not advance;
// an empty input makes no Feed call at all. The algorithm must be the engine's own, as it decides
// how many bytes of the buffer become hex.
std::string Digest(EvpDigest &engine, EvpAlgorithm algorithm, const std::string &input, size_t piece)
{
    engine.Start();
    for (size_t at = 0; at < input.size(); at += piece)
        engine.Feed(input.data() + at, std::min(piece, input.size() - at));
    unsigned char digest[EvpDigest::MaxDigestBytes];
    engine.Finish(digest);
    return BytesToHex(digest, EvpDigest::DigestBytes(algorithm));
}

struct Vector {
    EvpAlgorithm algorithm;
    std::string input;
    // Upper-case hex, as the comparison with the text from BytesToHex is exact.
    const char *digest;
};

class EvpNist : public testing::TestWithParam<Vector> {};

TEST_P(EvpNist, SameDigestWholeInPiecesAndReused)
{
    const Vector &v = GetParam();
    EvpDigest engine(v.algorithm);
    // One more than the input's size gives a single feed, and keeps the piece size above 0 for the
    // empty message.
    EXPECT_EQ(Digest(engine, v.algorithm, v.input, v.input.size() + 1), v.digest) << "whole";
    EXPECT_EQ(Digest(engine, v.algorithm, v.input, 1000), v.digest) << "1000-byte pieces";
    // 63, 64 and 65 straddle SHA-1's block, 127 to 129 SHA-512's, 135 to 137
    // the 136 bytes that SHA3-256 absorbs at a time.
    if (v.input.size() > 100000)
        return;
    // The same engine goes through all these sizes in turn, so state left over from one digest
    // would spoil the next. Four, for example, is fed as 63 and 49 bytes at the second size.
    for (const size_t piece : {1, 63, 64, 65, 127, 128, 129, 135, 136, 137})
        EXPECT_EQ(Digest(engine, v.algorithm, v.input, piece), v.digest) << piece << "-byte pieces";
}

// The lengths matter: Two has 56 bytes, which leaves no room for SHA-1's padding and 8-byte length
// in a 64-byte block, and Four has 112, which does the same to SHA-512's 128-byte block with its
// 16-byte length. Both force a second block for the padding.
const std::string Two = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
const std::string Four = "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnop"
                         "jklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu";

INSTANTIATE_TEST_SUITE_P(
    ExampleMessages, EvpNist,
    testing::Values(
        Vector{EvpAlgorithm::Sha1, "", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
        Vector{EvpAlgorithm::Sha1, "abc", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
        Vector{EvpAlgorithm::Sha1, Two, "84983E441C3BD26EBAAE4AA1F95129E5E54670F1"},
        Vector{EvpAlgorithm::Sha1, std::string(1000000, 'a'), "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F"},
        Vector{EvpAlgorithm::Sha512, "",
               "CF83E1357EEFB8BDF1542850D66D8007D620E4050B5715DC83F4A921D36CE9CE"
               "47D0D13C5D85F2B0FF8318D2877EEC2F63B931BD47417A81A538327AF927DA3E"},
        Vector{EvpAlgorithm::Sha512, "abc",
               "DDAF35A193617ABACC417349AE20413112E6FA4E89A97EA20A9EEEE64B55D39A"
               "2192992A274FC1A836BA3C23A3FEEBBD454D4423643CE80E2A9AC94FA54CA49F"},
        Vector{EvpAlgorithm::Sha512, Four,
               "8E959B75DAE313DA8CF4F72814FC143F8F7779C6EB9F7FA17299AEADB6889018"
               "501D289E4900F7E4331B99DEC4B5433AC7D329EEB6DD26545E96E55B874BE909"},
        Vector{EvpAlgorithm::Sha512, std::string(1000000, 'a'),
               "E718483D0CE769644E2E42C7BC15B4638E1F98B13B2044285632A803AFA973EB"
               "DE0FF244877EA60A4CB0432CE577C31BEB009C5C2C49AA2E4EADB217AD8CC09B"},
        Vector{EvpAlgorithm::Sha3_256, "", "A7FFC6F8BF1ED76651C14756A061D662F580FF4DE43B49FA82D80A4B80F8434A"},
        Vector{EvpAlgorithm::Sha3_256, "abc", "3A985DA74FE225B2045C172D6BD390BD855F086E3E9D525B46BFE24511431532"},
        Vector{EvpAlgorithm::Sha3_256, Two, "41C0DBA2A9D6240849100376A8235E2C82E1B9998A999E21DB32DD97496D3376"},
        Vector{EvpAlgorithm::Sha3_256, std::string(1000000, 'a'),
               "5C8875AE474A3634BA4FD55EC85BFFD661F32ACA75C6D699D0CDCB6C115891C1"}));

TEST(EvpDigest, Sha3_256AgreesWithOpensslOnFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::mt19937_64 random(13);
    // The sizes are an empty file, exactly one 136-byte SHA3-256 block, one byte more than the
    // 65536-byte feed used below, and 32 such feeds with 5 bytes over.
    for (const size_t size : {size_t(0), size_t(136), size_t(65536) + 1, (size_t(2) << 20) + 5}) {
        QString path;
        // The bytes come back for the engine while the peer tool reads the file, so both digest
        // the same content; a path left empty means that the file was not written.
        const std::string bytes = WriteRandomFile(dir.path(), size, random, path);
        ASSERT_FALSE(path.isEmpty()) << "cannot write a file of " << size << " bytes";

        const std::optional<std::string> peer =
            PeerDigest(QStringLiteral("openssl"), {QStringLiteral("dgst"), QStringLiteral("-sha3-256"), QStringLiteral("-r")}, path);
        // Without a peer digest the whole test is reported as skipped, not as passed.
        if (!peer)
            GTEST_SKIP() << "openssl is not installed: nothing to compare with";
        EvpDigest engine(EvpAlgorithm::Sha3_256);
        EXPECT_EQ(Digest(engine, EvpAlgorithm::Sha3_256, bytes, 65536), *peer) << size << " bytes";
    }
}

} // namespace
