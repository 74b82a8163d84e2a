// One file, digested either by the file digest job (with a window that does
// nothing) or by the best plain loop: read() of 1 MiB into a page-aligned
// buffer, fed straight to the engine ("engine"), or only read ("read").
//
//     bench_job KIND job|engine|read FILE [REPETITIONS] [cold]
//
// KIND is md5, crc32, sha256, sha1, sha512, blake3, xxh128 or sha3.
//
// With "cold" the file is dropped from the page cache before each repetition,
// so that it is read from the disk; otherwise it is read from the page cache.
// Prints one line: the best throughput of the repetitions in GB/s, by the
// processor time of the process and by the wall clock, the peak resident memory
// of the process, and the digest (the same for job and engine).
#include "Blake3Digest.h"
#include "CpuTime.h"
#include "Crc32.h"
#include "EvpDigest.h"
#include "HexText.h"
#include "Md5.h"
#include "NullRun.h"
#include "Sha256.h"
#include "Xxh128Digest.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace {

constexpr size_t ChunkBytes = 1 << 20;

bool ReadAll(const char *path, const std::function<void(const unsigned char *, size_t)> &feed)
{
    const int fd = open(path, O_RDONLY);
    if (fd < 0)
        return false;
    static unsigned char *chunk = static_cast<unsigned char *>(std::aligned_alloc(4096, ChunkBytes));
    for (;;) {
        const ssize_t got = read(fd, chunk, ChunkBytes);
        if (got < 0) {
            close(fd);
            return false;
        }
        if (got == 0)
            break;
        feed(chunk, static_cast<size_t>(got));
    }
    close(fd);
    return true;
}

std::string EngineMd5(const char *path)
{
    Md5Context context;
    Md5Start(context);
    if (!ReadAll(path, [&](const unsigned char *p, size_t n) { Md5Feed(context, p, static_cast<uint32_t>(n)); }))
        return "read error";
    unsigned char digest[16];
    Md5Finish(digest, context);
    return DigestToHex(digest);
}

std::string EngineCrc32(const char *path)
{
    uint32_t reg = Crc32Start();
    if (!ReadAll(path, [&](const unsigned char *p, size_t n) { reg = Crc32Feed(reg, p, n); }))
        return "read error";
    char text[16];
    std::snprintf(text, sizeof text, "%08X", Crc32Finish(reg));
    return text;
}

std::string EngineSha256(const char *path)
{
    Sha256 engine;
    engine.Start();
    if (!ReadAll(path, [&](const unsigned char *p, size_t n) { engine.Feed(p, n); }))
        return "read error";
    unsigned char digest[Sha256::DigestBytes];
    engine.Finish(digest);
    return Sha256ToHex(digest);
}

std::string EngineEvp(EvpAlgorithm algorithm, const char *path)
{
    EvpDigest engine(algorithm);
    engine.Start();
    if (!ReadAll(path, [&](const unsigned char *p, size_t n) { engine.Feed(p, n); }))
        return "read error";
    unsigned char digest[EvpDigest::MaxDigestBytes];
    engine.Finish(digest);
    return BytesToHex(digest, EvpDigest::DigestBytes(algorithm));
}

// The BLAKE3 and XXH128 engine objects.
template <class Engine>
std::string EngineObject(const char *path)
{
    Engine engine;
    engine.Start();
    if (!ReadAll(path, [&](const unsigned char *p, size_t n) { engine.Feed(p, n); }))
        return "read error";
    unsigned char digest[Engine::DigestBytes];
    engine.Finish(digest);
    return BytesToHex(digest, sizeof digest);
}

// The digest at the end of the line of a run over the file without a
// window.
std::string Job(const std::string &kind, const char *path)
{
    const QString file = QString::fromLocal8Bit(path);
    DigestKind digest = DigestKind::Crc32;
    if (kind == "md5")
        digest = DigestKind::Md5;
    else if (kind == "sha256")
        digest = DigestKind::Sha256;
    else if (kind == "sha1")
        digest = DigestKind::Sha1;
    else if (kind == "sha512")
        digest = DigestKind::Sha512;
    else if (kind == "blake3")
        digest = DigestKind::Blake3;
    else if (kind == "xxh128")
        digest = DigestKind::Xxh128;
    else if (kind == "sha3")
        digest = DigestKind::Sha3_256;
    const QString line = RunAlone(digest, file);
    const int at = line.lastIndexOf(QStringLiteral(" = "));
    return at < 0 ? line.toStdString() : line.mid(at + 3).toStdString();
}

std::string ReadOnly(const char *path)
{
    return ReadAll(path, [](const unsigned char *, size_t) {}) ? "read" : "read error";
}

// Drops the file's pages from the page cache.
void Evict(const char *path)
{
    const int fd = open(path, O_RDONLY);
    if (fd < 0)
        return;
    fdatasync(fd);
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: %s md5|crc32|sha256|sha1|sha512|blake3|xxh128|sha3 job|engine|read FILE [REPETITIONS] "
                     "[cold]\n",
                     argv[0]);
        return 2;
    }
    const std::string kind = argv[1];
    const bool job = std::strcmp(argv[2], "job") == 0;
    const bool readOnly = std::strcmp(argv[2], "read") == 0;
    const bool cold = argc > 5 && std::strcmp(argv[5], "cold") == 0;
    const char *path = argv[3];
    const int repetitions = argc > 4 ? std::atoi(argv[4]) : 3;
    struct stat info;
    if (stat(path, &info) != 0) {
        std::perror(path);
        return 1;
    }

    // Both clocks: on a machine shared with other work, the processor time
    // of the process (reading included, as system time) is the steadier one.
    double bestCpu = 0, bestWall = 0;
    std::string digest;
    for (int i = 0; i < repetitions; ++i) {
        if (cold)
            Evict(path);
        const double cpu0 = CpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        digest = job                ? Job(kind, path)
                 : readOnly         ? ReadOnly(path)
                 : kind == "md5"    ? EngineMd5(path)
                 : kind == "sha256" ? EngineSha256(path)
                 : kind == "sha1"   ? EngineEvp(EvpAlgorithm::Sha1, path)
                 : kind == "sha512" ? EngineEvp(EvpAlgorithm::Sha512, path)
                 : kind == "sha3"   ? EngineEvp(EvpAlgorithm::Sha3_256, path)
                 : kind == "blake3" ? EngineObject<Blake3Digest>(path)
                 : kind == "xxh128" ? EngineObject<Xxh128Digest>(path)
                                    : EngineCrc32(path);
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wall0;
        const double cpu = CpuSeconds() - cpu0;
        const double bytes = static_cast<double>(info.st_size);
        bestCpu = std::max(bestCpu, bytes / cpu / 1e9);
        bestWall = std::max(bestWall, bytes / wall.count() / 1e9);
    }
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%s %s cpu_GB/s=%.3f wall_GB/s=%.3f peak_rss_kib=%ld digest=%s\n", argv[1], argv[2],
                bestCpu, bestWall, usage.ru_maxrss, digest.c_str());
    return 0;
}
