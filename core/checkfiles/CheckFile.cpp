#include "CheckFile.h"

#include "Check.h"

#include "Big5Codec.h"
#include "ChecksumKinds.h"
#include "FileNameBytes.h"
#include "PathParts.h"

#include <QDir>

#include <sys/stat.h>

QStringList RemoveCommentAndBlankLines(const QStringList &lines)
{
    QStringList entries;
    for (const QString &line : lines) {
        if (!IsOwnListComment(line))
            entries.append(line);
    }
    return entries;
}

// The program's own reading of .sfv and .md5 lines, with the forms other
// tools write behind it for lines whose digest it could never match.
static CheckEntry ReadSfvOrSpacedName(const QString &line)
{
    CheckEntry entry = *ReadSfvAtFirstSpace(line);
    if (!IsHexOfLength(entry.Digest, DigestHexDigits(DigestKind::Crc32))) {
        if (const std::optional<CheckEntry> spaced = ReadSfvLine(line))
            entry = *spaced;
    }
    return entry;
}

static CheckEntry ReadMd5OrDigestFirst(const QString &line)
{
    const CheckEntry entry = *ReadMd5InParentheses(line);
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
    CheckEntry unrecognized;
    unrecognized.Digest = line;
    unrecognized.Unrecognized = true;
    return unrecognized;
}

CheckEntry ParseCheckLine(DigestKind kind, const QString &line)
{
    CheckEntry entry;
    switch (kind) {
    case DigestKind::Crc32:
        entry = ReadSfvOrSpacedName(line);
        break;
    case DigestKind::Md5:
        entry = ReadMd5OrDigestFirst(line);
        break;
    default:
        entry = ReadOwnLine(kind, line);
        break;
    }
    entry.Kind = kind;
    entry.KindByLength = false;
    return entry;
}

std::optional<CheckEntry> CheckLineReader::Take(const QString &line, int number)
{
    std::optional<CheckEntry> entry;
    // hashdeep's list is known by its first line, whatever its name says.
    if (number == 1 && form && line == HashdeepHeader)
        form = AnyForm;
    if (!form)
        entry = anyForm.Take(line, number);
    else if (!IsOwnListComment(line))
        entry = ParseCheckLine(*form, line);
    if (entry)
        entry->Line = number;
    return entry;
}

QVector<CheckEntry> ReadCheckEntries(CheckFileForm form, const QStringList &lines)
{
    QVector<CheckEntry> entries;
    entries.reserve(lines.size());
    CheckLineReader reader(form);
    int number = 0;
    for (const QString &line : lines) {
        if (std::optional<CheckEntry> entry = reader.Take(line, ++number))
            entries.append(*entry);
    }
    entries.append(reader.Finish());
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

QStringList EntryPathCandidates(const QString &checkFilePath, const CheckEntry &entry)
{
    QStringList paths;
    const auto add = [&paths, &checkFilePath](const QString &name) {
        const QString path = InFolderOf(checkFilePath, name);
        if (!name.isEmpty() && !paths.contains(path))
            paths.append(path);
    };
    add(entry.Name);
    if (entry.BackslashSeparates)
        add(QString(entry.Name).replace(u'\\', QDir::separator()));
    if (entry.Big5) {
        QString decoded = Big5::DecodeLenient(FileNameToBytes(entry.Name));
        if (!decoded.contains(QChar(0xFFFD))) {
            if (entry.BackslashSeparates)
                decoded.replace(u'\\', u'/');
            if (const std::optional<QByteArray> bytes = Big5::Encode(decoded))
                add(QDir::toNativeSeparators(FileNameFromBytes(*bytes)));
            add(QDir::toNativeSeparators(decoded));
        }
    }
    return paths;
}

QString FindEntryPath(const QString &checkFilePath, const CheckEntry &entry)
{
    for (const QString &path : EntryPathCandidates(checkFilePath, entry)) {
        struct stat info {};
        if (::lstat(FileNameToBytes(path).constData(), &info) == 0)
            return path;
    }
    return QString();
}

void EntryPaths(const QString &checkFilePath, const CheckEntry &entry, QString &path, QString &instead)
{
    instead.clear();
    if (!entry.FoundPath.isEmpty()) {
        path = entry.FoundPath;
        return;
    }
    const QStringList paths = EntryPathCandidates(checkFilePath, entry);
    if (paths.isEmpty()) {
        path = InFolderOf(checkFilePath, entry.Name);
        return;
    }
    // Not found (yet): the name with its separators, as a list made on
    // Windows means it; a Big5 line's decoded reading instead.
    const qsizetype separated = entry.BackslashSeparates && entry.Name.contains(u'\\') ? 1 : 0;
    path = paths.value(separated, paths.first());
    if (entry.Big5 && paths.size() > separated + 1 && paths.last() != path)
        instead = paths.last();
}

CheckFileForm CheckFileKind(const QStringList &selection)
{
    if (selection.size() != 1)
        return AnyForm;
    return KindOfExtension(ExtractFileExt(selection.first()));
}
