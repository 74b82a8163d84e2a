// BLAKE3 of one cached file in pieces on several threads, by the wall clock:
// the pieces read with pread into each thread's buffer, or hashed where a
// mapping of the file lies; against the official hasher fed by a read loop on
// one thread. Then the first bytes of the file, from 64 KiB up, on one thread
// and on two, to find the size from which splitting a file pays.
//
//     bench_blake3_split FILE [REPEATS] [THREADS]
//
// Each figure is the best of REPEATS (default 5) runs. The file should be in
// the page cache (read it once before). Not run by bench/run.sh.
#include "Blake3Digest.h"
#include "Blake3Tree.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr size_t ReadBytes = size_t(1) << 20;

std::string Hex(const unsigned char *d)
{
    char text[65];
    for (int i = 0; i < 32; ++i)
        std::snprintf(text + 2 * i, 3, "%02x", d[i]);
    return text;
}

// The official hasher fed by a read loop of 1 MiB reads.
void ReadLoop(int fd, uint64_t length, unsigned char digest[32])
{
    std::vector<unsigned char> buffer(ReadBytes);
    Blake3Digest engine;
    for (uint64_t at = 0; at < length;) {
        const ssize_t n = pread(fd, buffer.data(), std::min<uint64_t>(ReadBytes, length - at), static_cast<off_t>(at));
        if (n <= 0)
            std::abort();
        engine.Feed(buffer.data(), static_cast<size_t>(n));
        at += static_cast<uint64_t>(n);
    }
    engine.Finish(digest);
}

// The pieces shared by `threads` threads, each reading its piece with pread.
void Pieces(int fd, uint64_t length, int threads, unsigned char digest[32],
            uint64_t smallest = Blake3SmallestPieceBytes)
{
    const std::vector<Blake3Piece> pieces = Blake3SplitPieces(length, threads, smallest);
    std::vector<Blake3PieceValue> values(pieces.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        std::vector<unsigned char> buffer(ReadBytes);
        for (size_t i; (i = next.fetch_add(1)) < pieces.size();) {
            Blake3PieceHasher hasher(pieces[i]);
            for (uint64_t at = 0; at < pieces[i].Length;) {
                const ssize_t n = pread(fd, buffer.data(), std::min<uint64_t>(ReadBytes, pieces[i].Length - at),
                                        static_cast<off_t>(pieces[i].Offset + at));
                if (n <= 0)
                    std::abort();
                hasher.Feed(buffer.data(), static_cast<size_t>(n));
                at += static_cast<uint64_t>(n);
            }
            values[i] = hasher.Finish();
        }
    };
    std::vector<std::thread> started;
    for (int t = 1; t < std::min<int>(threads, static_cast<int>(pieces.size())); ++t)
        started.emplace_back(work);
    work();
    for (std::thread &t : started)
        t.join();
    Blake3JoinPieces(pieces.data(), values.data(), pieces.size(), digest);
}

// The pieces hashed where a mapping of the file lies; `populate` maps every
// page at once rather than on first touch.
void Mapped(int fd, uint64_t length, int threads, unsigned char digest[32],
            uint64_t smallest = Blake3SmallestPieceBytes, bool populate = false)
{
    void *map = length == 0 ? nullptr
                            : mmap(nullptr, length, PROT_READ, MAP_PRIVATE | (populate ? MAP_POPULATE : 0), fd, 0);
    if (map == MAP_FAILED)
        std::abort();
    Blake3HashWithThreads(map, length, threads, digest, smallest);
    if (map)
        munmap(map, length);
}

double Best(int repeats, const std::function<void()> &run)
{
    double best = 1e30;
    for (int r = 0; r < repeats; ++r) {
        const auto start = std::chrono::steady_clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [REPEATS] [THREADS]\n", argv[0]);
        return 2;
    }
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 5;
    const int most = argc > 3 ? std::atoi(argv[3]) : 2;
    const int fd = open(argv[1], O_RDONLY);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0)
        return 1;
    const uint64_t length = static_cast<uint64_t>(st.st_size);

    unsigned char reference[32], digest[32];
    const double loop = Best(repeats, [&] { ReadLoop(fd, length, reference); });
    std::printf("%s  %llu bytes\n", Hex(reference).c_str(), static_cast<unsigned long long>(length));
    const double gb = double(length) / 1e9;
    std::printf("%-28s %8.3f s %7.2f GB/s\n", "official hasher, read loop", loop, gb / loop);
    for (int threads = 1; threads <= most; ++threads) {
        const double p = Best(repeats, [&] { Pieces(fd, length, threads, digest); });
        if (Hex(digest) != Hex(reference))
            return 3;
        const double m = Best(repeats, [&] { Mapped(fd, length, threads, digest); });
        if (Hex(digest) != Hex(reference))
            return 3;
        const double mp = Best(repeats, [&] { Mapped(fd, length, threads, digest, Blake3SmallestPieceBytes, true); });
        if (Hex(digest) != Hex(reference))
            return 3;
        std::printf("pieces, %d thread(s), pread   %8.3f s %7.2f GB/s\n", threads, p, gb / p);
        std::printf("pieces, %d thread(s), mapped  %8.3f s %7.2f GB/s\n", threads, m, gb / m);
        std::printf("pieces, %d thread(s), mapped, populated %8.3f s %7.2f GB/s\n", threads, mp, gb / mp);
    }

    // The first bytes of the file: one thread against two, both ways, in
    // pieces of at least 16 KiB so that the smallest sizes split too.
    std::printf("\n%10s %12s %12s %12s %12s %12s  (microseconds; best of %d)\n", "bytes", "loop", "pread 1",
                "pread 2", "mapped 1", "mapped 2", repeats * 4);
    for (uint64_t size = uint64_t(64) << 10; size <= length && size <= (uint64_t(256) << 20); size *= 2) {
        const int r = repeats * 4;
        const double l = Best(r, [&] { ReadLoop(fd, size, reference); });
        constexpr uint64_t Smallest = 16 << 10;
        const double p1 = Best(r, [&] { Pieces(fd, size, 1, digest, Smallest); });
        const double p2 = Best(r, [&] { Pieces(fd, size, 2, digest, Smallest); });
        const double m1 = Best(r, [&] { Mapped(fd, size, 1, digest, Smallest); });
        const double m2 = Best(r, [&] { Mapped(fd, size, 2, digest, Smallest); });
        std::printf("%10llu %12.0f %12.0f %12.0f %12.0f %12.0f\n", static_cast<unsigned long long>(size), l * 1e6,
                    p1 * 1e6, p2 * 1e6, m1 * 1e6, m2 * 1e6);
    }
    close(fd);
    return 0;
}
