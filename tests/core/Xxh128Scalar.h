/* XXH128 by xxHash's portable scalar code (Xxh128Scalar.c). */
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The canonical digest (high half first) of `length` bytes fed in pieces of
 * `piece` bytes. */
void Xxh128ScalarInPieces(const unsigned char *data, size_t length, size_t piece, unsigned char digest[16]);

#ifdef __cplusplus
}
#endif
