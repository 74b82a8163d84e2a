// The table of digest kinds: every kind's engine, made through the table,
// gives its reference value for the same input, in the table's digit count,
// whatever the split of its feeds; only CRC-32 and XXH128 are taken for
// checksums a crafted file can fool, and they are the weakest.
#include "AnyDigest.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace {

// Reference values of "abc" repeated 1000 times: from Qt for the SHA family
// and MD5, and from b3sum, xxhsum -H2 and cksfv for the others.
QString Reference(DigestKind kind, const QByteArray &input)
{
    const auto qt = [&input](QCryptographicHash::Algorithm a) {
        return QString::fromLatin1(QCryptographicHash::hash(input, a).toHex().toUpper());
    };
    switch (kind) {
    case DigestKind::Md5: return qt(QCryptographicHash::Md5);
    case DigestKind::Sha1: return qt(QCryptographicHash::Sha1);
    case DigestKind::Sha256: return qt(QCryptographicHash::Sha256);
    case DigestKind::Sha512: return qt(QCryptographicHash::Sha512);
    case DigestKind::Sha3_256: return qt(QCryptographicHash::Sha3_256);
    case DigestKind::Blake3: return QStringLiteral("5D392719C4F44790536B56909C3499D92A856154B8E8A6A2CBA4662D3B473990");
    case DigestKind::Xxh128: return QStringLiteral("14B47FE9925960701FA2F942314CD628");
    case DigestKind::Crc32: return QStringLiteral("2BB9450B");
    }
    return QString();
}

} // namespace

TEST(DigestKinds, EveryEngineGivesItsReferenceValue)
{
    const QByteArray input = QByteArray("abc").repeated(1000);
    for (const DigestKind kind : DigestKinds()) {
        SCOPED_TRACE(DigestTag(kind).toStdString());
        // Fed whole, and in uneven pieces across the block size.
        AnyDigest whole(kind);
        whole.Feed(reinterpret_cast<const unsigned char *>(input.constData()), size_t(input.size()));
        AnyDigest pieces(kind);
        for (qsizetype at = 0, step = 1; at < input.size(); at += step, step = step * 3 + 1)
            pieces.Feed(reinterpret_cast<const unsigned char *>(input.constData()) + at,
                        size_t(std::min(step, input.size() - at)));
        const QString digest = whole.Finish();
        EXPECT_EQ(digest.toStdString(), Reference(kind, input).toStdString());
        EXPECT_EQ(pieces.Finish().toStdString(), digest.toStdString());
        EXPECT_EQ(digest.size(), DigestHexDigits(kind));
        EXPECT_GT(DigestBlockBytes(kind), 0);
        EXPECT_EQ(ResistsCraftedInput(kind), kind != DigestKind::Crc32 && kind != DigestKind::Xxh128);
        // A checksum a crafted file fools never judges over one it does not.
        EXPECT_EQ(DigestStrength(kind) > 0, ResistsCraftedInput(kind));
    }
    EXPECT_LT(DigestStrength(DigestKind::Md5), DigestStrength(DigestKind::Sha1));
    EXPECT_LT(DigestStrength(DigestKind::Sha1), DigestStrength(DigestKind::Sha256));
}
