/*
 * Computes MD5 over input that arrives in pieces of any length. Md5Start sets up a context,
 * Md5Feed counts the bits and passes whole 64-byte blocks to Transform, and Md5Finish pads the
 * message and writes the digest. Bytes that do not fill a block wait in the context's Buffer, and
 * their number is derived from the bit count rather than stored. DigestToHex turns the finished
 * digest into text.
 */
#include "Md5.h"

#include <cstring>

namespace {

// n must be 1 to 31, since shifting a 32-bit value by 32 is undefined; the steps below use 4 to
// 23.
inline uint32_t Rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

inline uint32_t LoadLe(const unsigned char *p)
{
    // Building the word from single bytes works at any alignment and on any byte order: 01 02 03
    // 04 gives 0x04030201.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Changes only a. The calls rotate the roles of the four variables instead of moving their values,
// so the order of the steps matters. Sums wrap modulo 2^32.
#define STEP(f, a, b, c, d, x, t, s) a = b + Rotl(a + f(b, c, d) + x + t, s)
// Takes the bit of y where x is 1 and of z where x is 0; G below does the same with z choosing
// between x and y.
#define F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define G(x, y, z) ((y) ^ ((z) & ((x) ^ (y))))
#define H(x, y, z) ((x) ^ (y) ^ (z))
#define I(x, y, z) ((y) ^ ((x) | ~(z)))

// RFC 1321 section 3.4 on whole 64-byte blocks.
void Transform(uint32_t state[4], const unsigned char *block, size_t blocks)
{
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (; blocks; --blocks, block += 64) {
        uint32_t x[16];
        for (int i = 0; i < 16; ++i)
            x[i] = LoadLe(block + 4 * i);
        // Each block's result is added to the values it started from, so they are kept here until
        // the four rounds are done.
        const uint32_t a0 = a, b0 = b, c0 = c, d0 = d;

        STEP(F, a, b, c, d, x[0], 0xd76aa478, 7);   STEP(F, d, a, b, c, x[1], 0xe8c7b756, 12);
        STEP(F, c, d, a, b, x[2], 0x242070db, 17);  STEP(F, b, c, d, a, x[3], 0xc1bdceee, 22);
        STEP(F, a, b, c, d, x[4], 0xf57c0faf, 7);   STEP(F, d, a, b, c, x[5], 0x4787c62a, 12);
        STEP(F, c, d, a, b, x[6], 0xa8304613, 17);  STEP(F, b, c, d, a, x[7], 0xfd469501, 22);
        STEP(F, a, b, c, d, x[8], 0x698098d8, 7);   STEP(F, d, a, b, c, x[9], 0x8b44f7af, 12);
        STEP(F, c, d, a, b, x[10], 0xffff5bb1, 17); STEP(F, b, c, d, a, x[11], 0x895cd7be, 22);
        STEP(F, a, b, c, d, x[12], 0x6b901122, 7);  STEP(F, d, a, b, c, x[13], 0xfd987193, 12);
        STEP(F, c, d, a, b, x[14], 0xa679438e, 17); STEP(F, b, c, d, a, x[15], 0x49b40821, 22);

        // The second round takes the words from 1 on in steps of 5, modulo 16: 1, 6, 11, 0 and so
        // on.
        STEP(G, a, b, c, d, x[1], 0xf61e2562, 5);   STEP(G, d, a, b, c, x[6], 0xc040b340, 9);
        STEP(G, c, d, a, b, x[11], 0x265e5a51, 14); STEP(G, b, c, d, a, x[0], 0xe9b6c7aa, 20);
        STEP(G, a, b, c, d, x[5], 0xd62f105d, 5);   STEP(G, d, a, b, c, x[10], 0x02441453, 9);
        STEP(G, c, d, a, b, x[15], 0xd8a1e681, 14); STEP(G, b, c, d, a, x[4], 0xe7d3fbc8, 20);
        STEP(G, a, b, c, d, x[9], 0x21e1cde6, 5);   STEP(G, d, a, b, c, x[14], 0xc33707d6, 9);
        STEP(G, c, d, a, b, x[3], 0xf4d50d87, 14);  STEP(G, b, c, d, a, x[8], 0x455a14ed, 20);
        STEP(G, a, b, c, d, x[13], 0xa9e3e905, 5);  STEP(G, d, a, b, c, x[2], 0xfcefa3f8, 9);
        STEP(G, c, d, a, b, x[7], 0x676f02d9, 14);  STEP(G, b, c, d, a, x[12], 0x8d2a4c8a, 20);

        // Here the words start at 5 and go in steps of 3.
        STEP(H, a, b, c, d, x[5], 0xfffa3942, 4);   STEP(H, d, a, b, c, x[8], 0x8771f681, 11);
        STEP(H, c, d, a, b, x[11], 0x6d9d6122, 16); STEP(H, b, c, d, a, x[14], 0xfde5380c, 23);
        STEP(H, a, b, c, d, x[1], 0xa4beea44, 4);   STEP(H, d, a, b, c, x[4], 0x4bdecfa9, 11);
        STEP(H, c, d, a, b, x[7], 0xf6bb4b60, 16);  STEP(H, b, c, d, a, x[10], 0xbebfbc70, 23);
        STEP(H, a, b, c, d, x[13], 0x289b7ec6, 4);  STEP(H, d, a, b, c, x[0], 0xeaa127fa, 11);
        STEP(H, c, d, a, b, x[3], 0xd4ef3085, 16);  STEP(H, b, c, d, a, x[6], 0x04881d05, 23);
        STEP(H, a, b, c, d, x[9], 0xd9d4d039, 4);   STEP(H, d, a, b, c, x[12], 0xe6db99e5, 11);
        STEP(H, c, d, a, b, x[15], 0x1fa27cf8, 16); STEP(H, b, c, d, a, x[2], 0xc4ac5665, 23);

        // The last round starts at word 0 and goes in steps of 7.
        STEP(I, a, b, c, d, x[0], 0xf4292244, 6);   STEP(I, d, a, b, c, x[7], 0x432aff97, 10);
        STEP(I, c, d, a, b, x[14], 0xab9423a7, 15); STEP(I, b, c, d, a, x[5], 0xfc93a039, 21);
        STEP(I, a, b, c, d, x[12], 0x655b59c3, 6);  STEP(I, d, a, b, c, x[3], 0x8f0ccc92, 10);
        STEP(I, c, d, a, b, x[10], 0xffeff47d, 15); STEP(I, b, c, d, a, x[1], 0x85845dd1, 21);
        STEP(I, a, b, c, d, x[8], 0x6fa87e4f, 6);   STEP(I, d, a, b, c, x[15], 0xfe2ce6e0, 10);
        STEP(I, c, d, a, b, x[6], 0xa3014314, 15);  STEP(I, b, c, d, a, x[13], 0x4e0811a1, 21);
        STEP(I, a, b, c, d, x[4], 0xf7537e82, 6);   STEP(I, d, a, b, c, x[11], 0xbd3af235, 10);
        STEP(I, c, d, a, b, x[2], 0x2ad7d2bb, 15);  STEP(I, b, c, d, a, x[9], 0xeb86d391, 21);

        a += a0; b += b0; c += c0; d += d0;
    }
    state[0] = a; state[1] = b; state[2] = c; state[3] = d;
}

// The elements not listed are zero, so this is one set bit followed by zero bits.
const unsigned char Padding[64] = {0x80};

} // namespace

// Needed before the first Md5Feed, and again before a context is reused after Md5Finish. A zero
// count also marks Buffer as empty, so its old bytes need no clearing.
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
    const auto *input = static_cast<const unsigned char *>(data);
    // Count is in bits, so after 70 bytes it is 560, and 6 bytes are waiting in Buffer.
    const uint32_t fill = (context.Count[0] >> 3) & 0x3F;
    const uint32_t low = context.Count[0] + (length << 3);
    // A sum smaller than one of its terms has wrapped, so a carry goes to the high word. The shift
    // by 3 loses the top three bits of length, which are added separately below.
    if (low < context.Count[0])
        ++context.Count[1];
    context.Count[0] = low;
    context.Count[1] += length >> 29;

    uint32_t i = 0;
    const uint32_t room = 64 - fill;
    // With 60 bytes waiting and 200 arriving, 4 complete the buffer, 192 are digested in place as
    // three blocks and the last 4 are kept. Buffer is therefore never left full.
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
    // The bit count is saved before padding, because feeding the padding advances Count.
    unsigned char bits[8];
    for (int i = 0; i < 8; ++i)
        bits[i] = static_cast<unsigned char>(context.Count[i / 4] >> (8 * (i % 4)));
    const uint32_t fill = (context.Count[0] >> 3) & 0x3F;
    // Pads to 56 bytes modulo 64, leaving room for the 8 count bytes. With 10 bytes waiting it
    // adds 46; with 60 it adds 60 and runs into another block. The most is 64, at 56 waiting,
    // which is the size of Padding.
    Md5Feed(context, Padding, fill < 56 ? 56 - fill : 120 - fill);
    Md5Feed(context, bits, 8);
    for (int i = 0; i < 16; ++i)
        digest[i] = static_cast<unsigned char>(context.State[i / 4] >> (8 * (i % 4)));
    // Wipe the state so that no trace of the input stays behind.
    volatile unsigned char *wipe = reinterpret_cast<volatile unsigned char *>(&context);
    // The volatile writes keep the compiler from dropping stores to a context that nothing reads
    // afterwards.
    for (size_t i = 0; i < sizeof context; ++i)
        wipe[i] = 0;
}

std::string DigestToHex(const unsigned char digest[16])
{
    static const char Digits[] = "0123456789ABCDEF";
    std::string hex(32, '0');
    for (int i = 0; i < 16; ++i) {
        hex[2 * i] = Digits[digest[i] >> 4];
        hex[2 * i + 1] = Digits[digest[i] & 0xF];
    }
    return hex;
}
