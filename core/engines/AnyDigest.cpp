/*
 * Makes the kind's engine once, at construction, and passes Feed and Finish on.
 */
#include "AnyDigest.h"

AnyDigest::AnyDigest(DigestKind kind) : engine(DigestEngineFactory(kind)()) {}
AnyDigest::~AnyDigest() = default;
void AnyDigest::Feed(const unsigned char *data, size_t length) { engine->Feed(data, length); }
QString AnyDigest::Finish() { return engine->Finish(); }
