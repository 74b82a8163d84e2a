// BLAKE3 with its default 32-byte output, computed by the official BLAKE3 C
// implementation, which picks the widest vector unit the processor offers
// (SSE2, SSE4.1, AVX2, AVX-512; NEON on ARM) once, at run time.
//
// The object holds the whole hashing state in itself: nothing is allocated.
// Start, feed any number of times with any split of the input, finish once;
// start again to reuse it. Feeds of many kibibytes at once let the library
// hash several 1 KiB chunks side by side.
#pragma once

#include <cstddef>

class Blake3Digest {
public:
    static constexpr size_t DigestBytes = 32;

    Blake3Digest() { Start(); }

    void Start();
    void Feed(const void *data, size_t length);
    // Writes DigestBytes bytes. The state is left as it was: finishing again
    // gives the same digest.
    void Finish(unsigned char digest[DigestBytes]) const;

    // The state of the C library's hasher (blake3_hasher), whose layout only
    // the implementation file sees; it checks that this holds it.
    static constexpr size_t StateBytes = 1920;

private:
    alignas(8) unsigned char state[StateBytes];
};

// Makes the C library choose its vector unit now, once, under a guard: it
// keeps that choice in a plain variable, which threads hashing side by side
// for the first time would otherwise race to write (Blake3Tree.cpp).
void Blake3DispatchReady();
