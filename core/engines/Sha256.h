// SHA-256 message digest (FIPS 180-4): the EVP digest of libcrypto with the
// algorithm fixed, and its digest's length known at compile time.
#pragma once

#include "EvpDigest.h"

#include <string>

class Sha256 : public EvpDigest {
public:
    static constexpr size_t DigestBytes = 32;

    Sha256() : EvpDigest(EvpAlgorithm::Sha256) {}

    void Finish(unsigned char digest[DigestBytes]) { EvpDigest::Finish(digest); }
};

// The 32 digest bytes as 64 upper-case hexadecimal digits, byte 0 first.
std::string Sha256ToHex(const unsigned char digest[Sha256::DigestBytes]);
