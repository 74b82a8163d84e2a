// The lanes' steps with AVX-512: sixteen lanes in 512-bit registers, and
// eight in 256-bit ones with the same operations (AVX-512VL).
//
// AVX-512 rotates a lane in one operation (vprold) and forms any function of
// three inputs bit by bit in one (vpternlogd, its truth table as the
// immediate: with b, c, d as 0xF0, 0xCC, 0xAA, F = 0xCA, H = 0x96,
// I = 0x39), which shortens both the step's chain and its count of
// operations.
//
// Sixteen streams' blocks are loaded as sixteen registers of sixteen words
// and transposed as a 16-by-16 matrix: interleave pairs of rows by words,
// then by pairs of words, which leaves word 4L + m of rows 4j to 4j + 3 in
// 128-bit lane L of register (j, m); a 4-by-4 transpose of those 128-bit
// lanes among the four registers of each m ends it.
#include "Md5LanesPaths.h"

#ifdef SUMCROW_MD5_LANES_X86

#include <immintrin.h>

// Every function from here on is built for this instruction set (the
// template of the steps included below too).
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,avx512f,avx512vl"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,avx512f,avx512vl")
#endif
// GCC 12 warns inside its own AVX-512 intrinsics, whose "undefined" vectors
// are initialised from themselves on purpose.
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "Md5LanesSteps.h"
#include "Md5LanesTranspose8.h"

namespace {

struct Avx512 {
    using Reg = __m512i;
    static constexpr int Lanes = 16;

    static Reg Add(Reg a, Reg b) { return _mm512_add_epi32(a, b); }
    static Reg Word(uint32_t w) { return _mm512_set1_epi32(static_cast<int>(w)); }
    template <int S>
    static Reg Rotl(Reg a)
    {
        return _mm512_rol_epi32(a, S);
    }
    static Reg F(Reg b, Reg c, Reg d) { return _mm512_ternarylogic_epi32(b, c, d, 0xCA); }
    static Reg AndNot(Reg d, Reg c) { return _mm512_andnot_si512(d, c); }
    static Reg And(Reg b, Reg d) { return _mm512_and_si512(b, d); }
    static Reg H(Reg b, Reg c, Reg d) { return _mm512_ternarylogic_epi32(b, c, d, 0x96); }
    static Reg I(Reg b, Reg c, Reg d) { return _mm512_ternarylogic_epi32(b, c, d, 0x39); }
    static Reg Load(const uint32_t *words) { return _mm512_loadu_si512(words); }
    static void StoreLanes(uint32_t *words, Reg r, unsigned lanes)
    {
        _mm512_mask_storeu_epi32(words, static_cast<__mmask16>(lanes), r);
    }
    static void LoadWords(const unsigned char *const p[16], size_t at, Reg x[16])
    {
        __m512i r[16], t[16];
        for (int i = 0; i < 16; ++i)
            r[i] = _mm512_loadu_si512(p[i] + at);
        for (int i = 0; i < 16; i += 2) {
            t[i] = _mm512_unpacklo_epi32(r[i], r[i + 1]);
            t[i + 1] = _mm512_unpackhi_epi32(r[i], r[i + 1]);
        }
        // c[j][m]: in 128-bit lane L, word 4L + m of rows 4j to 4j + 3.
        __m512i c[4][4];
        for (int j = 0; j < 4; ++j) {
            c[j][0] = _mm512_unpacklo_epi64(t[4 * j], t[4 * j + 2]);
            c[j][1] = _mm512_unpackhi_epi64(t[4 * j], t[4 * j + 2]);
            c[j][2] = _mm512_unpacklo_epi64(t[4 * j + 1], t[4 * j + 3]);
            c[j][3] = _mm512_unpackhi_epi64(t[4 * j + 1], t[4 * j + 3]);
        }
        // Word 4L + m of every row: lane j of it is lane L of c[j][m].
        for (int m = 0; m < 4; ++m) {
            const __m512i e0 = _mm512_shuffle_i32x4(c[0][m], c[1][m], 0x44); // c0 lanes 0 1, c1 lanes 0 1
            const __m512i e1 = _mm512_shuffle_i32x4(c[0][m], c[1][m], 0xEE); // c0 lanes 2 3, c1 lanes 2 3
            const __m512i e2 = _mm512_shuffle_i32x4(c[2][m], c[3][m], 0x44);
            const __m512i e3 = _mm512_shuffle_i32x4(c[2][m], c[3][m], 0xEE);
            x[0 + m] = _mm512_shuffle_i32x4(e0, e2, 0x88);  // lane 0 of c0 c1 c2 c3
            x[4 + m] = _mm512_shuffle_i32x4(e0, e2, 0xDD);  // lane 1
            x[8 + m] = _mm512_shuffle_i32x4(e1, e3, 0x88);  // lane 2
            x[12 + m] = _mm512_shuffle_i32x4(e1, e3, 0xDD); // lane 3
        }
    }
};

struct Avx512Vl {
    using Reg = __m256i;
    static constexpr int Lanes = 8;

    static Reg Add(Reg a, Reg b) { return _mm256_add_epi32(a, b); }
    static Reg Word(uint32_t w) { return _mm256_set1_epi32(static_cast<int>(w)); }
    template <int S>
    static Reg Rotl(Reg a)
    {
        return _mm256_rol_epi32(a, S);
    }
    static Reg F(Reg b, Reg c, Reg d) { return _mm256_ternarylogic_epi32(b, c, d, 0xCA); }
    static Reg AndNot(Reg d, Reg c) { return _mm256_andnot_si256(d, c); }
    static Reg And(Reg b, Reg d) { return _mm256_and_si256(b, d); }
    static Reg H(Reg b, Reg c, Reg d) { return _mm256_ternarylogic_epi32(b, c, d, 0x96); }
    static Reg I(Reg b, Reg c, Reg d) { return _mm256_ternarylogic_epi32(b, c, d, 0x39); }
    static Reg Load(const uint32_t *words) { return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(words)); }
    static void StoreLanes(uint32_t *words, Reg r, unsigned lanes)
    {
        _mm256_mask_storeu_epi32(words, static_cast<__mmask8>(lanes), r);
    }
    static void LoadWords(const unsigned char *const p[8], size_t at, Reg x[16])
    {
        Transpose8(p, at, x);
        Transpose8(p, at + 32, x + 8);
    }
};

} // namespace

void Md5LanesBlocksAvx512(Md5LaneStatesOf<16> &state, const unsigned char *const data[16], unsigned lanes,
                          size_t blocks)
{
    md5lanes::Blocks<Avx512>(state, data, lanes, blocks);
}

void Md5LanesBlocksAvx512Vl(Md5LaneStatesOf<8> &state, const unsigned char *const data[8], unsigned lanes,
                            size_t blocks)
{
    md5lanes::Blocks<Avx512Vl>(state, data, lanes, blocks);
}

#pragma GCC diagnostic pop
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
