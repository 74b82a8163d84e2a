// MD5 (RFC 1321). Feeding tops up a partial block, transforms every further
// whole block straight from the caller's bytes, and keeps only the tail (fewer
// than 64 bytes) in the context's buffer.
#include "Md5.h"

#include "HexText.h"

#include <cstring>

namespace {

inline uint32_t Rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// One little-endian word of the block; memcpy lets the compiler use a plain
// load whatever the alignment.
inline uint32_t LoadLe(const unsigned char *p)
{
    uint32_t w;
    std::memcpy(&w, p, 4);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    w = __builtin_bswap32(w);
#endif
    return w;
}

// The steps of RFC 1321 section 3.4, a = b + ((a + f(b, c, d) + x + t) <<< s),
// written so that the work waiting on b, the word computed just before, is as
// short as possible: the word and the constant are added first, and whatever
// depends only on c and d is formed while b is still being computed.
//
// F(b, c, d) = (b & c) | (~b & d) = d ^ (b & (c ^ d)).
// G(b, c, d) = (b & d) | (c & ~d): the two terms never share a bit, so their
//   OR is their sum, and c & ~d joins the sum before b is known.
// H(b, c, d) = b ^ c ^ d, with c ^ d formed first.
// I(b, c, d) = c ^ (b | ~d), with ~d formed first.
#define STEP_F(a, b, c, d, x, t, s)                                                                \
    a += (x) + (t);                                                                                \
    a += (d) ^ ((b) & ((c) ^ (d)));                                                                \
    a = Rotl(a, s) + (b);
#define STEP_G(a, b, c, d, x, t, s)                                                                \
    a += (x) + (t) + ((c) & ~(d));                                                                 \
    a += (b) & (d);                                                                                \
    a = Rotl(a, s) + (b);
#define STEP_H(a, b, c, d, x, t, s)                                                                \
    a += (x) + (t);                                                                                \
    a += (b) ^ ((c) ^ (d));                                                                        \
    a = Rotl(a, s) + (b);
#define STEP_I(a, b, c, d, x, t, s)                                                                \
    a += (x) + (t);                                                                                \
    a += (c) ^ ((b) | ~(d));                                                                       \
    a = Rotl(a, s) + (b);

// Whole 64-byte blocks, read straight from where they lie. The sixteen words
// are plain local values that the compiler keeps in registers where it can;
// no copy of the block is made.
void Transform(uint32_t state[4], const unsigned char *block, size_t blocks)
{
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (; blocks; --blocks, block += 64) {
        const uint32_t x0 = LoadLe(block), x1 = LoadLe(block + 4), x2 = LoadLe(block + 8),
                       x3 = LoadLe(block + 12), x4 = LoadLe(block + 16), x5 = LoadLe(block + 20),
                       x6 = LoadLe(block + 24), x7 = LoadLe(block + 28), x8 = LoadLe(block + 32),
                       x9 = LoadLe(block + 36), x10 = LoadLe(block + 40), x11 = LoadLe(block + 44),
                       x12 = LoadLe(block + 48), x13 = LoadLe(block + 52), x14 = LoadLe(block + 56),
                       x15 = LoadLe(block + 60);
        const uint32_t a0 = a, b0 = b, c0 = c, d0 = d;

        STEP_F(a, b, c, d, x0, 0xd76aa478, 7)   STEP_F(d, a, b, c, x1, 0xe8c7b756, 12)
        STEP_F(c, d, a, b, x2, 0x242070db, 17)  STEP_F(b, c, d, a, x3, 0xc1bdceee, 22)
        STEP_F(a, b, c, d, x4, 0xf57c0faf, 7)   STEP_F(d, a, b, c, x5, 0x4787c62a, 12)
        STEP_F(c, d, a, b, x6, 0xa8304613, 17)  STEP_F(b, c, d, a, x7, 0xfd469501, 22)
        STEP_F(a, b, c, d, x8, 0x698098d8, 7)   STEP_F(d, a, b, c, x9, 0x8b44f7af, 12)
        STEP_F(c, d, a, b, x10, 0xffff5bb1, 17) STEP_F(b, c, d, a, x11, 0x895cd7be, 22)
        STEP_F(a, b, c, d, x12, 0x6b901122, 7)  STEP_F(d, a, b, c, x13, 0xfd987193, 12)
        STEP_F(c, d, a, b, x14, 0xa679438e, 17) STEP_F(b, c, d, a, x15, 0x49b40821, 22)

        STEP_G(a, b, c, d, x1, 0xf61e2562, 5)   STEP_G(d, a, b, c, x6, 0xc040b340, 9)
        STEP_G(c, d, a, b, x11, 0x265e5a51, 14) STEP_G(b, c, d, a, x0, 0xe9b6c7aa, 20)
        STEP_G(a, b, c, d, x5, 0xd62f105d, 5)   STEP_G(d, a, b, c, x10, 0x02441453, 9)
        STEP_G(c, d, a, b, x15, 0xd8a1e681, 14) STEP_G(b, c, d, a, x4, 0xe7d3fbc8, 20)
        STEP_G(a, b, c, d, x9, 0x21e1cde6, 5)   STEP_G(d, a, b, c, x14, 0xc33707d6, 9)
        STEP_G(c, d, a, b, x3, 0xf4d50d87, 14)  STEP_G(b, c, d, a, x8, 0x455a14ed, 20)
        STEP_G(a, b, c, d, x13, 0xa9e3e905, 5)  STEP_G(d, a, b, c, x2, 0xfcefa3f8, 9)
        STEP_G(c, d, a, b, x7, 0x676f02d9, 14)  STEP_G(b, c, d, a, x12, 0x8d2a4c8a, 20)

        STEP_H(a, b, c, d, x5, 0xfffa3942, 4)   STEP_H(d, a, b, c, x8, 0x8771f681, 11)
        STEP_H(c, d, a, b, x11, 0x6d9d6122, 16) STEP_H(b, c, d, a, x14, 0xfde5380c, 23)
        STEP_H(a, b, c, d, x1, 0xa4beea44, 4)   STEP_H(d, a, b, c, x4, 0x4bdecfa9, 11)
        STEP_H(c, d, a, b, x7, 0xf6bb4b60, 16)  STEP_H(b, c, d, a, x10, 0xbebfbc70, 23)
        STEP_H(a, b, c, d, x13, 0x289b7ec6, 4)  STEP_H(d, a, b, c, x0, 0xeaa127fa, 11)
        STEP_H(c, d, a, b, x3, 0xd4ef3085, 16)  STEP_H(b, c, d, a, x6, 0x04881d05, 23)
        STEP_H(a, b, c, d, x9, 0xd9d4d039, 4)   STEP_H(d, a, b, c, x12, 0xe6db99e5, 11)
        STEP_H(c, d, a, b, x15, 0x1fa27cf8, 16) STEP_H(b, c, d, a, x2, 0xc4ac5665, 23)

        STEP_I(a, b, c, d, x0, 0xf4292244, 6)   STEP_I(d, a, b, c, x7, 0x432aff97, 10)
        STEP_I(c, d, a, b, x14, 0xab9423a7, 15) STEP_I(b, c, d, a, x5, 0xfc93a039, 21)
        STEP_I(a, b, c, d, x12, 0x655b59c3, 6)  STEP_I(d, a, b, c, x3, 0x8f0ccc92, 10)
        STEP_I(c, d, a, b, x10, 0xffeff47d, 15) STEP_I(b, c, d, a, x1, 0x85845dd1, 21)
        STEP_I(a, b, c, d, x8, 0x6fa87e4f, 6)   STEP_I(d, a, b, c, x15, 0xfe2ce6e0, 10)
        STEP_I(c, d, a, b, x6, 0xa3014314, 15)  STEP_I(b, c, d, a, x13, 0x4e0811a1, 21)
        STEP_I(a, b, c, d, x4, 0xf7537e82, 6)   STEP_I(d, a, b, c, x11, 0xbd3af235, 10)
        STEP_I(c, d, a, b, x2, 0x2ad7d2bb, 15)  STEP_I(b, c, d, a, x9, 0xeb86d391, 21)

        a += a0; b += b0; c += c0; d += d0;
    }
    state[0] = a; state[1] = b; state[2] = c; state[3] = d;
}

#undef STEP_F
#undef STEP_G
#undef STEP_H
#undef STEP_I

const unsigned char Padding[64] = {0x80};

} // namespace

void Md5Start(Md5Context &context)
{
    context.State[0] = 0x67452301u;
    context.State[1] = 0xEFCDAB89u;
    context.State[2] = 0x98BADCFEu;
    context.State[3] = 0x10325476u;
    context.Count[0] = context.Count[1] = 0;
}

void Md5Feed(Md5Context &context, const void *data, uint32_t length)
{
    if (length == 0)
        return;
    const auto *input = static_cast<const unsigned char *>(data);
    const uint32_t fill = (context.Count[0] >> 3) & 0x3F;
    const uint32_t low = context.Count[0] + (length << 3);
    if (low < context.Count[0])
        ++context.Count[1];
    context.Count[0] = low;
    context.Count[1] += length >> 29;

    uint32_t i = 0;
    const uint32_t room = 64 - fill;
    if (length >= room) {
        std::memcpy(context.Buffer + fill, input, room);
        Transform(context.State, context.Buffer, 1);
        i = room;
        const uint32_t whole = (length - i) / 64;
        Transform(context.State, input + i, whole);
        i += whole * 64;
        std::memcpy(context.Buffer, input + i, length - i);
    } else {
        std::memcpy(context.Buffer + fill, input, length);
    }
}

void Md5Finish(unsigned char digest[16], Md5Context &context)
{
    unsigned char bits[8];
    for (int i = 0; i < 8; ++i)
        bits[i] = static_cast<unsigned char>(context.Count[i / 4] >> (8 * (i % 4)));
    const uint32_t fill = (context.Count[0] >> 3) & 0x3F;
    Md5Feed(context, Padding, fill < 56 ? 56 - fill : 120 - fill);
    Md5Feed(context, bits, 8);
    for (int i = 0; i < 16; ++i)
        digest[i] = static_cast<unsigned char>(context.State[i / 4] >> (8 * (i % 4)));
    // Wipe the state so that no trace of the input stays behind.
    volatile unsigned char *wipe = reinterpret_cast<volatile unsigned char *>(&context);
    for (size_t i = 0; i < sizeof context; ++i)
        wipe[i] = 0;
}

std::string DigestToHex(const unsigned char digest[16])
{
    return BytesToHex(digest, 16);
}
