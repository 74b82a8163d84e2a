// CRC-32, sixteen bytes per step ("slicing by 16").
//
// Take sixteen bytes d[0..15] and XOR the register into d[0..3]; from then on
// the register is zero and the group alone decides the result. Because the
// byte step is linear, the register after the group is the XOR, over k, of
// the register after the group with every byte but d[k] set to zero. The zero
// bytes before d[k] leave a zero register unchanged, so that term is the
// register after the byte d[k] followed by 15 - k zero bytes: a function of
// d[k] alone, read from table 15 - k:
//
//     Slice[0][n]     = Crc32Table[n]                  (the byte, from zero)
//     Slice[j][n]     = one zero byte fed after Slice[j - 1][n]
//                     = (Slice[j - 1][n] >> 8) ^ Crc32Table[Slice[j - 1][n] & 0xFF]
//     register after  = Slice[15][d[0]] ^ Slice[14][d[1]] ^ ... ^ Slice[0][d[15]]
//
// Sixteen independent loads replace sixteen dependent steps. The 16 KiB of
// tables are generated at compile time. Fewer than sixteen bytes left over
// take the byte step.
#include "Crc32.h"
#include "Crc32Paths.h"

#include <array>

namespace {

using Slices = std::array<std::array<uint32_t, 256>, 16>;

constexpr Slices MakeSlices()
{
    Slices s{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        s[0][n] = c;
    }
    for (int j = 1; j < 16; ++j)
        for (int n = 0; n < 256; ++n)
            s[j][n] = (s[j - 1][n] >> 8) ^ s[0][s[j - 1][n] & 0xFF];
    return s;
}

constexpr Slices Slice = MakeSlices();

} // namespace

uint32_t Crc32FeedSlicing16(uint32_t reg, const void *data, size_t length)
{
    const auto *p = static_cast<const unsigned char *>(data);
    for (; length >= 16; length -= 16, p += 16) {
        reg = Slice[15][(reg ^ p[0]) & 0xFF] ^ Slice[14][((reg >> 8) ^ p[1]) & 0xFF]
            ^ Slice[13][((reg >> 16) ^ p[2]) & 0xFF] ^ Slice[12][(reg >> 24) ^ p[3]]
            ^ Slice[11][p[4]] ^ Slice[10][p[5]] ^ Slice[9][p[6]] ^ Slice[8][p[7]]
            ^ Slice[7][p[8]] ^ Slice[6][p[9]] ^ Slice[5][p[10]] ^ Slice[4][p[11]]
            ^ Slice[3][p[12]] ^ Slice[2][p[13]] ^ Slice[1][p[14]] ^ Slice[0][p[15]];
    }
    for (; length; --length, ++p)
        reg = (reg >> 8) ^ Crc32Table[(reg ^ *p) & 0xFF];
    return reg;
}
