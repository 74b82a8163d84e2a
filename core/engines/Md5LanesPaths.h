// The block functions behind Md5Lanes: each digests whole 64-byte blocks of
// up to eight MD5 streams side by side and leaves every chaining value
// exactly where the scalar engine (Md5.h) would. Declared here for the engine
// itself, its tests and its benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>

// The chaining values of the eight lanes, word by word: State[k][lane] is
// word k (A, B, C, D) of that lane, so that one row fills a 256-bit register.
using Md5LaneStates = uint32_t[4][8];

// Digests `blocks` whole blocks of every lane whose bit is set in `lanes`
// (bit i for lane i; at least one), lane i reading from data[i] onwards. The
// other lanes' chaining values stay as they are and their pointers are not
// read. Any alignment.
using Md5LanesBlocksFunction = void (*)(Md5LaneStates &state, const unsigned char *const data[8],
                                        unsigned lanes, size_t blocks);

// One lane after the other with the scalar engine; runs everywhere.
void Md5LanesBlocksPortable(Md5LaneStates &state, const unsigned char *const data[8], unsigned lanes,
                            size_t blocks);

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define SUMCROW_MD5_LANES_AVX2 1
// All eight lanes at once in 256-bit registers. Only when ThisCpu().Avx2.
void Md5LanesBlocksAvx2(Md5LaneStates &state, const unsigned char *const data[8], unsigned lanes,
                        size_t blocks);
#endif

struct Md5LanesPath {
    const char *Name;
    Md5LanesBlocksFunction Blocks;
    // With fewer lanes than this holding whole blocks, the engine digests
    // them with the portable function: a vector step costs the same however
    // few of its lanes carry a stream, and a lone stream runs faster on its
    // own. 1 means Blocks runs whatever the count.
    int FewestLanes;
};

// The paths this processor can run, from the portable one to the fastest;
// the last one is what Md5Lanes uses unless told otherwise. Returns how many
// were written (at most 4).
int Md5LanesUsablePaths(Md5LanesPath paths[4]);
