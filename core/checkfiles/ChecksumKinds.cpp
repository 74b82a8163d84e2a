#include "ChecksumKinds.h"

#include <algorithm>

const QVector<ChecksumKind> &ChecksumKinds()
{
    // CRC-32's result lines say "SFV", after its check file; other tools tag
    // it "CRC32", which is what a list of several checksums writes.
    static const QVector<ChecksumKind> kinds = {
        {DigestKind::Md5, u"MD5", u"", true, u".md5", u"MD5", CheckLineForm::DigestFirst, u"MD5檢查"},
        {DigestKind::Crc32, u"CRC32", u"SFV", true, u".sfv", u"SFV", CheckLineForm::Sfv, u"SFV檢查"},
        {DigestKind::Sha256, u"SHA256", u"", true, u".sha256", u"SHA256", CheckLineForm::DigestFirst, u"SHA256檢查"},
        {DigestKind::Sha1, u"SHA1", u"", true, u".sha1", u"SHA1", CheckLineForm::DigestFirst, u"SHA1檢查"},
        {DigestKind::Sha512, u"SHA512", u"", true, u".sha512", u"SHA512", CheckLineForm::DigestFirst, u"SHA512檢查"},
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

std::optional<DigestKind> KindOfExtension(QStringView extension)
{
    for (const ChecksumKind &row : ChecksumKinds()) {
        if (extension.compare(row.extension, Qt::CaseInsensitive) == 0)
            return row.kind;
    }
    return std::nullopt;
}
