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

// Why MD5 alone, and why no AVX-512 function (measured on a Zen 3 processor
// with AVX2 and the SHA instructions, no AVX-512; by processor time): eight
// lanes digest 3.3 GB/s against 0.67 GB/s for one scalar stream. SHA-256 with
// the SHA instructions (libcrypto) already runs 1.36 GB/s, about what eight
// AVX2 lanes of SHA-256 would reach (some 3,300 vector operations per eight
// blocks), so it gains nothing from lanes there. AVX-512 would bring a
// one-operation rotation and three-input logic, cutting a step from about ten
// operations to six, but cannot be run or tested on the machines we build on,
// and eight AVX2 lanes on each of two cores already digest several times what
// md5sum does.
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
