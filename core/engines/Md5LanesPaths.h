// The block functions behind Md5Lanes and Md5Lanes16: each digests whole
// 64-byte blocks of up to eight (or sixteen) MD5 streams side by side and
// leaves every chaining value exactly where the scalar engine (Md5.h) would.
// Declared here for the engine itself, its tests and its benchmarks.
//
// The 64 steps are written once over the vector width (internal/
// Md5LanesSteps.h) and stamped for each: an array of words that any compiler
// builds (the "generic" paths, which also carry every lane count through the
// same schedule on processors without the wide vectors), AVX2 (eight lanes in
// a 256-bit register, sixteen in two), and AVX-512 (sixteen lanes in a 512-bit
// register; eight in a 256-bit one with the AVX-512 rotation and three-input
// logic). Each stamp lives in its own file, built for its instruction set.
#pragma once

#include <cstddef>
#include <cstdint>

// The chaining values of N lanes, word by word: State[k][lane] is word k
// (A, B, C, D) of that lane, so that one row fills a register of N words.
template <int N>
using Md5LaneStatesOf = uint32_t[4][N];
using Md5LaneStates = Md5LaneStatesOf<8>;

// Digests `blocks` whole blocks of every lane whose bit is set in `lanes`
// (bit i for lane i; at least one), lane i reading from data[i] onwards. The
// other lanes' chaining values stay as they are and their pointers are not
// read. Any alignment.
template <int N>
using Md5LanesBlocksFunctionOf = void (*)(Md5LaneStatesOf<N> &state, const unsigned char *const data[N],
                                          unsigned lanes, size_t blocks);
using Md5LanesBlocksFunction = Md5LanesBlocksFunctionOf<8>;

// One lane after the other with the scalar engine; runs everywhere.
template <int N>
void Md5LanesBlocksPortable(Md5LaneStatesOf<N> &state, const unsigned char *const data[N], unsigned lanes,
                            size_t blocks);
extern template void Md5LanesBlocksPortable<8>(Md5LaneStatesOf<8> &, const unsigned char *const[8], unsigned,
                                                size_t);
extern template void Md5LanesBlocksPortable<16>(Md5LaneStatesOf<16> &, const unsigned char *const[16], unsigned,
                                                 size_t);

// All lanes at once in arrays of words; runs everywhere.
void Md5LanesBlocksGeneric8(Md5LaneStatesOf<8> &state, const unsigned char *const data[8], unsigned lanes,
                            size_t blocks);
void Md5LanesBlocksGeneric16(Md5LaneStatesOf<16> &state, const unsigned char *const data[16], unsigned lanes,
                             size_t blocks);

// Measured on a Zen 3 processor with AVX2 and the SHA instructions, no
// AVX-512, by processor time: eight AVX2 lanes digest 3.3 GB/s against
// 0.67 GB/s for one scalar stream. SHA-256 with the SHA instructions
// (libcrypto) already runs 1.36 GB/s, about what eight AVX2 lanes of SHA-256
// would reach, so it gains nothing from lanes there. AVX-512 brings a
// one-operation rotation and three-input logic, cutting a step from about
// ten operations to six, and twice the lanes.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define SUMCROW_MD5_LANES_X86 1
// Eight lanes in 256-bit registers; sixteen in pairs of them. Only when
// ThisCpu().Avx2.
void Md5LanesBlocksAvx2(Md5LaneStatesOf<8> &state, const unsigned char *const data[8], unsigned lanes,
                        size_t blocks);
void Md5LanesBlocksAvx2Pair(Md5LaneStatesOf<16> &state, const unsigned char *const data[16], unsigned lanes,
                            size_t blocks);
// Sixteen lanes in 512-bit registers, only when ThisCpu().Avx512f; eight in
// 256-bit registers with the same operations, only when ThisCpu().Avx512vl.
void Md5LanesBlocksAvx512(Md5LaneStatesOf<16> &state, const unsigned char *const data[16], unsigned lanes,
                          size_t blocks);
void Md5LanesBlocksAvx512Vl(Md5LaneStatesOf<8> &state, const unsigned char *const data[8], unsigned lanes,
                            size_t blocks);
#endif

template <int N>
struct Md5LanesPathOf {
    const char *Name;
    Md5LanesBlocksFunctionOf<N> Blocks;
    // With fewer lanes than this holding whole blocks, the engine digests
    // them with the portable function: a vector step costs the same however
    // few of its lanes carry a stream, and a lone stream runs faster on its
    // own. 1 means Blocks runs whatever the count.
    int FewestLanes;
};
using Md5LanesPath = Md5LanesPathOf<8>;

constexpr int Md5LanesMostPaths = 4;

// The paths this processor can run, from the portable one to the fastest;
// the last one is what the engine uses unless told otherwise. Returns how
// many were written (at most Md5LanesMostPaths). The generic path is listed
// but never last: it exists to run the lanes' schedule everywhere.
int Md5LanesUsablePaths(Md5LanesPathOf<8> paths[Md5LanesMostPaths]);
int Md5LanesUsablePaths(Md5LanesPathOf<16> paths[Md5LanesMostPaths]);

// 16 where this processor runs sixteen lanes in one register (AVX-512),
// otherwise 8: the engine a caller free to choose should take.
int Md5LanesBestCount();
