#include "DigestKind.h"

#include <QStringView>

namespace {

struct KindFacts {
    DigestKind kind;
    QStringView tag;
    int hexDigits;
    bool resistsCraftedInput;
};

// One row a kind, in the order of DigestKind. CRC-32 and XXH128 are built
// for speed, not to make a file with a chosen digest hard to find.
constexpr KindFacts Facts[] = {
    {DigestKind::Md5, u"MD5", 32, true},
    {DigestKind::Crc32, u"SFV", 8, false},
    {DigestKind::Sha256, u"SHA256", 64, true},
    {DigestKind::Sha1, u"SHA1", 40, true},
    {DigestKind::Sha512, u"SHA512", 128, true},
    {DigestKind::Blake3, u"BLAKE3", 64, true},
    {DigestKind::Xxh128, u"XXH128", 32, false},
    {DigestKind::Sha3_256, u"SHA3-256", 64, true},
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

bool ResistsCraftedInput(DigestKind kind)
{
    return FactsOf(kind).resistsCraftedInput;
}
