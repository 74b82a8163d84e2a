// The portable block function, and the lists of paths this processor runs.
#include "Md5LanesPaths.h"

#include "CpuFeatures.h"
#include "Md5.h"

#include <algorithm>

template <int N>
void Md5LanesBlocksPortable(Md5LaneStatesOf<N> &state, const unsigned char *const data[N], unsigned lanes,
                            size_t blocks)
{
    // The scalar engine started from the lane's chaining values with a zero
    // count: fed whole blocks, it transforms each of them and buffers nothing
    // but a copy of the first, which is wiped here.
    constexpr size_t PieceBlocks = size_t(1) << 24; // 1 GiB: its lengths are 32-bit
    for (int i = 0; i < N; ++i) {
        if (!(lanes & (1u << i)))
            continue;
        Md5Context context;
        for (int k = 0; k < 4; ++k)
            context.State[k] = state[k][i];
        context.Count[0] = context.Count[1] = 0;
        const unsigned char *p = data[i];
        for (size_t left = blocks; left != 0;) {
            const size_t n = std::min(left, PieceBlocks);
            Md5Feed(context, p, static_cast<uint32_t>(n * 64));
            p += n * 64;
            left -= n;
        }
        for (int k = 0; k < 4; ++k)
            state[k][i] = context.State[k];
        volatile unsigned char *wipe = context.Buffer;
        for (size_t b = 0; b < sizeof context.Buffer; ++b)
            wipe[b] = 0;
    }
}

template void Md5LanesBlocksPortable<8>(Md5LaneStatesOf<8> &, const unsigned char *const[8], unsigned, size_t);
template void Md5LanesBlocksPortable<16>(Md5LaneStatesOf<16> &, const unsigned char *const[16], unsigned, size_t);

// One stream alone digests faster with the scalar engine than in one lane of
// eight; from two streams on, the vector steps win. On a Zen 3, by processor
// time: one stream 0.42 GB/s in a lane, 0.70 GB/s scalar; two streams
// 0.84 GB/s in lanes (bench_engines, Md5Lanes/avx2_vectors/1 and /2 against
// Md5LanesScalar). On an AMD EPYC with AVX-512 (by processor time, on a busy
// machine; the scalar engine 0.68-0.71 GB/s for any count of streams), the
// AVX-512 paths give 0.32, 0.63 and 0.93-0.96 GB/s for one, two and three
// streams (eight lanes in 256-bit registers, and sixteen in 512-bit ones
// alike), and the pair of AVX2 registers 0.24, 0.47 and 0.70: so from three
// streams on, and from four on the pair. All of them full: AVX2 1.84 GB/s,
// AVX-512 on eight lanes 2.45, the AVX2 pair on sixteen 3.54, AVX-512 on
// sixteen 4.76 (Md5Lanes/avx2/8, Md5Lanes/avx512vl/8, Md5Lanes16/avx2_pair/16,
// Md5Lanes16/avx512/16).
int Md5LanesUsablePaths(Md5LanesPathOf<8> paths[Md5LanesMostPaths])
{
    int n = 0;
    paths[n++] = {"portable", Md5LanesBlocksPortable<8>, 1};
    paths[n++] = {"generic", Md5LanesBlocksGeneric8, 2};
#ifdef SUMCROW_MD5_LANES_X86
    if (ThisCpu().Avx2)
        paths[n++] = {"avx2", Md5LanesBlocksAvx2, 2};
    if (ThisCpu().Avx512vl)
        paths[n++] = {"avx512vl", Md5LanesBlocksAvx512Vl, 3};
#endif
    return n;
}

int Md5LanesUsablePaths(Md5LanesPathOf<16> paths[Md5LanesMostPaths])
{
    int n = 0;
    paths[n++] = {"portable", Md5LanesBlocksPortable<16>, 1};
    paths[n++] = {"generic", Md5LanesBlocksGeneric16, 2};
#ifdef SUMCROW_MD5_LANES_X86
    if (ThisCpu().Avx2)
        paths[n++] = {"avx2_pair", Md5LanesBlocksAvx2Pair, 4};
    if (ThisCpu().Avx512f)
        paths[n++] = {"avx512", Md5LanesBlocksAvx512, 3};
#endif
    return n;
}

int Md5LanesBestCount()
{
    return ThisCpu().Avx512f ? 16 : 8;
}
