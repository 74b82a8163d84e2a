#include "KnownDigest.h"

#include "ChecksumKinds.h"

#include <QRegularExpression>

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

// A result line starts with its checksum's tag: "MD5 (", "SFV (", "SHA256 (".
bool StartsWithTag(const QString &line)
{
    static const QRegularExpression tag(QStringLiteral("^[A-Z][A-Z0-9]* \\("));
    return tag.match(line).hasMatch();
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

    // TAG (NAME) = DIGEST, as md5sum --tag and this program write it.
    static const QRegularExpression tagged(
        QStringLiteral("^\\\\?[A-Za-z][\\w-]*\\s*\\(.*\\)\\s*=\\s*([0-9A-Fa-f]+)$"));
    // "sha256:", "SHA256 =", "SHA-256 :" before the digest.
    static const QRegularExpression named(QStringLiteral("^[A-Za-z][\\w-]*\\s*[:=]\\s*(.*)$"));
    // DIGEST, a space, a space or '*', NAME: md5sum, sha256sum and their kin.
    static const QRegularExpression summed(QStringLiteral("^\\\\?([0-9A-Fa-f]+) [ *].+$"));

    if (const auto match = tagged.match(value); match.hasMatch()) {
        value = match.captured(1);
    } else {
        if (const auto match = named.match(value); match.hasMatch())
            value = match.captured(1);
        if (const auto match = summed.match(value); match.hasMatch())
            value = match.captured(1);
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
