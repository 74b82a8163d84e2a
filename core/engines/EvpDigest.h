// Message digests computed by OpenSSL's libcrypto through its EVP interface,
// which uses the processor's SHA instructions where present: SHA-1 (RFC 3174),
// SHA-256 and SHA-512 (FIPS 180-4), and SHA3-256 (FIPS 202).
//
// One object holds one digest context for its whole life: start, feed any
// number of times with any split of the input, finish once; start again to
// reuse it.
#pragma once

#include <cstddef>

struct evp_md_ctx_st;

enum class EvpAlgorithm { Sha1, Sha256, Sha512, Sha3_256 };

class EvpDigest {
public:
    static constexpr size_t MaxDigestBytes = 64;

    // Throws std::bad_alloc when libcrypto cannot make a context.
    explicit EvpDigest(EvpAlgorithm algorithm);
    ~EvpDigest();
    EvpDigest(const EvpDigest &) = delete;
    EvpDigest &operator=(const EvpDigest &) = delete;

    // The length of the algorithm's digest: 20 bytes for SHA-1, 32 for SHA-256
    // and SHA3-256, 64 for SHA-512.
    static size_t DigestBytes(EvpAlgorithm algorithm);

    // Throws std::runtime_error when libcrypto offers no such digest.
    void Start();
    void Feed(const void *data, size_t length);
    // Writes DigestBytes(algorithm) bytes.
    void Finish(unsigned char *digest);

private:
    EvpAlgorithm algorithm;
    evp_md_ctx_st *context;
};
