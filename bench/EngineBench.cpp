// In-memory throughput of the engines and of their yardsticks, on one buffer
// of 64 MiB (well past the caches) and on the block sizes the jobs feed. The
// SHA-256, SHA-1, SHA-512 and SHA3-256 engines are libcrypto's, so their
// yardstick is libcrypto's own loop. BLAKE3 and XXH128 are measured alone:
// their yardsticks (b3sum, the plain read loop) are files, in bench/run.sh.
// The eight-lane MD5 engine is measured on 1 to 8 streams against the scalar
// engine on the same streams one after the other.
#include "Blake3Digest.h"
#include "Crc32.h"
#include "Crc32Paths.h"
#include "EvpDigest.h"
#include "Md5.h"
#include "Md5Lanes.h"
#include "Sha256.h"
#include "Xxh128Digest.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

constexpr size_t BufferBytes = size_t(64) << 20;

const unsigned char *Buffer()
{
    static unsigned char *buffer = [] {
        auto *p = static_cast<unsigned char *>(std::aligned_alloc(4096, BufferBytes));
        std::mt19937_64 random(42);
        for (size_t i = 0; i < BufferBytes; i += 8) {
            const uint64_t v = random();
            std::memcpy(p + i, &v, 8);
        }
        return p;
    }();
    return buffer;
}

// Each run digests the same `bytes` in feeds of `block` bytes, block = bytes
// meaning one feed; a small block cycles through the buffer's first MiB.
void Md5Ours(benchmark::State &state)
{
    const size_t block = static_cast<size_t>(state.range(0));
    const size_t bytes = block >= BufferBytes ? BufferBytes : size_t(1) << 20;
    const unsigned char *p = Buffer();
    for (auto _ : state) {
        Md5Context context;
        Md5Start(context);
        for (size_t at = 0; at < bytes; at += block)
            Md5Feed(context, p + at, static_cast<uint32_t>(block));
        unsigned char digest[16];
        Md5Finish(digest, context);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// OpenSSL's own EVP loop, for any of its digests.
void OpenSslWith(benchmark::State &state, const EVP_MD *md)
{
    const size_t block = static_cast<size_t>(state.range(0));
    const size_t bytes = block >= BufferBytes ? BufferBytes : size_t(1) << 20;
    const unsigned char *p = Buffer();
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    for (auto _ : state) {
        EVP_DigestInit_ex(context, md, nullptr);
        for (size_t at = 0; at < bytes; at += block)
            EVP_DigestUpdate(context, p + at, block);
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestFinal_ex(context, digest, &length);
        benchmark::DoNotOptimize(digest);
    }
    EVP_MD_CTX_free(context);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void Md5OpenSsl(benchmark::State &state) { OpenSslWith(state, EVP_md5()); }

void Sha256OpenSsl(benchmark::State &state) { OpenSslWith(state, EVP_sha256()); }
void Sha1OpenSsl(benchmark::State &state) { OpenSslWith(state, EVP_sha1()); }
void Sha512OpenSsl(benchmark::State &state) { OpenSslWith(state, EVP_sha512()); }

// The program's SHA-256 engine object over the same library.
void Sha256Ours(benchmark::State &state)
{
    const size_t block = static_cast<size_t>(state.range(0));
    const size_t bytes = block >= BufferBytes ? BufferBytes : size_t(1) << 20;
    const unsigned char *p = Buffer();
    Sha256 engine;
    for (auto _ : state) {
        engine.Start();
        for (size_t at = 0; at < bytes; at += block)
            engine.Feed(p + at, block);
        unsigned char digest[Sha256::DigestBytes];
        engine.Finish(digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// An engine object with Start, Feed and Finish (BLAKE3, XXH128, SHA3-256).
template <class Engine, class... Arguments>
void ObjectEngine(benchmark::State &state, Arguments... arguments)
{
    const size_t block = static_cast<size_t>(state.range(0));
    const size_t bytes = block >= BufferBytes ? BufferBytes : size_t(1) << 20;
    const unsigned char *p = Buffer();
    Engine engine(arguments...);
    for (auto _ : state) {
        engine.Start();
        for (size_t at = 0; at < bytes; at += block)
            engine.Feed(p + at, block);
        unsigned char digest[EvpDigest::MaxDigestBytes];
        engine.Finish(digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void Blake3Ours(benchmark::State &state) { ObjectEngine<Blake3Digest>(state); }
void Xxh128Ours(benchmark::State &state) { ObjectEngine<Xxh128Digest>(state); }
void Sha3_256Ours(benchmark::State &state) { ObjectEngine<EvpDigest>(state, EvpAlgorithm::Sha3_256); }
void Sha3_256OpenSsl(benchmark::State &state) { OpenSslWith(state, EVP_sha3_256()); }

void Crc32With(benchmark::State &state, Crc32FeedFunction feed)
{
    const size_t block = static_cast<size_t>(state.range(0));
    const size_t bytes = block >= BufferBytes ? BufferBytes : size_t(1) << 20;
    const unsigned char *p = Buffer();
    for (auto _ : state) {
        uint32_t reg = Crc32Start();
        for (size_t at = 0; at < bytes; at += block)
            reg = feed(reg, p + at, block);
        benchmark::DoNotOptimize(Crc32Finish(reg));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void Crc32Ours(benchmark::State &state) { Crc32With(state, Crc32Feed); }

void Crc32Zlib(benchmark::State &state)
{
    const size_t block = static_cast<size_t>(state.range(0));
    const size_t bytes = block >= BufferBytes ? BufferBytes : size_t(1) << 20;
    const unsigned char *p = Buffer();
    for (auto _ : state) {
        uLong crc = crc32(0, nullptr, 0);
        for (size_t at = 0; at < bytes; at += block)
            crc = crc32(crc, p + at, static_cast<uInt>(block));
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// Streams side by side: stream i is the i-th eighth of the buffer (8 MiB),
// fed in pieces of 1 MiB as files' chunks would be; state.range(0) streams at
// once. (No counter of its own: the CSV that bench/run.sh reads wants the
// same columns in every row.)
constexpr size_t LaneBytes = BufferBytes / Md5Lanes::LaneCount;
constexpr size_t LaneFeed = size_t(1) << 20;

void CountStreams(benchmark::State &state, int streams)
{
    const double bytes = double(streams) * LaneBytes;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// Eight lanes as above; sixteen with streams of half the length (the
// sixteenths of the buffer).
template <int N>
void Md5LanesWith(benchmark::State &state, const Md5LanesPathOf<N> &path)
{
    constexpr size_t StreamBytes = BufferBytes / N;
    const int streams = static_cast<int>(state.range(0));
    const unsigned char *p = Buffer();
    Md5LanesOf<N> engine(path);
    for (auto _ : state) {
        size_t at[N] = {};
        for (int i = 0; i < streams; ++i)
            engine.Start(i);
        for (int done = 0; done < streams; engine.Compress()) {
            for (int i = 0; i < streams; ++i) {
                if (!engine.Busy(i) || !engine.Hungry(i))
                    continue;
                if (at[i] < StreamBytes) {
                    engine.Feed(i, p + i * StreamBytes + at[i], LaneFeed);
                    at[i] += LaneFeed;
                } else {
                    unsigned char digest[Md5Lanes::DigestBytes];
                    engine.Finish(i, digest);
                    benchmark::DoNotOptimize(digest);
                    ++done;
                }
            }
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * double(streams) * StreamBytes));
}

// The same streams through the scalar engine, one after the other.
void Md5LanesScalar(benchmark::State &state)
{
    const int streams = static_cast<int>(state.range(0));
    const unsigned char *p = Buffer();
    for (auto _ : state) {
        for (int i = 0; i < streams; ++i) {
            Md5Context context;
            Md5Start(context);
            for (size_t at = 0; at < LaneBytes; at += LaneFeed)
                Md5Feed(context, p + i * LaneBytes + at, static_cast<uint32_t>(LaneFeed));
            unsigned char digest[16];
            Md5Finish(digest, context);
            benchmark::DoNotOptimize(digest);
        }
    }
    CountStreams(state, streams);
}

// Sizes: the whole buffer, and the feeds of the MD5 and CRC-32 jobs.
void Sizes(benchmark::internal::Benchmark *b)
{
    b->Arg(BufferBytes)->Arg(1024)->Arg(16384)->Unit(benchmark::kMillisecond);
}

// The whole buffer, and the feeds of the BLAKE3, XXH128 and SHA3-256 jobs
// with their neighbours.
void NewerSizes(benchmark::internal::Benchmark *b)
{
    b->Arg(BufferBytes)->Arg(16384)->Arg(65536)->Arg(262144)->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(Md5Ours)->Apply(Sizes);
BENCHMARK(Md5OpenSsl)->Apply(Sizes);
BENCHMARK(Md5LanesScalar)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(Crc32Zlib)->Apply(Sizes);
BENCHMARK(Crc32Ours)->Apply(Sizes);
BENCHMARK(Sha256OpenSsl)->Apply(Sizes);
BENCHMARK(Sha256Ours)->Apply(Sizes);
BENCHMARK(Sha1OpenSsl)->Apply(Sizes);
BENCHMARK(Sha512OpenSsl)->Apply(Sizes);
BENCHMARK(Blake3Ours)->Apply(NewerSizes);
BENCHMARK(Xxh128Ours)->Apply(NewerSizes);
BENCHMARK(Sha3_256OpenSsl)->Apply(NewerSizes);
BENCHMARK(Sha3_256Ours)->Apply(NewerSizes);

template <int N>
void RegisterLanes(const std::string &prefix)
{
    Md5LanesPathOf<N> lanePaths[Md5LanesMostPaths];
    const int laneCount = Md5LanesUsablePaths(lanePaths);
    for (int i = 0; i < laneCount; ++i) {
        const Md5LanesPathOf<N> path = lanePaths[i];
        auto *b = benchmark::RegisterBenchmark((prefix + path.Name).c_str(),
                                               [path](benchmark::State &state) { Md5LanesWith<N>(state, path); });
        b->Unit(benchmark::kMillisecond);
        if (i == 0)
            b->Arg(1)->Arg(N);
        else
            b->DenseRange(1, N, N == 8 ? 1 : 3);
        if (path.FewestLanes > 1) {
            Md5LanesPathOf<N> always = path;
            always.FewestLanes = 1;
            benchmark::RegisterBenchmark((prefix + path.Name + "_vectors").c_str(),
                                         [always](benchmark::State &state) { Md5LanesWith<N>(state, always); })
                ->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
        }
    }
}

int main(int argc, char **argv)
{
    // Every CRC-32 path this processor can run, by name.
    Crc32Path paths[8];
    const int count = Crc32UsablePaths(paths);
    for (int i = 0; i < count; ++i) {
        const Crc32FeedFunction feed = paths[i].Feed;
        benchmark::RegisterBenchmark((std::string("Crc32Path/") + paths[i].Name).c_str(),
                                     [feed](benchmark::State &state) { Crc32With(state, feed); })
            ->Apply(Sizes);
    }
    // The eight-lane MD5 engine on each path: 1 to 8 streams on the vector
    // paths, with the engine's own rule for a lone stream, and the vector
    // function forced on for one and two streams, which shows where that
    // rule should lie. The sixteen-lane engine the same, as Md5Lanes16/.
    RegisterLanes<8>("Md5Lanes/");
    RegisterLanes<16>("Md5Lanes16/");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
