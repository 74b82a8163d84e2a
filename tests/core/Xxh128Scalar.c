/* XXH128 by xxHash's portable scalar code, compiled here from the system's
 * xxhash.h with no vector unit: the reference that the library's vector
 * paths are checked against. */
#define XXH_INLINE_ALL
#define XXH_VECTOR 0 /* XXH_SCALAR */
#include <xxhash.h>

#include "Xxh128Scalar.h"

#include <string.h>

void Xxh128ScalarInPieces(const unsigned char *data, size_t length, size_t piece, unsigned char digest[16])
{
    XXH3_state_t state;
    XXH128_canonical_t canonical;
    size_t at;
    memset(&state, 0, sizeof state);
    XXH3_128bits_reset(&state);
    for (at = 0; at < length; at += piece)
        XXH3_128bits_update(&state, data + at, length - at < piece ? length - at : piece);
    XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(&state));
    memcpy(digest, canonical.digest, 16);
}
