// XXH128: xxHash's XXH3 with a 128-bit result and no seed, as `xxhsum -H2`
// computes it, by the system's libxxhash. Where the library offers it (x86-64),
// its run-time dispatch runs the widest vector unit the processor has (SSE2,
// AVX2, AVX-512).
//
// The object holds the whole hashing state in itself: nothing is allocated.
// Start, feed any number of times with any split of the input, finish once;
// start again to reuse it.
#pragma once

#include <cstddef>

class Xxh128Digest {
public:
    // The canonical form, as xxhsum writes it: the high 64 bits first, each
    // half most significant byte first.
    static constexpr size_t DigestBytes = 16;

    Xxh128Digest() { Start(); }

    void Start();
    void Feed(const void *data, size_t length);
    // Writes DigestBytes bytes. The state is left as it was.
    void Finish(unsigned char digest[DigestBytes]) const;

    // Whether Feed goes through the library's run-time dispatch.
    static bool Dispatched();

    // The state of the library (XXH3_state_t), whose layout only the
    // implementation file sees; it checks that this holds it.
    static constexpr size_t StateBytes = 640;

private:
    alignas(64) unsigned char state[StateBytes];
};
