// Pieces of BLAKE3's tree: hashed with the official C implementation's
// compression and many-inputs functions, joined here.
#include "Blake3Tree.h"

#include "Blake3Digest.h"

#include "Check.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#if __has_include(<blake3_impl.h>)
extern "C" {
#include <blake3_impl.h>
}
#else
// A system library without its sources: the same functions of its 1.x
// releases, declared as its blake3_impl.h declares them.
extern "C" {
#include <blake3.h>
void blake3_compress_in_place(uint32_t cv[8], const uint8_t block[BLAKE3_BLOCK_LEN], uint8_t block_len,
                              uint64_t counter, uint8_t flags);
void blake3_compress_xof(const uint32_t cv[8], const uint8_t block[BLAKE3_BLOCK_LEN], uint8_t block_len,
                         uint64_t counter, uint8_t flags, uint8_t out[64]);
void blake3_hash_many(const uint8_t *const *inputs, size_t num_inputs, size_t blocks, const uint32_t key[8],
                      uint64_t counter, bool increment_counter, uint8_t flags, uint8_t flags_start,
                      uint8_t flags_end, uint8_t *out);
size_t blake3_simd_degree(void);
}
#endif

// The C library picks its vector unit on first use and keeps the choice in a
// plain variable: two threads making their first calls at once would race on
// it. Asked once here, under the guard of a local static, every later call
// only reads it.
void Blake3DispatchReady()
{
    static const size_t degree = blake3_simd_degree();
    (void)degree;
}

namespace {

// The flags of BLAKE3's compression and its initial chaining value.
constexpr uint8_t ChunkStart = 1, ChunkEnd = 2, Parent = 4, Root = 8;
constexpr uint32_t Iv[8] = {0x6A09E667u, 0xBB67AE85u, 0x3C6EF372u, 0xA54FF53Au,
                            0x510E527Fu, 0x9B05688Cu, 0x1F83D9ABu, 0x5BE0CD19u};
static_assert(BLAKE3_CHUNK_LEN == Blake3ChunkBytes && BLAKE3_BLOCK_LEN == 64 && BLAKE3_OUT_LEN == Blake3DigestBytes);


bool PowerOfTwo(uint64_t x) { return x != 0 && (x & (x - 1)) == 0; }

// The largest power of two below x (x at least 2).
uint64_t PowerBelow(uint64_t x) { return uint64_t(1) << (63 - __builtin_clzll(x - 1)); }

void StoreWords(const uint32_t words[8], unsigned char out[32])
{
    for (int i = 0; i < 8; ++i) {
        out[4 * i] = static_cast<unsigned char>(words[i]);
        out[4 * i + 1] = static_cast<unsigned char>(words[i] >> 8);
        out[4 * i + 2] = static_cast<unsigned char>(words[i] >> 16);
        out[4 * i + 3] = static_cast<unsigned char>(words[i] >> 24);
    }
}

// The value of a parent node over two children's chaining values.
Blake3PieceValue ParentValue(const unsigned char left[32], const unsigned char right[32])
{
    Blake3PieceValue v;
    std::memcpy(v.InputCv, Iv, sizeof Iv);
    std::memcpy(v.Block, left, 32);
    std::memcpy(v.Block + 32, right, 32);
    v.BlockLength = 64;
    v.Counter = 0;
    v.Flags = Parent;
    return v;
}

// The value of one chunk of `length` bytes (up to 1 KiB), chunk number
// `counter` of the file: every block but the last compressed, the last left.
Blake3PieceValue ChunkValue(const unsigned char *bytes, size_t length, uint64_t counter)
{
    Blake3PieceValue v;
    std::memcpy(v.InputCv, Iv, sizeof Iv);
    const size_t blocks = length == 0 ? 1 : (length + 63) / 64;
    uint8_t flags = ChunkStart;
    for (size_t b = 0; b + 1 < blocks; ++b) {
        blake3_compress_in_place(v.InputCv, bytes + 64 * b, 64, counter, flags);
        flags = 0;
    }
    const size_t last = length - 64 * (blocks - 1);
    if (last != 0)
        std::memcpy(v.Block, bytes + 64 * (blocks - 1), last);
    v.BlockLength = static_cast<uint8_t>(last);
    v.Counter = counter;
    v.Flags = flags | ChunkEnd;
    return v;
}

// Joins `count` chaining values (a power of two, at least 2) at `cvs`, side by
// side a level at a time, until `keep` (1 or 2) are left at `cvs`.
void ReduceParents(unsigned char *cvs, int count, int keep)
{
    unsigned char next[Blake3PieceHasher::GroupChunks / 2 * 32];
    const uint8_t *inputs[Blake3PieceHasher::GroupChunks / 2];
    while (count > keep) {
        const int parents = count / 2;
        for (int i = 0; i < parents; ++i)
            inputs[i] = cvs + 64 * i;
        blake3_hash_many(inputs, static_cast<size_t>(parents), 1, Iv, 0, false, Parent, 0, 0, next);
        std::memcpy(cvs, next, static_cast<size_t>(parents) * 32);
        count = parents;
    }
}

bool IsPiece(const Blake3Piece &p)
{
    const uint64_t chunks = p.Chunks();
    return PowerOfTwo(chunks) && p.Offset % (chunks * Blake3ChunkBytes) == 0 &&
           (p.Length != 0 || p.Offset == 0) && p.Offset + p.Length >= p.Offset;
}

// The value of the tree's node over chunks [first, end) of the file, from the
// pieces from `next` on, which must begin at `first`.
Blake3PieceValue JoinRange(uint64_t first, uint64_t end, const Blake3Piece *pieces, const Blake3PieceValue *values,
                           size_t count, size_t &next)
{
    SUMCROW_CHECK(next < count && pieces[next].Offset == first * Blake3ChunkBytes);
    if (pieces[next].Chunks() == end - first)
        return values[next++];
    // A piece shorter than the node lies in its left or its right part; a
    // longer one (or a node of one chunk) means the pieces are not the tree's.
    SUMCROW_CHECK(end - first > 1 && pieces[next].Chunks() < end - first);
    const uint64_t split = first + PowerBelow(end - first);
    unsigned char left[32], right[32];
    JoinRange(first, split, pieces, values, count, next).ChainingValue(left);
    JoinRange(split, end, pieces, values, count, next).ChainingValue(right);
    return ParentValue(left, right);
}

} // namespace

void Blake3PieceValue::ChainingValue(unsigned char out[32]) const
{
    Blake3DispatchReady();
    uint32_t cv[8];
    std::memcpy(cv, InputCv, sizeof cv);
    blake3_compress_in_place(cv, Block, BlockLength, Counter, Flags);
    StoreWords(cv, out);
}

void Blake3PieceValue::RootDigest(unsigned char out[Blake3DigestBytes]) const
{
    Blake3DispatchReady();
    // The root's output is counted from 0, whatever the node's own counter.
    unsigned char wide[64];
    blake3_compress_xof(InputCv, Block, BlockLength, 0, Flags | Root, wide);
    std::memcpy(out, wide, Blake3DigestBytes);
}

Blake3PieceHasher::Blake3PieceHasher(const Blake3Piece &piece) : piece(piece)
{
    SUMCROW_CHECK(IsPiece(piece));
    Blake3DispatchReady();
    pieceChunks = piece.Chunks();
    groupChunks = static_cast<int>(std::min<uint64_t>(pieceChunks, GroupChunks));
}

Blake3PieceHasher::~Blake3PieceHasher()
{
    // The bytes of the last chunk gathered, wiped as the other engines wipe.
    volatile unsigned char *p = buffer;
    for (size_t i = 0; i < sizeof buffer; ++i)
        p[i] = 0;
}

void Blake3PieceHasher::HashWholeChunks(const unsigned char *chunks, uint64_t count)
{
    const uint8_t *inputs[GroupChunks];
    while (count != 0) {
        const int n = static_cast<int>(std::min<uint64_t>(count, uint64_t(groupChunks - groupFill)));
        for (int i = 0; i < n; ++i)
            inputs[i] = chunks + Blake3ChunkBytes * i;
        blake3_hash_many(inputs, static_cast<size_t>(n), Blake3ChunkBytes / 64, Iv,
                         piece.Offset / Blake3ChunkBytes + nextChunk, true, 0, ChunkStart, ChunkEnd,
                         group + 32 * groupFill);
        groupFill += n;
        nextChunk += n;
        chunks += Blake3ChunkBytes * n;
        count -= n;
        if (groupFill == groupChunks)
            CloseGroup();
    }
}

// A full group before the piece's last: joined into one chaining value and
// pushed. The piece's last chunk is only hashed by Finish, so a group that is
// the whole piece never closes here.
void Blake3PieceHasher::CloseGroup()
{
    ReduceParents(group, groupChunks, 1);
    Push(group);
    groupFill = 0;
}

// Pushes a group's chaining value and joins the completed subtrees on top:
// after g groups the stack holds one chaining value for each bit set in g.
// Never joins the piece's top node, whose last group is pushed by Finish.
void Blake3PieceHasher::Push(const unsigned char cv[32])
{
    std::memcpy(stack + 32 * stackDepth, cv, 32);
    ++stackDepth;
    for (uint64_t groups = nextChunk / GroupChunks; groups % 2 == 0 && stackDepth >= 2; groups /= 2) {
        ParentValue(stack + 32 * (stackDepth - 2), stack + 32 * (stackDepth - 1))
            .ChainingValue(stack + 32 * (stackDepth - 2));
        --stackDepth;
    }
}

void Blake3PieceHasher::Feed(const void *data, size_t length)
{
    SUMCROW_CHECK(length <= piece.Length - fed);
    fed += length;
    const auto *p = static_cast<const unsigned char *>(data);
    const uint64_t lastChunk = pieceChunks - 1;
    while (length != 0) {
        if (bufferFill == 0 && length >= Blake3ChunkBytes && nextChunk < lastChunk) {
            // Whole chunks where they lie, all but the piece's last.
            const uint64_t whole = std::min<uint64_t>(length / Blake3ChunkBytes, lastChunk - nextChunk);
            HashWholeChunks(p, whole);
            p += whole * Blake3ChunkBytes;
            length -= whole * Blake3ChunkBytes;
            continue;
        }
        const size_t n = std::min<size_t>(length, Blake3ChunkBytes - bufferFill);
        std::memcpy(buffer + bufferFill, p, n);
        bufferFill += static_cast<unsigned>(n);
        p += n;
        length -= n;
        if (bufferFill == Blake3ChunkBytes && nextChunk < lastChunk) {
            HashWholeChunks(buffer, 1);
            bufferFill = 0;
        }
    }
}

Blake3PieceValue Blake3PieceHasher::Finish()
{
    SUMCROW_CHECK(fed == piece.Length && nextChunk == pieceChunks - 1);
    const Blake3PieceValue last = ChunkValue(buffer, bufferFill, piece.Offset / Blake3ChunkBytes + nextChunk);
    if (pieceChunks == 1)
        return last;
    last.ChainingValue(group + 32 * groupFill);
    ++groupFill;
    ++nextChunk;
    if (pieceChunks == uint64_t(groupChunks)) {
        ReduceParents(group, groupChunks, 2);
        return ParentValue(group, group + 32);
    }
    ReduceParents(group, groupChunks, 1);
    std::memcpy(stack + 32 * stackDepth, group, 32);
    ++stackDepth;
    while (stackDepth > 2) {
        ParentValue(stack + 32 * (stackDepth - 2), stack + 32 * (stackDepth - 1))
            .ChainingValue(stack + 32 * (stackDepth - 2));
        --stackDepth;
    }
    return ParentValue(stack, stack + 32);
}

Blake3PieceValue Blake3HashPiece(const Blake3Piece &piece, const void *bytes)
{
    Blake3PieceHasher hasher(piece);
    hasher.Feed(bytes, piece.Length);
    return hasher.Finish();
}

bool Blake3PiecesCoverFile(const Blake3Piece *pieces, size_t count, uint64_t length)
{
    uint64_t at = 0;
    for (size_t i = 0; i < count; ++i) {
        const Blake3Piece &p = pieces[i];
        if (!IsPiece(p) || p.Offset != at || (i + 1 < count && p.Length != p.Chunks() * Blake3ChunkBytes))
            return false;
        at += p.Length;
    }
    return count != 0 && at == length;
}

void Blake3JoinPieces(const Blake3Piece *pieces, const Blake3PieceValue *values, size_t count,
                      unsigned char digest[Blake3DigestBytes])
{
    SUMCROW_CHECK(count != 0);
    const Blake3Piece &last = pieces[count - 1];
    const uint64_t length = last.Offset + last.Length;
    SUMCROW_CHECK(Blake3PiecesCoverFile(pieces, count, length));
    const uint64_t chunks = length == 0 ? 1 : (length + Blake3ChunkBytes - 1) / Blake3ChunkBytes;
    size_t next = 0;
    JoinRange(0, chunks, pieces, values, count, next).RootDigest(digest);
    SUMCROW_CHECK(next == count);
}

std::vector<Blake3Piece> Blake3SplitPieces(uint64_t length, int workers, uint64_t smallestBytes)
{
    const uint64_t chunks = length == 0 ? 1 : (length + Blake3ChunkBytes - 1) / Blake3ChunkBytes;
    // The size of the pieces: the largest power of two of chunks that gives
    // each worker about four, and not under the smallest.
    constexpr uint64_t PiecesPerWorker = 4;
    const uint64_t smallest = std::max<uint64_t>(1, smallestBytes / Blake3ChunkBytes);
    uint64_t size = uint64_t(1) << 62;
    if (workers > 1) {
        const uint64_t share = std::max<uint64_t>(1, chunks / (uint64_t(workers) * PiecesPerWorker));
        size = uint64_t(1) << (63 - __builtin_clzll(std::max(share, smallest)));
    }
    std::vector<Blake3Piece> pieces;
    for (uint64_t at = 0; at < chunks;) {
        while (at + size > chunks)
            size /= 2;
        const uint64_t offset = at * Blake3ChunkBytes;
        pieces.push_back({offset, std::min(size * Blake3ChunkBytes, length - offset)});
        at += size;
    }
    return pieces;
}

void Blake3HashWithThreads(const void *data, uint64_t length, int threads, unsigned char digest[Blake3DigestBytes],
                           uint64_t smallestBytes)
{
    SUMCROW_CHECK(threads >= 1);
    const std::vector<Blake3Piece> pieces = Blake3SplitPieces(length, threads, smallestBytes);
    std::vector<Blake3PieceValue> values(pieces.size());
    const auto *bytes = static_cast<const unsigned char *>(data);
    // Each thread takes the next piece not yet taken; each value is written by
    // one thread and read after all have been joined.
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < pieces.size();)
            values[i] = Blake3HashPiece(pieces[i], bytes + pieces[i].Offset);
    };
    const int helpers = static_cast<int>(std::min<size_t>(size_t(threads), pieces.size())) - 1;
    std::vector<std::thread> started;
    for (int t = 0; t < helpers; ++t)
        started.emplace_back(work);
    work();
    for (std::thread &t : started)
        t.join();
    Blake3JoinPieces(pieces.data(), values.data(), pieces.size(), digest);
}
