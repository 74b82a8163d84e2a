// Eight MD5 streams in the eight 32-bit lanes of 256-bit registers (AVX2).
//
// Every step of RFC 1321 section 3.4 is the same operation on every stream:
// with A, B, C and D each a register of eight chaining words, one per lane,
// and X the register of the eight streams' message words of that step, the
// step a = b + ((a + f(b, c, d) + x + t) <<< s) is written once and done for
// all eight. Lanes never exchange bits, so each lane computes exactly what the
// scalar engine computes for its stream.
//
// The message words arrive the other way round: each stream's block is 16
// consecutive words in memory, and a register needs word k of eight blocks.
// Each half block (eight words) of the eight streams is loaded as eight
// registers and transposed as an 8-by-8 matrix of words: interleave pairs of
// rows by words, then by pairs of words, then swap 128-bit halves.
//
// A step is a chain of dependent operations on b: the last operation of f, an
// addition, the rotation and the addition of b. Whatever depends only on c, d,
// x and t is formed first, as in the scalar code. AVX2 has no rotation, so it
// is two shifts and an OR, except by 16 bits, which is a byte shuffle. The
// chain is about one cycle longer than the scalar one, for eight streams.
//
// Lanes outside the mask read the same bytes as the first lane inside it, so
// that every load stays within the caller's memory; their results are
// dropped and their chaining words stored back unchanged.
#include "Md5LanesPaths.h"

#ifdef SUMCROW_MD5_LANES_AVX2

#include <immintrin.h>

namespace {

#define AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

AVX2_INLINE __m256i Add(__m256i a, __m256i b) { return _mm256_add_epi32(a, b); }
AVX2_INLINE __m256i Word(uint32_t w) { return _mm256_set1_epi32(static_cast<int>(w)); }

template <int S>
AVX2_INLINE __m256i Rotl(__m256i a)
{
    return _mm256_or_si256(_mm256_slli_epi32(a, S), _mm256_srli_epi32(a, 32 - S));
}

template <>
AVX2_INLINE __m256i Rotl<16>(__m256i a)
{
    const __m256i halves = _mm256_setr_epi8(2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13,
                                            2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13);
    return _mm256_shuffle_epi8(a, halves);
}

// Words offset/4 to offset/4 + 7 of the eight blocks at p[0..7] + at, as
// x[0..7]: lane i of x[k] is word offset/4 + k of block i.
AVX2_INLINE void Transpose(const unsigned char *const p[8], size_t at, __m256i x[8])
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

// The four kinds of step, as in the scalar engine:
// F(b, c, d) = d ^ (b & (c ^ d)); G(b, c, d) = (b & d) + (c & ~d), the two
// terms sharing no bit; H(b, c, d) = b ^ (c ^ d); I(b, c, d) = c ^ (b | ~d).
#define STEP_F(a, b, c, d, x, t, s)                                                                \
    a = Add(a, Add(x, Word(t)));                                                                   \
    a = Add(a, _mm256_xor_si256(d, _mm256_and_si256(b, _mm256_xor_si256(c, d))));                  \
    a = Add(Rotl<s>(a), b);
#define STEP_G(a, b, c, d, x, t, s)                                                                \
    a = Add(a, Add(Add(x, Word(t)), _mm256_andnot_si256(d, c)));                                   \
    a = Add(a, _mm256_and_si256(b, d));                                                            \
    a = Add(Rotl<s>(a), b);
#define STEP_H(a, b, c, d, x, t, s)                                                                \
    a = Add(a, Add(x, Word(t)));                                                                   \
    a = Add(a, _mm256_xor_si256(b, _mm256_xor_si256(c, d)));                                       \
    a = Add(Rotl<s>(a), b);
#define STEP_I(a, b, c, d, x, t, s)                                                                \
    a = Add(a, Add(x, Word(t)));                                                                   \
    a = Add(a, _mm256_xor_si256(c, _mm256_or_si256(b, _mm256_xor_si256(d, ones))));               \
    a = Add(Rotl<s>(a), b);

} // namespace

__attribute__((target("avx2"))) void Md5LanesBlocksAvx2(Md5LaneStates &state, const unsigned char *const data[8],
                                                        unsigned lanes, size_t blocks)
{
    const unsigned char *p[8];
    const unsigned char *stand_in = data[__builtin_ctz(lanes)];
    alignas(32) int32_t kept[8];
    for (int i = 0; i < 8; ++i) {
        const bool in = lanes & (1u << i);
        p[i] = in ? data[i] : stand_in;
        kept[i] = in ? -1 : 0;
    }
    const __m256i ones = _mm256_set1_epi32(-1);
    const __m256i a_in = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(state[0]));
    const __m256i b_in = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(state[1]));
    const __m256i c_in = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(state[2]));
    const __m256i d_in = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(state[3]));
    __m256i a = a_in, b = b_in, c = c_in, d = d_in;

    for (size_t at = 0; blocks != 0; --blocks, at += 64) {
        __m256i x[16];
        Transpose(p, at, x);
        Transpose(p, at + 32, x + 8);
        const __m256i a0 = a, b0 = b, c0 = c, d0 = d;

        STEP_F(a, b, c, d, x[0], 0xd76aa478, 7)   STEP_F(d, a, b, c, x[1], 0xe8c7b756, 12)
        STEP_F(c, d, a, b, x[2], 0x242070db, 17)  STEP_F(b, c, d, a, x[3], 0xc1bdceee, 22)
        STEP_F(a, b, c, d, x[4], 0xf57c0faf, 7)   STEP_F(d, a, b, c, x[5], 0x4787c62a, 12)
        STEP_F(c, d, a, b, x[6], 0xa8304613, 17)  STEP_F(b, c, d, a, x[7], 0xfd469501, 22)
        STEP_F(a, b, c, d, x[8], 0x698098d8, 7)   STEP_F(d, a, b, c, x[9], 0x8b44f7af, 12)
        STEP_F(c, d, a, b, x[10], 0xffff5bb1, 17) STEP_F(b, c, d, a, x[11], 0x895cd7be, 22)
        STEP_F(a, b, c, d, x[12], 0x6b901122, 7)  STEP_F(d, a, b, c, x[13], 0xfd987193, 12)
        STEP_F(c, d, a, b, x[14], 0xa679438e, 17) STEP_F(b, c, d, a, x[15], 0x49b40821, 22)

        STEP_G(a, b, c, d, x[1], 0xf61e2562, 5)   STEP_G(d, a, b, c, x[6], 0xc040b340, 9)
        STEP_G(c, d, a, b, x[11], 0x265e5a51, 14) STEP_G(b, c, d, a, x[0], 0xe9b6c7aa, 20)
        STEP_G(a, b, c, d, x[5], 0xd62f105d, 5)   STEP_G(d, a, b, c, x[10], 0x02441453, 9)
        STEP_G(c, d, a, b, x[15], 0xd8a1e681, 14) STEP_G(b, c, d, a, x[4], 0xe7d3fbc8, 20)
        STEP_G(a, b, c, d, x[9], 0x21e1cde6, 5)   STEP_G(d, a, b, c, x[14], 0xc33707d6, 9)
        STEP_G(c, d, a, b, x[3], 0xf4d50d87, 14)  STEP_G(b, c, d, a, x[8], 0x455a14ed, 20)
        STEP_G(a, b, c, d, x[13], 0xa9e3e905, 5)  STEP_G(d, a, b, c, x[2], 0xfcefa3f8, 9)
        STEP_G(c, d, a, b, x[7], 0x676f02d9, 14)  STEP_G(b, c, d, a, x[12], 0x8d2a4c8a, 20)

        STEP_H(a, b, c, d, x[5], 0xfffa3942, 4)   STEP_H(d, a, b, c, x[8], 0x8771f681, 11)
        STEP_H(c, d, a, b, x[11], 0x6d9d6122, 16) STEP_H(b, c, d, a, x[14], 0xfde5380c, 23)
        STEP_H(a, b, c, d, x[1], 0xa4beea44, 4)   STEP_H(d, a, b, c, x[4], 0x4bdecfa9, 11)
        STEP_H(c, d, a, b, x[7], 0xf6bb4b60, 16)  STEP_H(b, c, d, a, x[10], 0xbebfbc70, 23)
        STEP_H(a, b, c, d, x[13], 0x289b7ec6, 4)  STEP_H(d, a, b, c, x[0], 0xeaa127fa, 11)
        STEP_H(c, d, a, b, x[3], 0xd4ef3085, 16)  STEP_H(b, c, d, a, x[6], 0x04881d05, 23)
        STEP_H(a, b, c, d, x[9], 0xd9d4d039, 4)   STEP_H(d, a, b, c, x[12], 0xe6db99e5, 11)
        STEP_H(c, d, a, b, x[15], 0x1fa27cf8, 16) STEP_H(b, c, d, a, x[2], 0xc4ac5665, 23)

        STEP_I(a, b, c, d, x[0], 0xf4292244, 6)   STEP_I(d, a, b, c, x[7], 0x432aff97, 10)
        STEP_I(c, d, a, b, x[14], 0xab9423a7, 15) STEP_I(b, c, d, a, x[5], 0xfc93a039, 21)
        STEP_I(a, b, c, d, x[12], 0x655b59c3, 6)  STEP_I(d, a, b, c, x[3], 0x8f0ccc92, 10)
        STEP_I(c, d, a, b, x[10], 0xffeff47d, 15) STEP_I(b, c, d, a, x[1], 0x85845dd1, 21)
        STEP_I(a, b, c, d, x[8], 0x6fa87e4f, 6)   STEP_I(d, a, b, c, x[15], 0xfe2ce6e0, 10)
        STEP_I(c, d, a, b, x[6], 0xa3014314, 15)  STEP_I(b, c, d, a, x[13], 0x4e0811a1, 21)
        STEP_I(a, b, c, d, x[4], 0xf7537e82, 6)   STEP_I(d, a, b, c, x[11], 0xbd3af235, 10)
        STEP_I(c, d, a, b, x[2], 0x2ad7d2bb, 15)  STEP_I(b, c, d, a, x[9], 0xeb86d391, 21)

        a = Add(a, a0);
        b = Add(b, b0);
        c = Add(c, c0);
        d = Add(d, d0);
    }

    const __m256i keep = _mm256_load_si256(reinterpret_cast<const __m256i *>(kept));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(state[0]), _mm256_blendv_epi8(a_in, a, keep));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(state[1]), _mm256_blendv_epi8(b_in, b, keep));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(state[2]), _mm256_blendv_epi8(c_in, c, keep));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(state[3]), _mm256_blendv_epi8(d_in, d, keep));
}

#undef STEP_F
#undef STEP_G
#undef STEP_H
#undef STEP_I
#undef AVX2_INLINE

#endif
