// The implementations behind Crc32Feed. Each takes and returns the register
// exactly as the byte-at-a-time reference does, for any length and any
// alignment; Crc32Feed runs the fastest one this processor supports. Declared
// here for the engine itself, its tests and its benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>

using Crc32FeedFunction = uint32_t (*)(uint32_t reg, const void *data, size_t length);

// Sixteen bytes per step through sixteen tables; runs everywhere.
uint32_t Crc32FeedSlicing16(uint32_t reg, const void *data, size_t length);

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define SUMCROW_CRC32_CLMUL 1
// Folding with PCLMULQDQ, four 128-bit lanes. Only when ThisCpu().Pclmul.
uint32_t Crc32FeedClmul(uint32_t reg, const void *data, size_t length);
// Folding with VPCLMULQDQ, four 256-bit lanes. Only when ThisCpu().Vpclmul.
uint32_t Crc32FeedVclmul(uint32_t reg, const void *data, size_t length);
// Folding with VPCLMULQDQ, four 512-bit lanes. Only when ThisCpu().Vpclmul512.
uint32_t Crc32FeedVclmul512(uint32_t reg, const void *data, size_t length);
#endif

struct Crc32Path {
    const char *Name;
    Crc32FeedFunction Feed;
};

// The paths this processor can run, from the reference to the fastest; the
// last one is what Crc32Feed uses. Returns how many were written (at most 8).
int Crc32UsablePaths(Crc32Path paths[8]);
