#include "KnownDigest.h"

#include "CheckLineForms.h"
#include "ChecksumKinds.h"

namespace {

bool IsHex(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')))
            return false;
    }
    return true;
}

// The length of some checksum's digest.
bool IsDigestLength(qsizetype length)
{
    return KindOfLength(length).has_value();
}

// Download pages in Chinese write "SHA256：…" with a full-width colon, and
// at times the digits full-width too: those are taken as their ASCII forms.
QString NarrowForms(const QString &text)
{
    QString narrow = text;
    for (QChar &c : narrow) {
        const char16_t u = c.unicode();
        if (u == u'\uFF1A')
            c = u':';
        else if (u == u'\uFF1D')
            c = u'=';
        else if ((u >= 0xFF10 && u <= 0xFF19) || (u >= 0xFF21 && u <= 0xFF26) || (u >= 0xFF41 && u <= 0xFF46))
            c = QChar(char16_t(u - 0xFF10 + u'0'));
    }
    return narrow;
}

// A result line starts with its checksum's tag: "MD5 (", "SFV (", "SHA256 (",
// "SHA3-256 (".
bool StartsWithTag(const QString &line)
{
    for (const DigestKind kind : DigestKinds()) {
        const QString tag = DigestTag(kind);
        if (line.startsWith(tag) && QStringView(line).mid(tag.size()).startsWith(u" ("))
            return true;
    }
    return false;
}

// Typed input's own form: one word naming the checksum ("sha256", "SHA-256",
// "MD5"), then ':' or '=', with spaces around the sign; what follows.
// Nothing when the text does not start so.
std::optional<QString> AfterNamingWord(const QString &text)
{
    qsizetype i = 0;
    if (i == text.size() || !(text.at(i).isLetter() && text.at(i).unicode() < 128))
        return std::nullopt;
    while (i < text.size() && text.at(i).unicode() < 128
           && (text.at(i).isLetterOrNumber() || text.at(i) == u'_' || text.at(i) == u'-'))
        ++i;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    if (i == text.size() || (text.at(i) != u':' && text.at(i) != u'='))
        return std::nullopt;
    return text.mid(i + 1).trimmed();
}

} // namespace

std::optional<QString> ParseKnownDigest(const QString &text)
{
    // A digest line is short, even with a long file name; a clipboard holding
    // a whole document is no digest and is not searched through.
    if (text.size() > MaxKnownDigestText)
        return std::nullopt;
    QString value = NarrowForms(text).trimmed();
    if (value.contains(u'\n') || value.contains(u'\r') || value.contains(QChar::ParagraphSeparator))
        return std::nullopt;

    // A line of a check file, read as check files are (CheckLineForms.h):
    // tagged, as md5sum --tag and this program write it, or md5sum's form,
    // after the typed input's own "sha256:", "SHA256 =", "SHA-256 :".
    if (const std::optional<CheckEntry> tagged = ReadTaggedLine(value)) {
        value = tagged->Digest;
    } else {
        if (const std::optional<QString> named = AfterNamingWord(value))
            value = *named;
        if (const std::optional<CheckEntry> digestFirst = ReadDigestFirstLine(value))
            value = digestFirst->Digest;
    }
    if (!IsDigestLength(value.size()) || !IsHex(value))
        return std::nullopt;
    return value.toUpper();
}

QString LineDigest(const QString &line)
{
    const qsizetype sign = line.lastIndexOf(QStringLiteral(") = "));
    if (sign < 0)
        return QString();
    QStringView digest = QStringView(line).mid(sign + 4);
    while (!digest.isEmpty() && digest.back().isSpace())
        digest.chop(1);
    return IsHex(digest) ? digest.toString() : QString();
}

QVector<DigestLineMatch> FindDigestLines(const QStringList &paneLines, const QString &digest)
{
    QVector<DigestLineMatch> matches;
    for (int i = 0; i < paneLines.size(); ++i) {
        const QString found = LineDigest(paneLines.at(i));
        if (found.size() != digest.size() || found.compare(digest, Qt::CaseInsensitive) != 0)
            continue;

        // Where the result line starts: here, or on an earlier line that a
        // name holding a line break left without a digest.
        int first = i;
        if (!StartsWithTag(paneLines.at(i))) {
            for (int j = i - 1; j >= 0; --j) {
                if (!LineDigest(paneLines.at(j)).isEmpty())
                    break;
                if (StartsWithTag(paneLines.at(j))) {
                    first = j;
                    break;
                }
            }
        }

        const QString whole = paneLines.mid(first, i - first + 1).join(u'\n');
        const qsizetype nameEnd = whole.lastIndexOf(QStringLiteral(") = "));
        qsizetype nameStart = 0;
        if (StartsWithTag(whole))
            nameStart = whole.indexOf(QStringLiteral(" (")) + 2;
        matches.append({first, i - first + 1, whole.mid(nameStart, nameEnd - nameStart)});
    }
    return matches;
}
