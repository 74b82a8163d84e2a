#include "CheckFile.h"

#include "Big5Codec.h"
#include "FileNameBytes.h"
#include "PathParts.h"

#include <QDir>

QStringList RemoveCommentAndBlankLines(const QStringList &lines)
{
    QStringList entries;
    for (const QString &line : lines) {
        if (!line.isEmpty() && line.at(0) != u';')
            entries.append(line);
    }
    return entries;
}

// Positions are 0-based indices here; -1 when the character is absent. The
// text from an index beyond the end is empty (QString::mid gives a null
// string there, never the whole line).
static CheckEntry ParseSfvLine(const QString &line)
{
    const qsizetype space = line.indexOf(u' ');
    if (space < 0)
        return {QString(), line};
    return {line.left(space), line.mid(space + 1)};
}

static CheckEntry ParseMd5Line(const QString &line)
{
    const qsizetype open = line.indexOf(u'(');
    const qsizetype close = line.indexOf(u')');
    if (close < 0)
        return {QString(), line.mid(3)};
    QString name;
    if (open < 0)
        name = line.left(close);
    else if (open < close)
        name = line.mid(open + 1, close - open - 1);
    // A ')' before the first '(' leaves the name empty.
    return {name, line.mid(close + 4)};
}

static bool IsHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

static const QString Sha256Tag = QStringLiteral("SHA256 (");
static const QString Sha256Gap = QStringLiteral(") = ");
constexpr qsizetype Sha256Digits = 64;

static CheckEntry ParseSha256Line(const QString &line)
{
    if (line.startsWith(Sha256Tag)) {
        const qsizetype gap = line.lastIndexOf(Sha256Gap);
        if (gap >= Sha256Tag.size())
            return {line.mid(Sha256Tag.size(), gap - Sha256Tag.size()), line.mid(gap + Sha256Gap.size())};
    }
    // sha256sum: the digest, then "  " (text mode) or " *" (binary mode).
    bool digestFirst = line.size() > Sha256Digits + 2 && line.at(Sha256Digits) == u' '
                       && (line.at(Sha256Digits + 1) == u' ' || line.at(Sha256Digits + 1) == u'*');
    for (qsizetype i = 0; digestFirst && i < Sha256Digits; ++i)
        digestFirst = IsHexDigit(line.at(i));
    if (digestFirst)
        return {line.mid(Sha256Digits + 2), line.left(Sha256Digits)};
    return {QString(), line};
}

CheckEntry ParseCheckLine(CheckKind kind, const QString &line)
{
    switch (kind) {
    case CheckKind::Sfv:
        return ParseSfvLine(line);
    case CheckKind::Md5:
        return ParseMd5Line(line);
    case CheckKind::Sha256:
        break;
    }
    return ParseSha256Line(line);
}

// Simple case mapping one character at a time, so that the lengths of the
// two texts never change and only letters are affected.
static QString UpperLetters(const QString &text)
{
    QString upper = text;
    for (QChar &c : upper)
        c = c.toUpper();
    return upper;
}

static bool IsHexDigest(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!IsHexDigit(c))
            return false;
    }
    return true;
}

bool DigestsMatch(const QString &computed, const QString &expected)
{
    return IsHexDigest(computed) && UpperLetters(computed) == UpperLetters(expected);
}

DigestKind DigestKindOf(CheckKind kind)
{
    switch (kind) {
    case CheckKind::Sfv: return DigestKind::Crc32;
    case CheckKind::Md5: return DigestKind::Md5;
    case CheckKind::Sha256: return DigestKind::Sha256;
    }
    return DigestKind::Md5;
}

Verdict JudgeOutcome(const JobOutcome &outcome, const QString &expected)
{
    if (!outcome.HasDigest())
        return Verdict::Unreadable;
    return DigestsMatch(outcome.digest, expected) ? Verdict::Match : Verdict::Differs;
}

QString EntryPath(const QString &checkFilePath, const QString &name)
{
    QString relative = name;
    relative.replace(u'\\', QDir::separator());
    return ExtractFilePath(checkFilePath) + relative;
}

QString Big5EntryPath(const QString &checkFilePath, const QString &name)
{
    // The separators are settled on the decoded name: a Big5 trail byte with
    // the code of '\' is part of a character there.
    QString relative = name;
    relative.replace(u'\\', u'/');
    const std::optional<QByteArray> bytes = Big5::Encode(relative);
    if (!bytes || *bytes == relative.toUtf8())
        return QString();
    return ExtractFilePath(checkFilePath) + QDir::toNativeSeparators(FileNameFromBytes(*bytes));
}

// Only A to Z are lower-cased, as in the file systems' own ASCII rule.
static QString LowerAscii(const QString &text)
{
    QString lower = text;
    for (QChar &c : lower) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return lower;
}

std::optional<CheckKind> CheckFileKind(const QStringList &selection)
{
    if (selection.size() != 1)
        return std::nullopt;
    const QString ext = LowerAscii(ExtractFileExt(selection.first()));
    if (ext == u".sfv")
        return CheckKind::Sfv;
    if (ext == u".md5")
        return CheckKind::Md5;
    if (ext == u".sha256")
        return CheckKind::Sha256;
    return std::nullopt;
}
