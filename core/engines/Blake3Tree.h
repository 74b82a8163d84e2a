// BLAKE3 of one input hashed in pieces, each on any thread, and joined.
//
// BLAKE3 hashes 1 KiB chunks, the leaves of a binary tree: a file of n chunks
// (the last may be short; an empty file is one empty chunk) has as its left
// subtree the largest power of two of chunks below n, and the rest on the
// right, split the same way. Every run of 2^k whole chunks that starts at a
// multiple of 2^k chunks, and ends at or before the file's end, is a subtree
// of that tree: such a run is a piece here. The pieces of a file, in order,
// can be hashed each on its own and their values joined into the file's
// digest; only the join needs them all.
//
// The chunks and the parents inside a piece are hashed by the official BLAKE3
// C implementation (its many-inputs function, which hashes up to sixteen
// chunks or parents side by side with the widest vectors the processor has);
// the tree above the pieces is joined here, one parent at a time.
//
// The pool's calls, for a file of `length` bytes:
//
//     pieces = Blake3SplitPieces(length, workers);
//     for each piece, on any worker:
//         Blake3PieceHasher h(piece); h.Feed(...) its Length bytes from its
//         Offset, in any cut; values[i] = h.Finish();
//     Blake3JoinPieces(pieces, values, count, digest);
//
// The progress of a split file is the sum of the bytes fed to its pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr uint64_t Blake3ChunkBytes = 1024;
inline constexpr size_t Blake3DigestBytes = 32;

// A subtree of a file: Length bytes from Offset. Its chunk count (Length over
// 1 KiB, rounded up; 1 for the empty file) is a power of two 2^k, Offset is a
// multiple of 2^k KiB, and only the file's last piece may end in a short
// chunk.
struct Blake3Piece {
    uint64_t Offset = 0;
    uint64_t Length = 0;

    uint64_t Chunks() const { return Length == 0 ? 1 : (Length + Blake3ChunkBytes - 1) / Blake3ChunkBytes; }
    friend bool operator==(const Blake3Piece &a, const Blake3Piece &b)
    {
        return a.Offset == b.Offset && a.Length == b.Length;
    }
};

// What a piece leaves for the join: the inputs of the last compression of its
// top node, from which follow either its chaining value (as a child in the
// tree) or, when the piece is the whole file, the file's digest (as the root).
struct Blake3PieceValue {
    uint32_t InputCv[8] = {};
    unsigned char Block[64] = {};
    uint64_t Counter = 0;
    uint8_t BlockLength = 0;
    uint8_t Flags = 0;

    // The 32-byte chaining value of the piece as a subtree of a larger file.
    void ChainingValue(unsigned char out[32]) const;
    // The digest of a file that is this piece alone.
    void RootDigest(unsigned char out[Blake3DigestBytes]) const;
};

// Hashes one piece from its bytes, fed in order in any cut. Holds one chunk
// of bytes and the chaining values of 64 chunks in itself (about 5 KiB);
// allocates nothing. One thread at a time.
class Blake3PieceHasher {
public:
    // The piece must be one (checked: a misplaced piece would give a wrong
    // digest without a word).
    explicit Blake3PieceHasher(const Blake3Piece &piece);
    ~Blake3PieceHasher();
    Blake3PieceHasher(const Blake3PieceHasher &) = delete;
    Blake3PieceHasher &operator=(const Blake3PieceHasher &) = delete;

    // The next bytes of the piece; never more than it has left.
    void Feed(const void *data, size_t length);
    // After exactly the piece's Length bytes.
    Blake3PieceValue Finish();

    // Whole chunks hashed side by side at once at most: a group of 64 is
    // joined into one chaining value with its parents side by side too.
    static constexpr int GroupChunks = 64;

private:
    void HashWholeChunks(const unsigned char *chunks, uint64_t count);
    void CloseGroup();
    void Push(const unsigned char cv[32]);

    Blake3Piece piece;
    uint64_t pieceChunks = 0;
    uint64_t fed = 0;
    uint64_t nextChunk = 0;   // within the piece: chunks hashed so far
    int groupChunks = 0;      // chunks in a full group: 64, or the whole piece when fewer
    int groupFill = 0;        // chaining values in the group so far
    int stackDepth = 0;
    unsigned bufferFill = 0;  // bytes of the chunk being gathered
    unsigned char buffer[Blake3ChunkBytes];
    unsigned char group[GroupChunks * 32];
    unsigned char stack[64 * 32]; // chaining values of whole groups and their joins, left to right
};

// A piece hashed from its bytes in memory at once.
Blake3PieceValue Blake3HashPiece(const Blake3Piece &piece, const void *bytes);

// Whether `pieces` are pieces of a file of `length` bytes that cover it from
// its start to its end in order.
bool Blake3PiecesCoverFile(const Blake3Piece *pieces, size_t count, uint64_t length);

// The file's digest from the values of its pieces, which must cover it in
// order (checked).
void Blake3JoinPieces(const Blake3Piece *pieces, const Blake3PieceValue *values, size_t count,
                      unsigned char digest[Blake3DigestBytes]);

// The size from which a cached file is worth splitting between two workers.
// Measured with bench_blake3_split on an AMD EPYC with AVX-512 (2 cores,
// shared, load 8 to 10), best of 20 by the wall clock, one thread against two
// (each started for the file, pieces of at least 16 KiB, read with pread):
// 4 MiB 709-736 us against 655-771, 8 MiB 1,497-1,553 against 1,074-1,205,
// 16 MiB 3,400-3,528 against 2,766-4,031. Reading each piece with pread into
// the worker's buffer of 1 MiB beat hashing a mapping of the file threefold
// on one cached 1 GiB file (1.36-1.47 GB/s against 0.44-0.49; 0.55-0.58 with
// the pages mapped in advance): the faults of a fresh mapping cost more than
// the copy.
inline constexpr uint64_t Blake3SplitFromBytes = uint64_t(8) << 20;

// The pieces, in order, for `workers` workers taking them one after another:
// about four for each worker, so that one slowed down holds the others up by
// little, all of one power-of-two size and then the tail in smaller ones, no
// piece under `smallestBytes` (rounded down to a power of two of chunks)
// except in that tail. One worker, or a file too small to share, gives the
// fewest pieces that cover the file.
inline constexpr uint64_t Blake3SmallestPieceBytes = uint64_t(1) << 20;
std::vector<Blake3Piece> Blake3SplitPieces(uint64_t length, int workers,
                                           uint64_t smallestBytes = Blake3SmallestPieceBytes);

// The digest of `length` bytes in memory, their pieces hashed by `threads`
// threads (the caller's and threads - 1 started here), joined at the end.
// For tests and benchmarks, and as the model of the pool's use.
void Blake3HashWithThreads(const void *data, uint64_t length, int threads, unsigned char digest[Blake3DigestBytes],
                           uint64_t smallestBytes = Blake3SmallestPieceBytes);
