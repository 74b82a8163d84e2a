// Eight streams' message words for 256-bit registers, shared by the AVX2 and
// the 256-bit AVX-512 stamps of the lanes' steps; each includes it after
// naming its instruction set, so each gets its own copy.
//
// The message words arrive the other way round: each stream's block is 16
// consecutive words in memory, and a register needs word k of eight blocks.
// Each half block (eight words) of eight streams is loaded as eight registers
// and transposed as an 8-by-8 matrix of words: interleave pairs of rows by
// words, then by pairs of words, then swap 128-bit halves.
#pragma once

#include <immintrin.h>

#include <cstddef>

namespace {

// Words offset/4 to offset/4 + 7 of the eight blocks at p[0..7] + at, as
// x[0..7]: lane i of x[k] is word offset/4 + k of block i.
inline void Transpose8(const unsigned char *const p[8], size_t at, __m256i x[8])
{
    const __m256i r0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p[0] + at));
    const __m256i r1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p[1] + at));
    const __m256i r2 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p[2] + at));
    const __m256i r3 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p[3] + at));
    const __m256i r4 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p[4] + at));
    const __m256i r5 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p[5] + at));
    const __m256i r6 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p[6] + at));
    const __m256i r7 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p[7] + at));
    // Rows i and i+1 interleaved by words: in each 128-bit half, words
    // (i0 i+1_0 i1 i+1_1) and (i2 i+1_2 i3 i+1_3); the upper half the same
    // for words 4 to 7.
    const __m256i t0 = _mm256_unpacklo_epi32(r0, r1), t1 = _mm256_unpackhi_epi32(r0, r1);
    const __m256i t2 = _mm256_unpacklo_epi32(r2, r3), t3 = _mm256_unpackhi_epi32(r2, r3);
    const __m256i t4 = _mm256_unpacklo_epi32(r4, r5), t5 = _mm256_unpackhi_epi32(r4, r5);
    const __m256i t6 = _mm256_unpacklo_epi32(r6, r7), t7 = _mm256_unpackhi_epi32(r6, r7);
    // Then by pairs: word k of rows 0 to 3 in the lower half, word k + 4 of
    // them in the upper half (u0: k = 0, u1: 1, u2: 2, u3: 3); u4 to u7 the
    // same for rows 4 to 7.
    const __m256i u0 = _mm256_unpacklo_epi64(t0, t2), u1 = _mm256_unpackhi_epi64(t0, t2);
    const __m256i u2 = _mm256_unpacklo_epi64(t1, t3), u3 = _mm256_unpackhi_epi64(t1, t3);
    const __m256i u4 = _mm256_unpacklo_epi64(t4, t6), u5 = _mm256_unpackhi_epi64(t4, t6);
    const __m256i u6 = _mm256_unpacklo_epi64(t5, t7), u7 = _mm256_unpackhi_epi64(t5, t7);
    // Lower halves together give words 0 to 3, upper halves words 4 to 7.
    x[0] = _mm256_permute2x128_si256(u0, u4, 0x20);
    x[1] = _mm256_permute2x128_si256(u1, u5, 0x20);
    x[2] = _mm256_permute2x128_si256(u2, u6, 0x20);
    x[3] = _mm256_permute2x128_si256(u3, u7, 0x20);
    x[4] = _mm256_permute2x128_si256(u0, u4, 0x31);
    x[5] = _mm256_permute2x128_si256(u1, u5, 0x31);
    x[6] = _mm256_permute2x128_si256(u2, u6, 0x31);
    x[7] = _mm256_permute2x128_si256(u3, u7, 0x31);
}

} // namespace
