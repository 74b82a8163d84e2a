#include "Crc32.h"

#include <array>

namespace {

// Entry n is the reflected CRC of the single byte n: eight steps of shifting
// right, folding in the polynomial whenever a 1 bit falls out.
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

uint32_t Crc32Feed(uint32_t reg, const void *data, size_t length)
{
    return Crc32FeedReference(reg, data, length);
}
