#include "CheckFile.h"

#include "Check.h"

#include "Big5Codec.h"
#include "ChecksumKinds.h"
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

// The program's own reading of .sfv and .md5 lines, with the forms other
// tools write behind it for lines whose digest it could never match.
static CheckEntry ReadSfvOrSpacedName(const QString &line)
{
    CheckEntry entry = ParseSfvLine(line);
    if (!IsHexOfLength(entry.Digest, DigestHexDigits(DigestKind::Crc32))) {
        if (const std::optional<CheckEntry> spaced = ReadSfvLine(line))
            entry = *spaced;
    }
    return entry;
}

static CheckEntry ReadMd5OrDigestFirst(const QString &line)
{
    const CheckEntry entry = ParseMd5Line(line);
    if (!IsHexOfLength(entry.Digest, DigestHexDigits(DigestKind::Md5))) {
        const std::optional<CheckEntry> digestFirst = ReadDigestFirstLine(line);
        if (digestFirst && digestFirst->Kind == DigestKind::Md5)
            return *digestFirst;
    }
    return entry;
}

// The other checksums' files: the tagged form of the file's checksum, then
// the digest-first form with a digest of its length, which the file's name
// says is of its checksum.
static CheckEntry ReadOwnLine(DigestKind kind, const QString &line)
{
    if (const std::optional<CheckEntry> tagged = ReadTaggedLine(line); tagged && tagged->Kind == kind)
        return *tagged;
    if (const std::optional<CheckEntry> digestFirst = ReadDigestFirstLine(line);
        digestFirst && DigestHexDigits(digestFirst->Kind) == DigestHexDigits(kind))
        return *digestFirst;
    CheckEntry unrecognized{QString(), line};
    unrecognized.Unrecognized = true;
    return unrecognized;
}

CheckEntry ParseCheckLine(CheckKind kind, const QString &line)
{
    // A list of any name is read by AnyFormLineReader, never line by line here.
    SUMCROW_CHECK(kind != CheckKind::AnyForm);
    CheckEntry entry;
    switch (kind) {
    case CheckKind::Sfv:
        entry = ReadSfvOrSpacedName(line);
        break;
    case CheckKind::Md5:
        entry = ReadMd5OrDigestFirst(line);
        break;
    default:
        entry = ReadOwnLine(DigestKindOf(kind), line);
        break;
    }
    entry.Kind = DigestKindOf(kind);
    entry.KindByLength = false;
    return entry;
}

std::optional<CheckEntry> CheckLineReader::Take(const QString &line, int number)
{
    std::optional<CheckEntry> entry;
    if (kind == CheckKind::AnyForm)
        entry = anyForm.Take(line);
    else if (!line.isEmpty() && line.at(0) != u';')
        entry = ParseCheckLine(kind, line);
    if (entry)
        entry->Line = number;
    return entry;
}

QVector<CheckEntry> ReadCheckEntries(CheckKind kind, const QStringList &lines)
{
    QVector<CheckEntry> entries;
    entries.reserve(lines.size());
    CheckLineReader reader(kind);
    int number = 0;
    for (const QString &line : lines) {
        if (std::optional<CheckEntry> entry = reader.Take(line, ++number))
            entries.append(*entry);
    }
    return entries;
}

std::optional<DigestKind> SharedKind(const QVector<CheckEntry> &entries)
{
    std::optional<DigestKind> shared;
    for (const CheckEntry &entry : entries) {
        if (entry.Unrecognized)
            continue;
        if (shared && entry.Kind != *shared)
            return std::nullopt;
        shared = entry.Kind;
    }
    return shared;
}

// Compared by simple case mapping one character at a time, so that only
// letters are affected; nothing is allocated, as this runs for every entry.
bool DigestsMatch(const QString &computed, const QString &expected)
{
    if (computed.isEmpty() || computed.size() != expected.size() || !IsHexOfLength(computed, computed.size()))
        return false;
    for (qsizetype i = 0; i < computed.size(); ++i)
        if (computed.at(i).toUpper() != expected.at(i).toUpper())
            return false;
    return true;
}

CheckKind CheckKindOf(DigestKind kind)
{
    return CheckKind(int(kind));
}

DigestKind DigestKindOf(CheckKind kind)
{
    return kind == CheckKind::AnyForm ? DigestKind::Md5 : DigestKind(int(kind));
}

QVector<DigestKind> KindsToTry(const CheckEntry &entry)
{
    if (!entry.KindByLength)
        return {entry.Kind};
    QVector<DigestKind> kinds = KindsOfLength(entry.Digest.size());
    const qsizetype own = kinds.indexOf(entry.Kind);
    if (own < 0)
        return {entry.Kind};
    return kinds.mid(own);
}

// A name that is an absolute path names that file, as md5sum -c takes it;
// any other is relative to the check file's folder.
static QString InFolderOf(const QString &checkFilePath, const QString &name)
{
    if (name.startsWith(QDir::separator()) || name.startsWith(u'/'))
        return name;
    return ExtractFilePath(checkFilePath) + name;
}

QString EntryPath(const QString &checkFilePath, const QString &name)
{
    QString relative = name;
    relative.replace(u'\\', QDir::separator());
    return InFolderOf(checkFilePath, relative);
}

QString EntryPath(const QString &checkFilePath, const CheckEntry &entry)
{
    if (entry.BackslashSeparates)
        return EntryPath(checkFilePath, entry.Name);
    return InFolderOf(checkFilePath, entry.Name);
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
    return InFolderOf(checkFilePath, QDir::toNativeSeparators(FileNameFromBytes(*bytes)));
}

std::optional<CheckKind> CheckFileKind(const QStringList &selection)
{
    if (selection.size() != 1)
        return std::nullopt;
    const std::optional<DigestKind> kind = KindOfExtension(ExtractFileExt(selection.first()));
    if (!kind)
        return std::nullopt;
    return CheckKindOf(*kind);
}
