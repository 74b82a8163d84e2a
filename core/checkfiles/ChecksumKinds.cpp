#include "ChecksumKinds.h"

#include "PathParts.h"

#include <algorithm>

const QVector<ChecksumKind> &ChecksumKinds()
{
    // CRC-32's result lines say "SFV", after its check file; other tools tag
    // it "CRC32", which is what a list of several checksums writes. BLAKE3
    // and XXH128 lists are b3sum's and xxhsum -H2's; SHA3-256 has no list of
    // its own in common use and is written in the list of several, tagged.
    // The order is the menu's, and which of the checksums sharing a digest
    // length a line of that length is taken for first.
    static const QVector<ChecksumKind> kinds = {
        {DigestKind::Md5, u"MD5", u"", u".md5", u"MD5", CheckLineForm::DigestFirst, u"", u"MD5SUMS", u"md5"},
        {DigestKind::Crc32, u"CRC32", u"SFV", u".sfv", u"SFV", CheckLineForm::Sfv, u"", u""},
        {DigestKind::Sha256, u"SHA256", u"", u".sha256", u"SHA256", CheckLineForm::DigestFirst, u"", u"SHA256SUMS",
         u"sha256"},
        {DigestKind::Sha1, u"SHA1", u"", u".sha1", u"SHA1", CheckLineForm::DigestFirst, u"", u"SHA1SUMS", u"sha1"},
        {DigestKind::Sha512, u"SHA512", u"", u".sha512", u"SHA512", CheckLineForm::DigestFirst, u"", u"SHA512SUMS"},
        {DigestKind::Blake3, u"BLAKE3", u"", u".b3", u"BLAKE3", CheckLineForm::DigestFirst, u".blake3", u"B3SUMS"},
        {DigestKind::Xxh128, u"XXH128", u"", u".xxh128", u"XXH128", CheckLineForm::DigestFirst, u"", u"XXH128SUMS"},
        {DigestKind::Sha3_256, u"SHA3-256", u"", u"", u"SHA3-256", CheckLineForm::Tagged, u"", u""},
    };
    return kinds;
}

const ChecksumKind &ChecksumKindOf(DigestKind kind)
{
    const QVector<ChecksumKind> &kinds = ChecksumKinds();
    const auto row = std::find_if(kinds.begin(), kinds.end(), [kind](const ChecksumKind &k) { return k.kind == kind; });
    // Every DigestKind has its row: a kind without one is a program error
    // that must show in every build, not read another kind's row.
    if (row == kinds.end())
        qFatal("a checksum without its row in the table of checksum kinds");
    return *row;
}

std::optional<DigestKind> KindOfTag(QStringView tag)
{
    for (const ChecksumKind &row : ChecksumKinds()) {
        if (tag.compare(row.JobTag(), Qt::CaseInsensitive) == 0 || tag.compare(row.listTag, Qt::CaseInsensitive) == 0
            || (!row.otherTag.isEmpty() && tag.compare(row.otherTag, Qt::CaseInsensitive) == 0))
            return row.kind;
    }
    return std::nullopt;
}

std::optional<DigestKind> KindOfLength(qsizetype digits)
{
    for (const ChecksumKind &row : ChecksumKinds()) {
        if (row.HexDigits() == digits)
            return row.kind;
    }
    return std::nullopt;
}

// A row without a check file of its own has no extension: a name without
// one is no check file.
std::optional<DigestKind> KindOfExtension(QStringView extension)
{
    for (const ChecksumKind &row : ChecksumKinds()) {
        if (!row.extension.isEmpty() && extension.compare(row.extension, Qt::CaseInsensitive) == 0)
            return row.kind;
    }
    return std::nullopt;
}

std::optional<DigestKind> KindOfListName(const QString &path)
{
    if (const std::optional<DigestKind> kind = KindOfExtension(ExtractFileExt(path)))
        return kind;
    const QString ext = ExtractFileExt(path);
    const QString name = ExtractFileName(path);
    for (const ChecksumKind &row : ChecksumKinds()) {
        if ((!row.otherExtension.isEmpty() && ext.compare(row.otherExtension, Qt::CaseInsensitive) == 0)
            || (!row.listName.isEmpty() && name.compare(row.listName, Qt::CaseInsensitive) == 0))
            return row.kind;
    }
    return std::nullopt;
}

std::optional<DigestKind> KindOfHashdeepColumn(QStringView column)
{
    for (const ChecksumKind &row : ChecksumKinds()) {
        if (!row.hashdeepColumn.isEmpty() && column.compare(row.hashdeepColumn, Qt::CaseInsensitive) == 0)
            return row.kind;
    }
    return std::nullopt;
}

QVector<DigestKind> KindsOfLength(qsizetype digits)
{
    QVector<DigestKind> kinds;
    for (const ChecksumKind &row : ChecksumKinds()) {
        if (row.HexDigits() == digits && row.kind != DigestKind::Crc32)
            kinds.append(row.kind);
    }
    return kinds;
}

QStringList CheckFileNamePatterns()
{
    QStringList patterns;
    for (const ChecksumKind &row : ChecksumKinds()) {
        for (const QStringView extension : {row.extension, row.otherExtension})
            if (!extension.isEmpty())
                patterns << u'*' + extension.toString();
    }
    // Every list name of the table ends in "SUMS"; "CHECKSUM" is the name
    // of lists that mix checksums (a distribution's image folder); hashdeep's
    // lists are often named for it.
    patterns << QStringLiteral("*SUMS") << QStringLiteral("*CHECKSUM*") << QStringLiteral("*.hashdeep");
    return patterns;
}
