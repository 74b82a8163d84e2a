// The lanes' steps in 256-bit registers (AVX2): eight lanes in one register,
// sixteen in a pair of them.
//
// The message words are loaded as two 8-by-8 matrices of words, transposed
// (Md5LanesTranspose8.h).
//
// AVX2 has no rotation, so it is two shifts and an OR, except by 16 bits,
// which is a byte shuffle.
#include "Md5LanesPaths.h"

#ifdef SUMCROW_MD5_LANES_X86

#include <immintrin.h>

// Every function from here on is built for this instruction set (the
// template of the steps included below too).
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "Md5LanesSteps.h"
#include "Md5LanesTranspose8.h"

namespace {

// The eight lanes' mask as a vector: every bit of lane i set when bit i is.
inline __m256i LaneMask8(unsigned lanes)
{
    const __m256i bits = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    return _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(static_cast<int>(lanes)), bits), bits);
}

struct Avx2 {
    using Reg = __m256i;
    static constexpr int Lanes = 8;

    static Reg Add(Reg a, Reg b) { return _mm256_add_epi32(a, b); }
    static Reg Word(uint32_t w) { return _mm256_set1_epi32(static_cast<int>(w)); }
    template <int S>
    static Reg Rotl(Reg a)
    {
        if constexpr (S == 16) {
            const __m256i halves = _mm256_setr_epi8(2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13,
                                                    2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13);
            return _mm256_shuffle_epi8(a, halves);
        } else {
            return _mm256_or_si256(_mm256_slli_epi32(a, S), _mm256_srli_epi32(a, 32 - S));
        }
    }
    static Reg F(Reg b, Reg c, Reg d) { return _mm256_xor_si256(d, _mm256_and_si256(b, _mm256_xor_si256(c, d))); }
    static Reg AndNot(Reg d, Reg c) { return _mm256_andnot_si256(d, c); }
    static Reg And(Reg b, Reg d) { return _mm256_and_si256(b, d); }
    static Reg H(Reg b, Reg c, Reg d) { return _mm256_xor_si256(b, _mm256_xor_si256(c, d)); }
    static Reg I(Reg b, Reg c, Reg d)
    {
        return _mm256_xor_si256(c, _mm256_or_si256(b, _mm256_xor_si256(d, _mm256_set1_epi32(-1))));
    }
    static Reg Load(const uint32_t *words) { return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(words)); }
    static void StoreLanes(uint32_t *words, Reg r, unsigned lanes)
    {
        _mm256_maskstore_epi32(reinterpret_cast<int *>(words), LaneMask8(lanes), r);
    }
    static void LoadWords(const unsigned char *const p[8], size_t at, Reg x[16])
    {
        Transpose8(p, at, x);
        Transpose8(p, at + 32, x + 8);
    }
};

// Sixteen lanes as two registers of eight, every operation done on both.
struct Avx2Pair {
    struct Reg {
        __m256i lo, hi;
    };
    static constexpr int Lanes = 16;

    static Reg Add(Reg a, Reg b) { return {Avx2::Add(a.lo, b.lo), Avx2::Add(a.hi, b.hi)}; }
    static Reg Word(uint32_t w) { return {Avx2::Word(w), Avx2::Word(w)}; }
    template <int S>
    static Reg Rotl(Reg a)
    {
        return {Avx2::Rotl<S>(a.lo), Avx2::Rotl<S>(a.hi)};
    }
    static Reg F(Reg b, Reg c, Reg d) { return {Avx2::F(b.lo, c.lo, d.lo), Avx2::F(b.hi, c.hi, d.hi)}; }
    static Reg AndNot(Reg d, Reg c) { return {Avx2::AndNot(d.lo, c.lo), Avx2::AndNot(d.hi, c.hi)}; }
    static Reg And(Reg b, Reg d) { return {Avx2::And(b.lo, d.lo), Avx2::And(b.hi, d.hi)}; }
    static Reg H(Reg b, Reg c, Reg d) { return {Avx2::H(b.lo, c.lo, d.lo), Avx2::H(b.hi, c.hi, d.hi)}; }
    static Reg I(Reg b, Reg c, Reg d) { return {Avx2::I(b.lo, c.lo, d.lo), Avx2::I(b.hi, c.hi, d.hi)}; }
    static Reg Load(const uint32_t *words) { return {Avx2::Load(words), Avx2::Load(words + 8)}; }
    static void StoreLanes(uint32_t *words, Reg r, unsigned lanes)
    {
        Avx2::StoreLanes(words, r.lo, lanes & 0xFF);
        Avx2::StoreLanes(words + 8, r.hi, lanes >> 8);
    }
    static void LoadWords(const unsigned char *const p[16], size_t at, Reg x[16])
    {
        __m256i lo[16], hi[16];
        Avx2::LoadWords(p, at, lo);
        Avx2::LoadWords(p + 8, at, hi);
        for (int k = 0; k < 16; ++k)
            x[k] = {lo[k], hi[k]};
    }
};

} // namespace

void Md5LanesBlocksAvx2(Md5LaneStatesOf<8> &state, const unsigned char *const data[8], unsigned lanes,
                        size_t blocks)
{
    md5lanes::Blocks<Avx2>(state, data, lanes, blocks);
}

void Md5LanesBlocksAvx2Pair(Md5LaneStatesOf<16> &state, const unsigned char *const data[16], unsigned lanes,
                            size_t blocks)
{
    md5lanes::Blocks<Avx2Pair>(state, data, lanes, blocks);
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
