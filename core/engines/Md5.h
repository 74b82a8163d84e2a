// MD5 message digest (RFC 1321).
//
// The caller owns the context; nothing here allocates or keeps state of its
// own. Start, feed any number of times with any split of the input, finish
// once. Finishing wipes the whole context; start it again before reuse.
#pragma once

#include <cstdint>
#include <string>

struct Md5Context {
    uint32_t State[4];      // chaining values A, B, C, D
    uint32_t Count[2];      // bits fed so far, modulo 2^64, low word first
    unsigned char Buffer[64]; // the incomplete block: (Count[0] / 8) % 64 bytes
};

void Md5Start(Md5Context &context);
void Md5Feed(Md5Context &context, const void *data, uint32_t length);
void Md5Finish(unsigned char digest[16], Md5Context &context);

// The 16 digest bytes as 32 upper-case hexadecimal digits, byte 0 first.
std::string DigestToHex(const unsigned char digest[16]);
