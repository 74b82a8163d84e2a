#include "ResultText.h"

#include "Big5Codec.h"

#include <optional>


namespace {

const char Utf8Bom[] = "\xEF\xBB\xBF";

} // namespace

QByteArray EncodeResultFile(const QStringList &lines)
{
    if (lines.isEmpty())
        return QByteArray();
    QString text;
    for (const QString &line : lines) {
        text += line;
        text += u"\r\n";
    }
    // Big5 as long as it carries the text whole and reads back as written: a
    // short Big5 text can also be valid UTF-8 and would then be misread.
    if (std::optional<QByteArray> big5 = Big5::Encode(text)) {
        if (DecodeCheckFileText(*big5) == text)
            return *big5;
    }
    return QByteArray(Utf8Bom) + text.toUtf8();
}

QStringList PaneLines(const QString &plainText)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = plainText.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = plainText.at(i);
        if (c == u'\n' || c == QChar::ParagraphSeparator) {
            lines.append(plainText.mid(start, i - start));
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(plainText.mid(start));
    return lines;
}
