// CRC-32 as SFV files record it: the byte-at-a-time definition, and the choice
// of the implementation that Crc32Feed runs.
//
// Bits are coefficients of polynomials over GF(2), where adding is XOR. This
// CRC takes each byte least significant bit first, so a message of n bits is
// the polynomial M(x) whose coefficient of x^(n-1) is bit 0 of the first byte
// and whose constant term is bit 7 of the last byte. Its CRC is the remainder
// of M(x) * x^32 divided by
//
//     G(x) = x^32 + x^26 + x^23 + x^22 + x^16 + x^12 + x^11 + x^10 + x^8
//            + x^7 + x^5 + x^4 + x^2 + x + 1,
//
// after complementing the first 32 bits of the message (the register starts
// at 0xFFFFFFFF) and then the remainder itself (Crc32Finish).
//
// The register holds a remainder, a polynomial of degree below 32, "reflected":
// bit i of the register is the coefficient of x^(31-i). In that order G(x)
// without its x^32 term reads 0xEDB88320.
//
// One bit at a time. Let R be the remainder of the message so far times x^32.
// Appending a bit b makes it (R * x + b * x^32) mod G. Multiplying by x moves
// each coefficient one place toward bit 0, a right shift; the coefficient that
// leaves bit 0 becomes x^32, which is congruent to G(x) - x^32 = 0xEDB88320.
// The new bit enters at x^32 as well, so XOR it into bit 0 first:
//
//     reg ^= b;  reg = (reg & 1) ? (reg >> 1) ^ 0xEDB88320 : reg >> 1;
//
// One byte at a time. Eight such steps take eight bits out of bit 0: the low
// byte of the register XOR the data byte. What those bits add to the rest of
// the register depends on that byte alone, so it is read from a table of 256
// entries, entry n being eight steps applied to the register n:
//
//     reg = (reg >> 8) ^ Crc32Table[(reg ^ byte) & 0xFF];
//
// This is Crc32FeedReference, the definition that every faster path must
// match. Two facts follow from it that those paths rely on. The step is linear:
// XORing the register into the next four bytes of data and starting from a
// zero register gives the same register. And from a zero register, zero bytes
// leave it zero, so a leading run of zero bytes may be added or dropped.
#include "Crc32.h"

#include "CpuFeatures.h"
#include "Crc32Paths.h"

#include <array>
#include <atomic>

namespace {

constexpr std::array<uint32_t, 256> MakeTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> Table = MakeTable();
static_assert(Table[1] == 0x77073096u && Table[255] == 0x2D02EF8Du);

} // namespace

const uint32_t Crc32Table[256] = {
#define E(i) Table[i], Table[i + 1], Table[i + 2], Table[i + 3]
#define R(i) E(i), E(i + 4), E(i + 8), E(i + 12)
    R(0), R(16), R(32), R(48), R(64), R(80), R(96), R(112),
    R(128), R(144), R(160), R(176), R(192), R(208), R(224), R(240)
#undef R
#undef E
};

uint32_t Crc32FeedReference(uint32_t reg, const void *data, size_t length)
{
    const auto *p = static_cast<const unsigned char *>(data);
    for (size_t i = 0; i < length; ++i)
        reg = (reg >> 8) ^ Crc32Table[(reg ^ p[i]) & 0xFF];
    return reg;
}

int Crc32UsablePaths(Crc32Path paths[8])
{
    int n = 0;
    paths[n++] = {"reference", Crc32FeedReference};
    paths[n++] = {"slicing16", Crc32FeedSlicing16};
#ifdef SUMCROW_CRC32_CLMUL
    if (ThisCpu().Pclmul)
        paths[n++] = {"clmul", Crc32FeedClmul};
    if (ThisCpu().Vpclmul)
        paths[n++] = {"vclmul", Crc32FeedVclmul};
    if (ThisCpu().Vpclmul512)
        paths[n++] = {"vclmul512", Crc32FeedVclmul512};
#endif
    return n;
}

namespace {

// The first call picks the path and puts it in place of itself; every later
// call goes straight to the chosen path. Two threads racing through the first
// call both store the same choice.
uint32_t ChooseAndFeed(uint32_t reg, const void *data, size_t length);
std::atomic<Crc32FeedFunction> Chosen{ChooseAndFeed};

uint32_t ChooseAndFeed(uint32_t reg, const void *data, size_t length)
{
    Crc32Path paths[8];
    const Crc32FeedFunction fastest = paths[Crc32UsablePaths(paths) - 1].Feed;
    Chosen.store(fastest, std::memory_order_relaxed);
    return fastest(reg, data, length);
}

} // namespace

uint32_t Crc32Feed(uint32_t reg, const void *data, size_t length)
{
    return Chosen.load(std::memory_order_relaxed)(reg, data, length);
}
