// Up to eight (Md5Lanes) or sixteen (Md5Lanes16) MD5 streams digested side by
// side: the multi-buffer method.
//
// MD5 of one stream cannot go faster than its chain of dependent steps, but
// the steps of eight independent streams fit in the eight 32-bit lanes of a
// 256-bit register, and sixteen in a 512-bit one, and run at the cost of one.
// Md5LanesBestCount() (Md5LanesPaths.h) says which count a caller free to
// choose should run: sixteen where the processor has AVX-512F. Each lane
// holds one stream at its own position; a lane whose stream ends is finished
// and started again with the next stream while the others go on. Every digest
// is the one the scalar engine (Md5.h) gives for the same bytes, however they
// were fed.
//
// The caller's loop:
//
//     engine.Start(lane) for each stream it begins;
//     engine.Feed(lane, bytes, length) for each hungry lane it has bytes for;
//     engine.Compress(), which runs until some fed lane is hungry again;
//     engine.Finish(lane, digest) for a lane whose stream has no more bytes.
//
// Feed does not copy whole blocks: Compress reads them where they lie. Only
// the bytes that complete a block begun by an earlier feed, and the tail of a
// feed short of a block, are copied into the lane. The bytes must therefore
// stay in place and unchanged until the lane is hungry again, finished or
// started anew. A lane fed less than completes a block stays hungry; a lane
// left hungry simply waits, and Compress goes on with the others.
//
// The object holds everything in itself (about 1 KiB for eight lanes, 2 KiB
// for sixteen) and allocates nothing.
// One object is used by one thread at a time.
#pragma once

#include "Md5LanesPaths.h"

#include <cstddef>
#include <cstdint>

template <int N>
class Md5LanesOf {
public:
    static_assert(N == 8 || N == 16);
    static constexpr int LaneCount = N;
    static constexpr size_t DigestBytes = 16;

    // On the fastest path this processor runs.
    Md5LanesOf();
    // On the given path (tests and benchmarks force each path this way).
    explicit Md5LanesOf(const Md5LanesPathOf<N> &path);

    const char *PathName() const { return path.Name; }

    // Begins a new stream in the lane, dropping whatever it held.
    void Start(int lane);
    // Hands the lane the next bytes of its stream; any length, 0 included.
    // Only for a hungry lane: one that is started and has taken everything
    // handed to it before.
    void Feed(int lane, const void *data, size_t length);
    // Digests whole blocks of every fed lane side by side, until at least one
    // lane that had whole blocks has none left (it keeps the bytes short of a
    // block), or no lane has any. Returns HungryLanes().
    unsigned Compress();
    // Digests whatever the lane still holds, pads it and writes its digest;
    // the lane is then idle and wiped. Never waits for the other lanes.
    void Finish(int lane, unsigned char digest[DigestBytes]);

    // Started and not yet finished.
    bool Busy(int lane) const;
    // Busy with no whole block to digest: waiting for Feed or Finish.
    bool Hungry(int lane) const;
    // The hungry lanes as a mask, bit i for lane i.
    unsigned HungryLanes() const;

private:
    struct Lane {
        const unsigned char *next = nullptr; // the caller's bytes not yet taken
        size_t left = 0;                     // how many of them
        uint64_t taken = 0;                  // bytes digested so far, whole blocks
        unsigned fill = 0;                   // bytes waiting in buffer, up to 64
        bool busy = false;
        unsigned char buffer[64];            // the lane's incomplete block
    };

    Md5LanesPathOf<N> path;
    alignas(64) Md5LaneStatesOf<N> state;
    Lane lanes[LaneCount];
};

extern template class Md5LanesOf<8>;
extern template class Md5LanesOf<16>;
using Md5Lanes = Md5LanesOf<8>;
using Md5Lanes16 = Md5LanesOf<16>;
