#include "DigestKind.h"

#include "AnyDigest.h"
#include "Blake3Digest.h"
#include "DigestEngines.h"
#include "Xxh128Digest.h"

#include <QStringView>

namespace {

using namespace engines;

struct KindFacts {
    DigestKind kind;
    QStringView tag;
    int hexDigits;
    qint64 blockBytes;
    bool resistsCraftedInput;
    int strength; // the higher, the more a match says: which of a list's digests judges it
    AnyDigest::Factory engine;
};

// One row a kind, in the order of DigestKind: the one place that says what a
// kind is. CRC-32 and XXH128 are built for speed, not to make a file with a
// chosen digest hard to find. BLAKE3 is fed 64 KiB at a time, so that its
// vector code hashes many 1 KiB chunks side by side, and XXH128 256 KiB: at
// their speed that still looks after the window every 20 to 40 µs. The
// strength orders the checksums a line may record side by side (hashdeep's
// lists): collisions of MD5 are made at will, those of SHA-1 at a cost;
// none are known for the others.
constexpr KindFacts Facts[] = {
    {DigestKind::Md5, u"MD5", 32, 1024, true, 1, AnyDigest::Make<Md5Engine>},
    {DigestKind::Crc32, u"SFV", 8, 16384, false, 0, AnyDigest::Make<Crc32Engine>},
    {DigestKind::Sha256, u"SHA256", 64, 16384, true, 3, AnyDigest::Make<EvpEngine<EvpAlgorithm::Sha256>>},
    {DigestKind::Sha1, u"SHA1", 40, 16384, true, 2, AnyDigest::Make<EvpEngine<EvpAlgorithm::Sha1>>},
    {DigestKind::Sha512, u"SHA512", 128, 16384, true, 4, AnyDigest::Make<EvpEngine<EvpAlgorithm::Sha512>>},
    {DigestKind::Blake3, u"BLAKE3", 64, 65536, true, 3, AnyDigest::Make<ObjectEngine<Blake3Digest>>},
    {DigestKind::Xxh128, u"XXH128", 32, 262144, false, 0, AnyDigest::Make<ObjectEngine<Xxh128Digest>>},
    {DigestKind::Sha3_256, u"SHA3-256", 64, 16384, true, 3, AnyDigest::Make<EvpEngine<EvpAlgorithm::Sha3_256>>},
};

constexpr bool InKindOrder()
{
    for (int i = 0; i < int(std::size(Facts)); ++i)
        if (int(Facts[i].kind) != i)
            return false;
    return true;
}
static_assert(InKindOrder(), "one row a kind, in the order of DigestKind");
static_assert(std::size(Facts) == size_t(DigestKind::Sha3_256) + 1, "every kind has its row");

const KindFacts &FactsOf(DigestKind kind)
{
    return Facts[int(kind)];
}

} // namespace

QVector<DigestKind> DigestKinds()
{
    QVector<DigestKind> kinds;
    for (const KindFacts &row : Facts)
        kinds.append(row.kind);
    return kinds;
}

QString DigestTag(DigestKind kind)
{
    return FactsOf(kind).tag.toString();
}

int DigestHexDigits(DigestKind kind)
{
    return FactsOf(kind).hexDigits;
}

qint64 DigestBlockBytes(DigestKind kind)
{
    return FactsOf(kind).blockBytes;
}

bool ResistsCraftedInput(DigestKind kind)
{
    return FactsOf(kind).resistsCraftedInput;
}

int DigestStrength(DigestKind kind)
{
    return FactsOf(kind).strength;
}

AnyDigest::Factory DigestEngineFactory(DigestKind kind)
{
    return FactsOf(kind).engine;
}
