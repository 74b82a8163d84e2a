#include "DigestKind.h"

#include <QStringView>

namespace {

struct KindFacts {
    DigestKind kind;
    QStringView tag;
    int hexDigits;
};

// One row a kind, in the order of DigestKind.
constexpr KindFacts Facts[] = {
    {DigestKind::Md5, u"MD5", 32},
    {DigestKind::Crc32, u"SFV", 8},
    {DigestKind::Sha256, u"SHA256", 64},
    {DigestKind::Sha1, u"SHA1", 40},
    {DigestKind::Sha512, u"SHA512", 128},
    {DigestKind::Blake3, u"BLAKE3", 64},
    {DigestKind::Xxh128, u"XXH128", 32},
    {DigestKind::Sha3_256, u"SHA3-256", 64},
};

constexpr bool InKindOrder()
{
    for (int i = 0; i < int(std::size(Facts)); ++i)
        if (int(Facts[i].kind) != i)
            return false;
    return true;
}
static_assert(InKindOrder(), "one row a kind, in the order of DigestKind");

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
