/*
 * Computes message digests through libcrypto's EVP calls. A fixed table gives the name, built-in
 * getter and digest length of an algorithm. The fetched digests are shared by all objects, while
 * each object owns one context, freed with it. Start comes before Feed, and a digest that
 * libcrypto cannot start shows there as an exception.
 */
#include "EvpDigest.h"

#include <openssl/evp.h>

#include <iterator>
#include <new>
#include <stdexcept>
#include <string>

namespace {

struct AlgorithmRow {
    EvpAlgorithm algorithm;
    const char *name;
    const EVP_MD *(*builtIn)();
    size_t bytes;
};

constexpr AlgorithmRow Algorithms[] = {
    {EvpAlgorithm::Sha1, "SHA1", EVP_sha1, 20},
    {EvpAlgorithm::Sha256, "SHA256", EVP_sha256, 32},
    {EvpAlgorithm::Sha512, "SHA512", EVP_sha512, 64},
    {EvpAlgorithm::Sha3_256, "SHA3-256", EVP_sha3_256, 32},
};

const AlgorithmRow &RowOf(EvpAlgorithm algorithm)
{
    for (const AlgorithmRow &row : Algorithms) {
        if (row.algorithm == algorithm)
            return row;
    }
    // A value outside the table falls back to SHA-256, the same row Algorithm() falls back to.
    return Algorithms[1];
}

const EVP_MD *Fetch(const AlgorithmRow &row)
{
    const EVP_MD *fetched = EVP_MD_fetch(nullptr, row.name, nullptr);
    // A failed fetch gives null; the built-in getter then leaves the lookup to EVP_DigestInit_ex.
    return fetched ? fetched : row.builtIn();
}

// Fetched once each: looking an algorithm up by name for every file would
// cost a run over many small files a search of libcrypto's provider tables
// each time.
const EVP_MD *Algorithm(EvpAlgorithm algorithm)
{
    // Same order as Algorithms, since one index serves both. Filled on first use, under the
    // language's thread-safe initialisation, and kept until exit.
    static const EVP_MD *const fetched[] = {Fetch(Algorithms[0]), Fetch(Algorithms[1]), Fetch(Algorithms[2]),
                                            Fetch(Algorithms[3])};
    static_assert(std::size(fetched) == std::size(Algorithms), "one fetched digest for each algorithm");
    for (size_t i = 0; i < std::size(Algorithms); ++i) {
        if (Algorithms[i].algorithm == algorithm)
            return fetched[i];
    }
    return fetched[1];
}

} // namespace

EvpDigest::EvpDigest(EvpAlgorithm algorithm)
    : algorithm(algorithm)
    , context(EVP_MD_CTX_new())
{
    if (!context)
        throw std::bad_alloc();
}

EvpDigest::~EvpDigest()
{
    EVP_MD_CTX_free(context);
}

size_t EvpDigest::DigestBytes(EvpAlgorithm algorithm)
{
    return RowOf(algorithm).bytes;
}

void EvpDigest::Start()
{
    // Initialising again discards the previous digest's state, so one context serves many inputs.
    if (EVP_DigestInit_ex(context, Algorithm(algorithm), nullptr) != 1)
        throw std::runtime_error(std::string("libcrypto cannot start a digest of ") + RowOf(algorithm).name);
}

void EvpDigest::Feed(const void *data, size_t length)
{
    if (length != 0)
        EVP_DigestUpdate(context, data, length);
}

void EvpDigest::Finish(unsigned char *digest)
{
    unsigned int length = 0;
    EVP_DigestFinal_ex(context, digest, &length);
}
