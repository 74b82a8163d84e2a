// CRC-32 by folding with carry-less multiplication (PCLMULQDQ, VPCLMULQDQ).
//
// Standing in for a prefix. Write the message as P(x) * x^m + S(x), where S is
// the last m bits. Its register is the remainder of (P * x^m + S) * x^32, which
// depends on P only through P mod G. So any P' congruent to P may stand in for
// the prefix, and if P' is shorter it only lacks leading zero bytes, which a
// zero register ignores. The folding paths keep such a stand-in X of 128 bits:
// fed from a zero register, the 16 bytes of X give the register that the whole
// message so far gives. At the start X is the first 16 bytes of data with the
// incoming register XORed into the first four (see Crc32.cpp).
//
// One fold. Let D be the next 128 bits. The prefix X followed by D is the
// polynomial X * x^128 + D. Split X = H * x^64 + L, with H and L of degree
// below 64, H holding the earlier bits. Then
//
//     X * x^128 + D  ==  H * (x^192 mod G)  +  L * (x^128 mod G)  +  D   (mod G),
//
// and the right side has degree below 64 + 32, so it is a new X. Each fold
// costs two 64-by-32-bit carry-less multiplications and two XORs, and no bit
// of the sum carries into another. Folding over F bits instead of 128 takes
// the constants x^(F+64) mod G and x^F mod G.
//
// Four lanes. Sixteen bytes per fold would leave the processor waiting on the
// multiplier's latency, so four lanes X0..X3 hold four consecutive 16-byte
// pieces and each folds over 512 bits into its counterpart in the next 64
// bytes; the four chains are independent. At the end X0 folds over 128 bits
// into X1, that into X2 and that into X3; leftover whole 16-byte pieces fold in
// one at a time; X goes through the table step from a zero register, and the
// last bytes (fewer than 16) follow by the table step as well.
//
// Bit order. PCLMULQDQ multiplies two 64-bit values as polynomials in which
// bit i is the coefficient of x^i. Our values are reflected: in a 128-bit lane
// loaded from memory (little-endian), bit i is the coefficient of x^(127-i), so
// the low 64 bits hold H (bit i: x^(63-i)) and the high 64 bits hold L. A
// constant K of degree below 32 is kept reflected in the low 32 bits of a
// 64-bit half (bit j: x^(31-j)). Bit i + j of the product, read back as a
// reflected 128-bit lane, is the coefficient of
//
//     x^(127-i-j) = x^(63-i) * x^(31-j) * x^33,
//
// so the multiplier gives H * K * x^33. To get H * x^(F+64) take
// K = x^(F+64-33) mod G, and for L take K = x^(F-33) mod G. The product fills
// bits 0 to 94 of the lane: nothing is lost. The constants are computed at
// compile time by multiplying x^0 by x, one bit step at a time.
//
// VPCLMULQDQ does the same on both 128-bit halves of a 256-bit register: four
// 256-bit lanes fold over 1024 bits, then into one another over 256 bits, and
// the two halves of the last over 128 bits. With AVX-512 the same is done on
// 512-bit registers: four lanes fold over 2048 bits, then into one another over
// 512 bits, and the last one's two 256-bit halves over 256 bits.
#include "Crc32Paths.h"

#ifdef SUMCROW_CRC32_CLMUL

#include <immintrin.h>

namespace {

// x^n mod G, reflected in 32 bits.
constexpr uint64_t XPowMod(unsigned n)
{
    uint32_t r = 0x80000000u;
    for (unsigned i = 0; i < n; ++i)
        r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
    return r;
}

// The multipliers of the first (low) and the second (high) 64 bits of a lane
// that folds over Bits bits, fixed at compile time.
template <unsigned Bits>
struct FoldOver {
    static constexpr long long First = static_cast<long long>(XPowMod(Bits + 64 - 33));
    static constexpr long long Second = static_cast<long long>(XPowMod(Bits - 33));
};

template <unsigned Bits>
__attribute__((target("pclmul"))) inline __m128i Multipliers()
{
    return _mm_set_epi64x(FoldOver<Bits>::Second, FoldOver<Bits>::First);
}

inline __m128i Load(const unsigned char *p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

__attribute__((target("pclmul"))) inline __m128i Fold(__m128i x, __m128i k, __m128i next)
{
    const __m128i first = _mm_clmulepi64_si128(x, k, 0x00);
    const __m128i second = _mm_clmulepi64_si128(x, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(first, second), next);
}

// The register that the 16 bytes of X give from zero.
uint32_t Reduce(__m128i x)
{
    alignas(16) unsigned char bytes[16];
    _mm_store_si128(reinterpret_cast<__m128i *>(bytes), x);
    return Crc32FeedSlicing16(0, bytes, 16);
}

template <unsigned Bits>
__attribute__((target("avx2,pclmul,vpclmulqdq"))) inline __m256i Multipliers256()
{
    return _mm256_set_epi64x(FoldOver<Bits>::Second, FoldOver<Bits>::First, FoldOver<Bits>::Second,
                             FoldOver<Bits>::First);
}

__attribute__((target("avx2"))) inline __m256i Load256(const unsigned char *p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}

__attribute__((target("avx2,pclmul,vpclmulqdq"))) inline __m256i Fold256(__m256i y, __m256i k, __m256i next)
{
    const __m256i first = _mm256_clmulepi64_epi128(y, k, 0x00);
    const __m256i second = _mm256_clmulepi64_epi128(y, k, 0x11);
    return _mm256_xor_si256(_mm256_xor_si256(first, second), next);
}

template <unsigned Bits>
__attribute__((target("avx512f,pclmul,vpclmulqdq"))) inline __m512i Multipliers512()
{
    return _mm512_set_epi64(FoldOver<Bits>::Second, FoldOver<Bits>::First, FoldOver<Bits>::Second,
                            FoldOver<Bits>::First, FoldOver<Bits>::Second, FoldOver<Bits>::First,
                            FoldOver<Bits>::Second, FoldOver<Bits>::First);
}

__attribute__((target("avx512f"))) inline __m512i Load512(const unsigned char *p)
{
    return _mm512_loadu_si512(p);
}

// Both products and the next data in one three-way XOR.
__attribute__((target("avx512f,pclmul,vpclmulqdq"))) inline __m512i Fold512(__m512i z, __m512i k, __m512i next)
{
    const __m512i first = _mm512_clmulepi64_epi128(z, k, 0x00);
    const __m512i second = _mm512_clmulepi64_epi128(z, k, 0x11);
    return _mm512_ternarylogic_epi64(first, second, next, 0x96);
}

} // namespace

__attribute__((target("pclmul"))) uint32_t Crc32FeedClmul(uint32_t reg, const void *data, size_t length)
{
    const auto *p = static_cast<const unsigned char *>(data);
    if (length < 64)
        return Crc32FeedSlicing16(reg, p, length);

    const __m128i k512 = Multipliers<512>();
    const __m128i k128 = Multipliers<128>();
    __m128i x0 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(static_cast<int>(reg)));
    __m128i x1 = Load(p + 16);
    __m128i x2 = Load(p + 32);
    __m128i x3 = Load(p + 48);
    p += 64;
    length -= 64;
    for (; length >= 64; p += 64, length -= 64) {
        x0 = Fold(x0, k512, Load(p));
        x1 = Fold(x1, k512, Load(p + 16));
        x2 = Fold(x2, k512, Load(p + 32));
        x3 = Fold(x3, k512, Load(p + 48));
    }
    __m128i x = Fold(x0, k128, x1);
    x = Fold(x, k128, x2);
    x = Fold(x, k128, x3);
    for (; length >= 16; p += 16, length -= 16)
        x = Fold(x, k128, Load(p));
    return Crc32FeedSlicing16(Reduce(x), p, length);
}

__attribute__((target("avx2,pclmul,vpclmulqdq"))) uint32_t Crc32FeedVclmul(uint32_t reg, const void *data, size_t length)
{
    const auto *p = static_cast<const unsigned char *>(data);
    if (length < 256)
        return Crc32FeedClmul(reg, p, length);

    const __m256i k1024 = Multipliers256<1024>();
    const __m256i k256 = Multipliers256<256>();
    const __m128i k128 = Multipliers<128>();
    __m256i y0 = _mm256_xor_si256(Load256(p), _mm256_setr_epi32(static_cast<int>(reg), 0, 0, 0, 0, 0, 0, 0));
    __m256i y1 = Load256(p + 32);
    __m256i y2 = Load256(p + 64);
    __m256i y3 = Load256(p + 96);
    p += 128;
    length -= 128;
    for (; length >= 128; p += 128, length -= 128) {
        y0 = Fold256(y0, k1024, Load256(p));
        y1 = Fold256(y1, k1024, Load256(p + 32));
        y2 = Fold256(y2, k1024, Load256(p + 64));
        y3 = Fold256(y3, k1024, Load256(p + 96));
    }
    __m256i y = Fold256(y0, k256, y1);
    y = Fold256(y, k256, y2);
    y = Fold256(y, k256, y3);
    __m128i x = Fold(_mm256_castsi256_si128(y), k128, _mm256_extracti128_si256(y, 1));
    for (; length >= 16; p += 16, length -= 16)
        x = Fold(x, k128, Load(p));
    return Crc32FeedSlicing16(Reduce(x), p, length);
}

__attribute__((target("avx512f,avx2,pclmul,vpclmulqdq"))) uint32_t Crc32FeedVclmul512(uint32_t reg, const void *data,
                                                                                     size_t length)
{
    const auto *p = static_cast<const unsigned char *>(data);
    if (length < 512)
        return Crc32FeedVclmul(reg, p, length);

    const __m512i k2048 = Multipliers512<2048>();
    const __m512i k512 = Multipliers512<512>();
    const __m256i k256 = Multipliers256<256>();
    const __m128i k128 = Multipliers<128>();
    __m512i z0 = _mm512_xor_si512(Load512(p), _mm512_zextsi128_si512(_mm_cvtsi32_si128(static_cast<int>(reg))));
    __m512i z1 = Load512(p + 64);
    __m512i z2 = Load512(p + 128);
    __m512i z3 = Load512(p + 192);
    p += 256;
    length -= 256;
    for (; length >= 256; p += 256, length -= 256) {
        z0 = Fold512(z0, k2048, Load512(p));
        z1 = Fold512(z1, k2048, Load512(p + 64));
        z2 = Fold512(z2, k2048, Load512(p + 128));
        z3 = Fold512(z3, k2048, Load512(p + 192));
    }
    __m512i z = Fold512(z0, k512, z1);
    z = Fold512(z, k512, z2);
    z = Fold512(z, k512, z3);
    // The masked forms: the plain ones leave GCC 12 warning of undefined lanes.
    const __m256i low = _mm512_maskz_extracti64x4_epi64(0xFF, z, 0);
    const __m256i high = _mm512_maskz_extracti64x4_epi64(0xFF, z, 1);
    const __m256i y = Fold256(low, k256, high);
    __m128i x = Fold(_mm256_castsi256_si128(y), k128, _mm256_extracti128_si256(y, 1));
    for (; length >= 16; p += 16, length -= 16)
        x = Fold(x, k128, Load(p));
    return Crc32FeedSlicing16(Reduce(x), p, length);
}

#endif
