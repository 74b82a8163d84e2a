#include "CheckFile.h"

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

CheckEntry ParseCheckLine(CheckKind kind, const QString &line)
{
    return kind == CheckKind::Sfv ? ParseSfvLine(line) : ParseMd5Line(line);
}

QString ReadBackDigest(const QString &resultLine)
{
    const qsizetype close = resultLine.indexOf(u')');
    return resultLine.mid(close < 0 ? 3 : close + 4);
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

// A normal result line ends in the digest's hexadecimal digits; abort, read
// error and failure lines never do, so they never match.
static bool IsHexDigest(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

bool DigestsMatch(const QString &computed, const QString &expected)
{
    return IsHexDigest(computed) && UpperLetters(computed) == UpperLetters(expected);
}

// The digest job's lines without a digest: "檔案(name)無法開啟，可能不存在或為目錄"
// when the file cannot be opened, and "TAG (name) ==> why " when a read fails
// or the job is aborted.
static bool IsNoDigestLine(const QString &line)
{
    if (line.startsWith(QStringLiteral("檔案(")) && line.endsWith(QStringLiteral(")無法開啟，可能不存在或為目錄")))
        return true;
    return line.endsWith(QStringLiteral(") ==> 讀取錯誤 ")) || line.endsWith(QStringLiteral(") ==> 計算中斷 "));
}

Verdict JudgeEntry(const QString &resultLine, const QString &expected)
{
    if (DigestsMatch(ReadBackDigest(resultLine), expected))
        return Verdict::Match;
    return IsNoDigestLine(resultLine) ? Verdict::Unreadable : Verdict::Differs;
}

QString EntryPath(const QString &checkFilePath, const QString &name)
{
    QString relative = name;
    relative.replace(u'\\', QDir::separator());
    return ExtractFilePath(checkFilePath) + relative;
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
    return std::nullopt;
}
