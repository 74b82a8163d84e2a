// Each vector path of the BLAKE3 C code forced on in turn, whatever its own
// dispatch would choose here: the portable code, SSE2, SSE4.1, AVX2 and
// AVX-512, each on the official vectors and against the portable code on a
// longer input. A path the processor cannot run is skipped and says so.
//
// The C code is built for this test with BLAKE3_TESTING, which makes the mask
// of processor features that its dispatch reads a variable that we can set;
// blake3_simd_degree() tells which path the mask selected.
#include "Blake3Vectors.h"

#include <blake3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>

extern "C" {
// The dispatch's feature mask (an enum in the C code, a 32-bit value either
// way); UNDEFINED means "not detected yet".
extern unsigned g_cpu_features;
size_t blake3_simd_degree(void);
}

namespace {

enum Feature : unsigned {
    SSE2 = 1 << 0, SSSE3 = 1 << 1, SSE41 = 1 << 2, AVX = 1 << 3, AVX2 = 1 << 4,
    AVX512F = 1 << 5, AVX512VL = 1 << 6, UNDEFINED = 1u << 30,
};

struct Path {
    const char *name;
    unsigned mask;     // the features the dispatch is told of
    size_t degree;     // how many chunks that path hashes side by side
    bool (*runs)();    // whether this processor can run it
};

bool Always() { return true; }

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
const Path Paths[] = {
    {"portable", 0, 1, Always},
    {"SSE2", SSE2, 4, Always},
    {"SSE4.1", SSE2 | SSSE3 | SSE41, 4, [] { return bool(__builtin_cpu_supports("sse4.1")); }},
    {"AVX2", SSE2 | SSSE3 | SSE41 | AVX | AVX2, 8, [] { return bool(__builtin_cpu_supports("avx2")); }},
    {"AVX-512", SSE2 | SSSE3 | SSE41 | AVX | AVX2 | AVX512F | AVX512VL, 16,
     [] { return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl"); }},
};
#else
const Path Paths[] = {{"portable", 0, 1, Always}};
#endif

std::string Digest(const std::string &input, size_t piece)
{
    blake3_hasher hasher;
    blake3_hasher_init(&hasher);
    for (size_t at = 0; at < input.size(); at += piece)
        blake3_hasher_update(&hasher, input.data() + at, std::min(piece, input.size() - at));
    unsigned char digest[BLAKE3_OUT_LEN];
    blake3_hasher_finalize(&hasher, digest, sizeof digest);
    return LowerHex(digest, sizeof digest);
}

class Blake3Path : public testing::TestWithParam<Path> {
protected:
    void SetUp() override
    {
        if (!GetParam().runs())
            GTEST_SKIP() << "this processor has no " << GetParam().name << ": that path cannot run here";
        g_cpu_features = GetParam().mask;
        ASSERT_EQ(blake3_simd_degree(), GetParam().degree) << "the mask did not select the path";
    }
    void TearDown() override { g_cpu_features = UNDEFINED; }
};

TEST_P(Blake3Path, OfficialVectors)
{
    for (const Blake3Vector &v : Blake3Vectors) {
        const std::string input = Blake3VectorInput(v.length);
        EXPECT_EQ(Digest(input, input.size() + 1), v.digest) << v.length << " bytes whole";
        EXPECT_EQ(Digest(input, 1025), v.digest) << v.length << " bytes in 1025-byte pieces";
    }
}

TEST_P(Blake3Path, AgreesWithThePortableCodeOnALongInput)
{
    std::mt19937_64 random(11);
    std::string input((size_t(1) << 20) + 4097, '\0');
    for (char &c : input)
        c = static_cast<char>(random());
    const std::string ours = Digest(input, 65536);
    g_cpu_features = 0;
    EXPECT_EQ(ours, Digest(input, input.size()));
}

INSTANTIATE_TEST_SUITE_P(Forced, Blake3Path, testing::ValuesIn(Paths),
                         [](const testing::TestParamInfo<Path> &info) {
                             std::string name;
                             for (const char *c = info.param.name; *c; ++c) {
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             }
                             return name;
                         });

} // namespace
