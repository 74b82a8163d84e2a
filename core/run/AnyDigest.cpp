/*
 * Computes a checksum whose kind is chosen at run time, behind one virtual interface. EngineOf
 * maps the kind to an engine that starts itself as it is constructed, so bytes can be fed at once;
 * AnyDigest passes its calls on to that engine. Blocks must come in file order, and Finish, which
 * returns the digest as hex text, comes last.
 */
#include "AnyDigest.h"

#include "Blake3Digest.h"
#include "Crc32.h"
#include "EvpDigest.h"
#include "HexText.h"
#include "Md5.h"
#include "Xxh128Digest.h"

class AnyDigest::Engine {
public:
    // Virtual because an engine is deleted through a pointer to this base.
    virtual ~Engine() = default;
    virtual void Feed(const unsigned char *data, size_t length) = 0;
    virtual QString Finish() = 0;

protected:
    static QString Hex(const unsigned char *bytes, size_t count) { return QString::fromLatin1(BytesToHex(bytes, count)); }
};

namespace {

// The scalar engine takes 32-bit lengths; feeds are a chunk long at most.
class Md5Engine final : public AnyDigest::Engine {
public:
    Md5Engine() { Md5Start(context); }
    void Feed(const unsigned char *data, size_t length) override { Md5Feed(context, data, static_cast<uint32_t>(length)); }
    QString Finish() override
    {
        unsigned char digest[16];
        Md5Finish(digest, context);
        return Hex(digest, sizeof digest);
    }

private:
    Md5Context context;
};

// Written most significant byte first, as SFV files record it.
class Crc32Engine final : public AnyDigest::Engine {
public:
    void Feed(const unsigned char *data, size_t length) override { reg = Crc32Feed(reg, data, length); }
    QString Finish() override
    {
        const uint32_t crc = Crc32Finish(reg);
        // Shifting gives the same order on any machine: 0xCBF43926 becomes the bytes CB F4 39 26.
        const unsigned char bytes[4] = {static_cast<unsigned char>(crc >> 24), static_cast<unsigned char>(crc >> 16),
                                        static_cast<unsigned char>(crc >> 8), static_cast<unsigned char>(crc)};
        return Hex(bytes, sizeof bytes);
    }

private:
    uint32_t reg = Crc32Start();
};

class EvpEngine final : public AnyDigest::Engine {
public:
    explicit EvpEngine(EvpAlgorithm algorithm) : algorithm(algorithm), context(algorithm) { context.Start(); }
    void Feed(const unsigned char *data, size_t length) override { context.Feed(data, length); }
    QString Finish() override
    {
        unsigned char digest[EvpDigest::MaxDigestBytes];
        context.Finish(digest);
        // The buffer fits the longest digest, so the algorithm's own length decides how much is
        // written: 20 bytes, or 40 hex digits, for SHA-1.
        return Hex(digest, EvpDigest::DigestBytes(algorithm));
    }

private:
    const EvpAlgorithm algorithm;
    EvpDigest context;
};

// For digest classes of one fixed length: Digest needs Start, Feed, Finish and a constant
// DigestBytes, which sizes the buffer and so the hex text.
template <class Digest>
class ObjectEngine final : public AnyDigest::Engine {
public:
    ObjectEngine() { context.Start(); }
    void Feed(const unsigned char *data, size_t length) override { context.Feed(data, length); }
    QString Finish() override
    {
        unsigned char digest[Digest::DigestBytes];
        context.Finish(digest);
        return Hex(digest, sizeof digest);
    }

private:
    Digest context;
};

std::unique_ptr<AnyDigest::Engine> EngineOf(DigestKind kind)
{
    switch (kind) {
    case DigestKind::Md5:
        return std::make_unique<Md5Engine>();
    case DigestKind::Crc32:
        return std::make_unique<Crc32Engine>();
    case DigestKind::Sha256:
        return std::make_unique<EvpEngine>(EvpAlgorithm::Sha256);
    case DigestKind::Sha1:
        return std::make_unique<EvpEngine>(EvpAlgorithm::Sha1);
    case DigestKind::Sha512:
        return std::make_unique<EvpEngine>(EvpAlgorithm::Sha512);
    case DigestKind::Blake3:
        return std::make_unique<ObjectEngine<Blake3Digest>>();
    case DigestKind::Xxh128:
        return std::make_unique<ObjectEngine<Xxh128Digest>>();
    // Leaves the switch for the return below it, so that no path ends without an engine. A kind
    // added without a case of its own would get SHA3-256 too.
    case DigestKind::Sha3_256:
        break;
    }
    return std::make_unique<EvpEngine>(EvpAlgorithm::Sha3_256);
}

} // namespace

AnyDigest::AnyDigest(DigestKind kind) : engine(EngineOf(kind)) {}
// Defined here because deleting the engine needs its complete type.
AnyDigest::~AnyDigest() = default;
void AnyDigest::Feed(const unsigned char *data, size_t length) { engine->Feed(data, length); }
QString AnyDigest::Finish() { return engine->Finish(); }
