// CRC-32 as recorded in SFV files (CRC-32/ISO-HDLC): reflected polynomial
// 0xEDB88320, register starting at 0xFFFFFFFF, complemented at the end.
//
// The register is a plain value owned by the caller. Crc32Feed picks the
// fastest implementation this processor supports, once; every implementation
// leaves the register exactly where the byte-at-a-time reference would.
#pragma once

#include <cstddef>
#include <cstdint>

extern const uint32_t Crc32Table[256];

inline uint32_t Crc32Start() { return 0xFFFFFFFFu; }
uint32_t Crc32Feed(uint32_t reg, const void *data, size_t length);
inline uint32_t Crc32Finish(uint32_t reg) { return reg ^ 0xFFFFFFFFu; }

// One table lookup, one shift and one XOR per byte: the definition that the
// faster paths are checked against.
uint32_t Crc32FeedReference(uint32_t reg, const void *data, size_t length);
