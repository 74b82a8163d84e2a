// The 64 steps of MD5 (RFC 1321 section 3.4) on as many streams as a vector
// has 32-bit lanes, written once for every vector width.
//
// With A, B, C and D each a vector of chaining words, one per lane, and X the
// vector of the streams' message words of that step, the step
// a = b + ((a + f(b, c, d) + x + t) <<< s) is the same operation on every
// lane. Lanes never exchange bits, so each lane computes exactly what the
// scalar engine computes for its stream.
//
// The vector type V gives the operations, all static:
//
//     using Reg;                      the vector
//     static constexpr int Lanes;     its 32-bit lanes
//     Reg Add(Reg, Reg);
//     Reg Word(uint32_t);             the word in every lane
//     template <int S> Reg Rotl(Reg);
//     Reg F(Reg b, Reg c, Reg d);     d ^ (b & (c ^ d))
//     Reg AndNot(Reg d, Reg c);       c & ~d
//     Reg And(Reg b, Reg d);
//     Reg H(Reg b, Reg c, Reg d);     b ^ c ^ d
//     Reg I(Reg b, Reg c, Reg d);     c ^ (b | ~d)
//     Reg Load(const uint32_t *);     Lanes words
//     void StoreLanes(uint32_t *, Reg, unsigned lanes);  only the lanes in the mask
//     void LoadWords(const unsigned char *const p[Lanes], size_t at, Reg x[16]);
//                                     lane i of x[k] is little-endian word k of
//                                     the block at p[i] + at
//
// G(b, c, d) = (b & d) | (c & ~d) is added as two terms that share no bit,
// (b & d) + (c & ~d), so that the term without b is formed off the chain of
// dependent steps, as in the scalar engine.
//
// This header is included by each file that stamps one width, after that
// file has named the instruction set its functions are built for; V must be
// a type of that file alone (an unnamed namespace), so that every stamp stays
// in its file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace md5lanes {

#define SUMCROW_MD5_STEP_F(a, b, c, d, x, t, s)                                                    \
    a = V::Add(a, V::Add(x, V::Word(t)));                                                          \
    a = V::Add(a, V::F(b, c, d));                                                                  \
    a = V::Add(V::template Rotl<s>(a), b);
#define SUMCROW_MD5_STEP_G(a, b, c, d, x, t, s)                                                    \
    a = V::Add(a, V::Add(V::Add(x, V::Word(t)), V::AndNot(d, c)));                                 \
    a = V::Add(a, V::And(b, d));                                                                   \
    a = V::Add(V::template Rotl<s>(a), b);
#define SUMCROW_MD5_STEP_H(a, b, c, d, x, t, s)                                                    \
    a = V::Add(a, V::Add(x, V::Word(t)));                                                          \
    a = V::Add(a, V::H(b, c, d));                                                                  \
    a = V::Add(V::template Rotl<s>(a), b);
#define SUMCROW_MD5_STEP_I(a, b, c, d, x, t, s)                                                    \
    a = V::Add(a, V::Add(x, V::Word(t)));                                                          \
    a = V::Add(a, V::I(b, c, d));                                                                  \
    a = V::Add(V::template Rotl<s>(a), b);

// Digests `blocks` whole blocks of every lane whose bit is set in `lanes`
// (at least one). Lanes outside the mask read the same bytes as the first
// lane inside it, so that every load stays within the caller's memory; their
// results are dropped and their chaining words stay as they were.
template <class V>
inline void Blocks(uint32_t (&state)[4][V::Lanes], const unsigned char *const data[V::Lanes], unsigned lanes,
                   size_t blocks)
{
    using Reg = typename V::Reg;
    const unsigned char *p[V::Lanes];
    int first = 0;
    while (!(lanes & (1u << first)))
        ++first;
    const unsigned char *stand_in = data[first];
    for (int i = 0; i < V::Lanes; ++i)
        p[i] = (lanes & (1u << i)) ? data[i] : stand_in;
    Reg a = V::Load(state[0]), b = V::Load(state[1]), c = V::Load(state[2]), d = V::Load(state[3]);

    for (size_t at = 0; blocks != 0; --blocks, at += 64) {
        Reg x[16];
        V::LoadWords(p, at, x);
        const Reg a0 = a, b0 = b, c0 = c, d0 = d;

        SUMCROW_MD5_STEP_F(a, b, c, d, x[0], 0xd76aa478, 7)   SUMCROW_MD5_STEP_F(d, a, b, c, x[1], 0xe8c7b756, 12)
        SUMCROW_MD5_STEP_F(c, d, a, b, x[2], 0x242070db, 17)  SUMCROW_MD5_STEP_F(b, c, d, a, x[3], 0xc1bdceee, 22)
        SUMCROW_MD5_STEP_F(a, b, c, d, x[4], 0xf57c0faf, 7)   SUMCROW_MD5_STEP_F(d, a, b, c, x[5], 0x4787c62a, 12)
        SUMCROW_MD5_STEP_F(c, d, a, b, x[6], 0xa8304613, 17)  SUMCROW_MD5_STEP_F(b, c, d, a, x[7], 0xfd469501, 22)
        SUMCROW_MD5_STEP_F(a, b, c, d, x[8], 0x698098d8, 7)   SUMCROW_MD5_STEP_F(d, a, b, c, x[9], 0x8b44f7af, 12)
        SUMCROW_MD5_STEP_F(c, d, a, b, x[10], 0xffff5bb1, 17) SUMCROW_MD5_STEP_F(b, c, d, a, x[11], 0x895cd7be, 22)
        SUMCROW_MD5_STEP_F(a, b, c, d, x[12], 0x6b901122, 7)  SUMCROW_MD5_STEP_F(d, a, b, c, x[13], 0xfd987193, 12)
        SUMCROW_MD5_STEP_F(c, d, a, b, x[14], 0xa679438e, 17) SUMCROW_MD5_STEP_F(b, c, d, a, x[15], 0x49b40821, 22)

        SUMCROW_MD5_STEP_G(a, b, c, d, x[1], 0xf61e2562, 5)   SUMCROW_MD5_STEP_G(d, a, b, c, x[6], 0xc040b340, 9)
        SUMCROW_MD5_STEP_G(c, d, a, b, x[11], 0x265e5a51, 14) SUMCROW_MD5_STEP_G(b, c, d, a, x[0], 0xe9b6c7aa, 20)
        SUMCROW_MD5_STEP_G(a, b, c, d, x[5], 0xd62f105d, 5)   SUMCROW_MD5_STEP_G(d, a, b, c, x[10], 0x02441453, 9)
        SUMCROW_MD5_STEP_G(c, d, a, b, x[15], 0xd8a1e681, 14) SUMCROW_MD5_STEP_G(b, c, d, a, x[4], 0xe7d3fbc8, 20)
        SUMCROW_MD5_STEP_G(a, b, c, d, x[9], 0x21e1cde6, 5)   SUMCROW_MD5_STEP_G(d, a, b, c, x[14], 0xc33707d6, 9)
        SUMCROW_MD5_STEP_G(c, d, a, b, x[3], 0xf4d50d87, 14)  SUMCROW_MD5_STEP_G(b, c, d, a, x[8], 0x455a14ed, 20)
        SUMCROW_MD5_STEP_G(a, b, c, d, x[13], 0xa9e3e905, 5)  SUMCROW_MD5_STEP_G(d, a, b, c, x[2], 0xfcefa3f8, 9)
        SUMCROW_MD5_STEP_G(c, d, a, b, x[7], 0x676f02d9, 14)  SUMCROW_MD5_STEP_G(b, c, d, a, x[12], 0x8d2a4c8a, 20)

        SUMCROW_MD5_STEP_H(a, b, c, d, x[5], 0xfffa3942, 4)   SUMCROW_MD5_STEP_H(d, a, b, c, x[8], 0x8771f681, 11)
        SUMCROW_MD5_STEP_H(c, d, a, b, x[11], 0x6d9d6122, 16) SUMCROW_MD5_STEP_H(b, c, d, a, x[14], 0xfde5380c, 23)
        SUMCROW_MD5_STEP_H(a, b, c, d, x[1], 0xa4beea44, 4)   SUMCROW_MD5_STEP_H(d, a, b, c, x[4], 0x4bdecfa9, 11)
        SUMCROW_MD5_STEP_H(c, d, a, b, x[7], 0xf6bb4b60, 16)  SUMCROW_MD5_STEP_H(b, c, d, a, x[10], 0xbebfbc70, 23)
        SUMCROW_MD5_STEP_H(a, b, c, d, x[13], 0x289b7ec6, 4)  SUMCROW_MD5_STEP_H(d, a, b, c, x[0], 0xeaa127fa, 11)
        SUMCROW_MD5_STEP_H(c, d, a, b, x[3], 0xd4ef3085, 16)  SUMCROW_MD5_STEP_H(b, c, d, a, x[6], 0x04881d05, 23)
        SUMCROW_MD5_STEP_H(a, b, c, d, x[9], 0xd9d4d039, 4)   SUMCROW_MD5_STEP_H(d, a, b, c, x[12], 0xe6db99e5, 11)
        SUMCROW_MD5_STEP_H(c, d, a, b, x[15], 0x1fa27cf8, 16) SUMCROW_MD5_STEP_H(b, c, d, a, x[2], 0xc4ac5665, 23)

        SUMCROW_MD5_STEP_I(a, b, c, d, x[0], 0xf4292244, 6)   SUMCROW_MD5_STEP_I(d, a, b, c, x[7], 0x432aff97, 10)
        SUMCROW_MD5_STEP_I(c, d, a, b, x[14], 0xab9423a7, 15) SUMCROW_MD5_STEP_I(b, c, d, a, x[5], 0xfc93a039, 21)
        SUMCROW_MD5_STEP_I(a, b, c, d, x[12], 0x655b59c3, 6)  SUMCROW_MD5_STEP_I(d, a, b, c, x[3], 0x8f0ccc92, 10)
        SUMCROW_MD5_STEP_I(c, d, a, b, x[10], 0xffeff47d, 15) SUMCROW_MD5_STEP_I(b, c, d, a, x[1], 0x85845dd1, 21)
        SUMCROW_MD5_STEP_I(a, b, c, d, x[8], 0x6fa87e4f, 6)   SUMCROW_MD5_STEP_I(d, a, b, c, x[15], 0xfe2ce6e0, 10)
        SUMCROW_MD5_STEP_I(c, d, a, b, x[6], 0xa3014314, 15)  SUMCROW_MD5_STEP_I(b, c, d, a, x[13], 0x4e0811a1, 21)
        SUMCROW_MD5_STEP_I(a, b, c, d, x[4], 0xf7537e82, 6)   SUMCROW_MD5_STEP_I(d, a, b, c, x[11], 0xbd3af235, 10)
        SUMCROW_MD5_STEP_I(c, d, a, b, x[2], 0x2ad7d2bb, 15)  SUMCROW_MD5_STEP_I(b, c, d, a, x[9], 0xeb86d391, 21)

        a = V::Add(a, a0);
        b = V::Add(b, b0);
        c = V::Add(c, c0);
        d = V::Add(d, d0);
    }

    V::StoreLanes(state[0], a, lanes);
    V::StoreLanes(state[1], b, lanes);
    V::StoreLanes(state[2], c, lanes);
    V::StoreLanes(state[3], d, lanes);
}

#undef SUMCROW_MD5_STEP_F
#undef SUMCROW_MD5_STEP_G
#undef SUMCROW_MD5_STEP_H
#undef SUMCROW_MD5_STEP_I

} // namespace md5lanes
