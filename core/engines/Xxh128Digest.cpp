/*
 * Computes XXH128 by keeping the library's streaming state inside the object's own byte array.
 * Start constructs and resets that state, Feed advances it, and Finish reads it without changing
 * it. A build switch chooses the dispatched update or the plain one.
 */
#include "Xxh128Digest.h"

#define XXH_STATIC_LINKING_ONLY // the state's layout, to keep it in the object
#include <xxhash.h>
#if SUMCROW_XXH_DISPATCH
#include <xxh_x86dispatch.h>
#endif

#include <new>

static_assert(sizeof(XXH3_state_t) <= Xxh128Digest::StateBytes, "the XXH3 state does not fit");
static_assert(alignof(XXH3_state_t) <= 64, "the XXH3 state needs a wider alignment");

namespace {

XXH3_state_t *State(unsigned char *state)
{
    // The array's bytes and the state Start constructs in them have different types, so launder is
    // needed to reach that object.
    return std::launder(reinterpret_cast<XXH3_state_t *>(state));
}

const XXH3_state_t *State(const unsigned char *state)
{
    return std::launder(reinterpret_cast<const XXH3_state_t *>(state));
}

} // namespace

void Xxh128Digest::Start()
{
    // Zeroed first, as the library asks of a state it did not allocate.
    XXH3_128bits_reset(new (state) XXH3_state_t());
}

void Xxh128Digest::Feed(const void *data, size_t length)
{
    // An empty feed returns before data is used, so its pointer may be null.
    if (length == 0)
        return;
#if SUMCROW_XXH_DISPATCH
    XXH3_128bits_update_dispatch(State(state), data, length);
#else
    XXH3_128bits_update(State(state), data, length);
#endif
}

void Xxh128Digest::Finish(unsigned char digest[DigestBytes]) const
{
    XXH128_canonical_t canonical;
    // The canonical form fixes the byte order, so the digest is the same on every processor.
    XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(State(state)));
    static_assert(sizeof canonical.digest == DigestBytes, "XXH128 is 16 bytes");
    for (size_t i = 0; i < DigestBytes; ++i)
        digest[i] = canonical.digest[i];
}

bool Xxh128Digest::Dispatched()
{
#if SUMCROW_XXH_DISPATCH
    return true;
#else
    return false;
#endif
}
