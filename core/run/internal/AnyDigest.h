// The digest of any kind behind one interface, for code that digests files
// of several kinds with one loop (the side-by-side digests of a run). The
// engine of each kind is the one its job uses.
#pragma once

#include "DigestKind.h"

#include <QString>

#include <cstddef>
#include <memory>

class AnyDigest {
public:
    explicit AnyDigest(DigestKind kind);
    ~AnyDigest();
    AnyDigest(const AnyDigest &) = delete;
    AnyDigest &operator=(const AnyDigest &) = delete;

    void Feed(const unsigned char *data, size_t length);
    // The digest in upper-case hexadecimal digits, as the job's line shows it.
    QString Finish();

    class Engine;

private:
    std::unique_ptr<Engine> engine;
};
