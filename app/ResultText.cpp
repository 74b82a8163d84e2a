#include "ResultText.h"

#include "Big5Codec.h"

#include <QStringDecoder>

#include <optional>


namespace {

const char Utf8Bom[] = "\xEF\xBB\xBF";

// The text when the bytes are valid UTF-8 throughout; nullopt otherwise.
std::optional<QString> StrictUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}


} // namespace

QString DecodeCheckFileText(const QByteArray &bytes)
{
    if (bytes.startsWith(Utf8Bom)) {
        // Only the one mark is dropped: a second one right behind it is text
        // (QString::fromUtf8 would drop it too).
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        return decoder(QByteArrayView(bytes).sliced(3));
    }
    if (std::optional<QString> text = StrictUtf8(bytes))
        return *text;
    return Big5::DecodeLenient(bytes);
}

bool IsBig5CheckFileText(const QByteArray &bytes)
{
    return !bytes.startsWith(Utf8Bom) && !StrictUtf8(bytes);
}

QStringList SplitTextLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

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
