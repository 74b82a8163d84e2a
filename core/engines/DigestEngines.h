// Every checksum's engine with one shape: Start, Feed any number of times
// with any split of the input, then Finish into the upper-case hexadecimal
// digits of its digest. Code that runs one checksum in a tight loop takes
// these as template arguments; AnyDigest puts them behind one interface.
// Which kind has which engine is the table of digest kinds (DigestKind.cpp).
#pragma once

#include "Crc32.h"
#include "EvpDigest.h"
#include "HexText.h"
#include "Md5.h"

#include <QString>

#include <cstddef>
#include <cstdint>

namespace engines {

inline QString Hex(const unsigned char *bytes, size_t count)
{
    return QString::fromLatin1(BytesToHex(bytes, count));
}

// The scalar engine takes 32-bit lengths; feeds are a block long at most.
struct Md5Engine {
    Md5Context context;
    void Start() { Md5Start(context); }
    void Feed(const unsigned char *data, size_t n) { Md5Feed(context, data, static_cast<uint32_t>(n)); }
    QString Finish()
    {
        unsigned char digest[16];
        Md5Finish(digest, context);
        return Hex(digest, sizeof digest);
    }
};

struct Crc32Engine {
    uint32_t reg = Crc32Start();
    void Start() { reg = Crc32Start(); }
    void Feed(const unsigned char *data, size_t n) { reg = Crc32Feed(reg, data, n); }
    // Written most significant byte first, as SFV files record it.
    QString Finish()
    {
        const uint32_t crc = Crc32Finish(reg);
        const unsigned char bytes[4] = {static_cast<unsigned char>(crc >> 24), static_cast<unsigned char>(crc >> 16),
                                        static_cast<unsigned char>(crc >> 8), static_cast<unsigned char>(crc)};
        return Hex(bytes, sizeof bytes);
    }
};

template <EvpAlgorithm algorithm>
struct EvpEngine {
    EvpDigest context{algorithm};
    void Start() { context.Start(); }
    void Feed(const unsigned char *data, size_t n) { context.Feed(data, n); }
    QString Finish()
    {
        unsigned char digest[EvpDigest::MaxDigestBytes];
        context.Finish(digest);
        return Hex(digest, EvpDigest::DigestBytes(algorithm));
    }
};

// An engine object with Start, Feed and Finish into DigestBytes bytes.
template <class Digest>
struct ObjectEngine {
    Digest context;
    void Start() { context.Start(); }
    void Feed(const unsigned char *data, size_t n) { context.Feed(data, n); }
    QString Finish()
    {
        unsigned char digest[Digest::DigestBytes];
        context.Finish(digest);
        return Hex(digest, sizeof digest);
    }
};

} // namespace engines
