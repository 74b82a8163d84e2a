// The lanes' bookkeeping. What a lane has not digested yet lies in two
// places, in this order: its buffer (fill bytes, a whole block when fill is
// 64) and the caller's bytes (next, left). The caller's bytes are only held
// behind a full buffer or when the buffer is empty, and never fewer than a
// block of them: Settle moves such a tail into the buffer, so that a hungry
// lane no longer points at anything of the caller's.
#include "Md5Lanes.h"

#include "Check.h"
#include "Md5.h"

#include <algorithm>
#include <cstring>

namespace {

// The last path listed, unless that is the generic one, which is there to be
// tested everywhere rather than to be fast.
template <int N>
const Md5LanesPathOf<N> &FastestPath()
{
    static const Md5LanesPathOf<N> fastest = [] {
        Md5LanesPathOf<N> paths[Md5LanesMostPaths];
        const int count = Md5LanesUsablePaths(paths);
        return std::strcmp(paths[count - 1].Name, "generic") == 0 ? paths[0] : paths[count - 1];
    }();
    return fastest;
}

// Zeroes bytes in a way the compiler cannot drop as a dead store.
void Wipe(void *bytes, size_t length)
{
    volatile unsigned char *p = static_cast<volatile unsigned char *>(bytes);
    for (size_t i = 0; i < length; ++i)
        p[i] = 0;
}

// The scalar engine takes 32-bit lengths: larger runs go in pieces of 1 GiB,
// which keep the context's buffer empty between them.
void FeedInPieces(Md5Context &context, const unsigned char *data, size_t length)
{
    constexpr size_t Piece = size_t(1) << 30;
    for (; length > Piece; data += Piece, length -= Piece)
        Md5Feed(context, data, static_cast<uint32_t>(Piece));
    Md5Feed(context, data, static_cast<uint32_t>(length));
}

} // namespace

template <int N>
Md5LanesOf<N>::Md5LanesOf() : Md5LanesOf(FastestPath<N>()) {}

template <int N>
Md5LanesOf<N>::Md5LanesOf(const Md5LanesPathOf<N> &path) : path(path), state{}
{
    SUMCROW_CHECK(path.Blocks != nullptr);
}

template <int N>
void Md5LanesOf<N>::Start(int lane)
{
    SUMCROW_CHECK(lane >= 0 && lane < LaneCount);
    Lane &l = lanes[lane];
    Wipe(l.buffer, sizeof l.buffer);
    l = Lane();
    l.busy = true;
    state[0][lane] = 0x67452301u;
    state[1][lane] = 0xEFCDAB89u;
    state[2][lane] = 0x98BADCFEu;
    state[3][lane] = 0x10325476u;
}

template <int N>
bool Md5LanesOf<N>::Busy(int lane) const
{
    SUMCROW_CHECK(lane >= 0 && lane < LaneCount);
    return lanes[lane].busy;
}

template <int N>
bool Md5LanesOf<N>::Hungry(int lane) const
{
    if (!Busy(lane))
        return false;
    const Lane &l = lanes[lane];
    return l.fill < 64 && l.left == 0;
}

template <int N>
unsigned Md5LanesOf<N>::HungryLanes() const
{
    unsigned mask = 0;
    for (int i = 0; i < LaneCount; ++i) {
        if (Hungry(i))
            mask |= 1u << i;
    }
    return mask;
}

template <int N>
void Md5LanesOf<N>::Feed(int lane, const void *data, size_t length)
{
    // Feeding a lane that still holds the caller's bytes would put the new
    // bytes before the old ones, or drop them.
    SUMCROW_CHECK(Hungry(lane));
    if (length == 0)
        return;
    Lane &l = lanes[lane];
    const auto *p = static_cast<const unsigned char *>(data);
    if (l.fill > 0 || length < 64) {
        const size_t n = std::min<size_t>(64 - l.fill, length);
        std::memcpy(l.buffer + l.fill, p, n);
        l.fill += static_cast<unsigned>(n);
        p += n;
        length -= n;
    }
    // Whatever is left follows a full buffer, or starts a block with at least
    // a whole block of it.
    if (length != 0) {
        l.next = p;
        l.left = length;
    }
}

template <int N>
unsigned Md5LanesOf<N>::Compress()
{
    for (;;) {
        // Every lane with a whole block, and the longest run of blocks that
        // all of them have in one place.
        const unsigned char *data[LaneCount] = {};
        unsigned fed = 0;
        int count = 0;
        size_t run = SIZE_MAX;
        for (int i = 0; i < LaneCount; ++i) {
            const Lane &l = lanes[i];
            size_t blocks = 0;
            if (!l.busy) {
                continue;
            } else if (l.fill == 64) {
                data[i] = l.buffer;
                blocks = 1;
            } else if (l.left >= 64) {
                data[i] = l.next;
                blocks = l.left / 64;
            } else {
                continue;
            }
            fed |= 1u << i;
            ++count;
            run = std::min(run, blocks);
        }
        if (fed == 0)
            return HungryLanes();

        (count >= path.FewestLanes ? path.Blocks : Md5LanesBlocksPortable<N>)(state, data, fed, run);

        bool emptied = false;
        for (int i = 0; i < LaneCount; ++i) {
            if (!(fed & (1u << i)))
                continue;
            Lane &l = lanes[i];
            l.taken += uint64_t(run) * 64;
            if (l.fill == 64) {
                l.fill = 0; // run was 1
            } else {
                l.next += run * 64;
                l.left -= run * 64;
            }
            if (l.fill == 0 && l.left < 64) {
                // Settle: the tail short of a block into the buffer.
                if (l.left != 0)
                    std::memcpy(l.buffer, l.next, l.left);
                l.fill = static_cast<unsigned>(l.left);
                l.next = nullptr;
                l.left = 0;
                emptied = true;
            }
        }
        if (emptied)
            return HungryLanes();
    }
}

template <int N>
void Md5LanesOf<N>::Finish(int lane, unsigned char digest[DigestBytes])
{
    SUMCROW_CHECK(Busy(lane));
    Lane &l = lanes[lane];
    // The scalar engine takes over from where the lane is: its chaining
    // values, the whole blocks digested so far as its count, and what the lane
    // still holds fed in order. It pads and wipes its context as always.
    Md5Context context;
    for (int k = 0; k < 4; ++k)
        context.State[k] = state[k][lane];
    const uint64_t bits = l.taken * 8; // modulo 2^64, as MD5 counts
    context.Count[0] = static_cast<uint32_t>(bits);
    context.Count[1] = static_cast<uint32_t>(bits >> 32);
    Md5Feed(context, l.buffer, l.fill);
    FeedInPieces(context, l.next, l.left);
    Md5Finish(digest, context);

    Wipe(l.buffer, sizeof l.buffer);
    l = Lane();
    for (int k = 0; k < 4; ++k)
        state[k][lane] = 0;
}

template class Md5LanesOf<8>;
template class Md5LanesOf<16>;
