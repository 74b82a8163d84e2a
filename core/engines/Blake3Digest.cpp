#include "Blake3Digest.h"

#include <blake3.h>

#include <new>

static_assert(sizeof(blake3_hasher) <= Blake3Digest::StateBytes, "the BLAKE3 state does not fit");
static_assert(alignof(blake3_hasher) <= 8, "the BLAKE3 state needs a wider alignment");

namespace {

blake3_hasher *Hasher(unsigned char *state)
{
    return std::launder(reinterpret_cast<blake3_hasher *>(state));
}

const blake3_hasher *Hasher(const unsigned char *state)
{
    return std::launder(reinterpret_cast<const blake3_hasher *>(state));
}

} // namespace

void Blake3Digest::Start()
{
    Blake3DispatchReady();
    // The hasher is plain C data: placing it makes it the object the
    // library's functions work on.
    blake3_hasher_init(new (state) blake3_hasher);
}

void Blake3Digest::Feed(const void *data, size_t length)
{
    if (length != 0)
        blake3_hasher_update(Hasher(state), data, length);
}

void Blake3Digest::Finish(unsigned char digest[DigestBytes]) const
{
    blake3_hasher_finalize(Hasher(state), digest, DigestBytes);
}
