// SHA-256 message digest (FIPS 180-4), computed by OpenSSL's libcrypto through
// its EVP interface, which uses the processor's SHA instructions where present.
//
// One object holds one digest context for its whole life: start, feed any
// number of times with any split of the input, finish once; start again to
// reuse it.
#pragma once

#include <cstddef>
#include <string>

struct evp_md_ctx_st;

class Sha256 {
public:
    static constexpr size_t DigestBytes = 32;

    // Throws std::bad_alloc when libcrypto cannot make a context.
    Sha256();
    ~Sha256();
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    // Throws std::runtime_error when libcrypto offers no SHA-256.
    void Start();
    void Feed(const void *data, size_t length);
    void Finish(unsigned char digest[DigestBytes]);

private:
    evp_md_ctx_st *context;
};

// The 32 digest bytes as 64 upper-case hexadecimal digits, byte 0 first.
std::string Sha256ToHex(const unsigned char digest[Sha256::DigestBytes]);
