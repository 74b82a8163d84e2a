/*
 * Turns the bytes of a check file into text and splits that text into lines. The whole-file and
 * single-line decoders both try strict UTF-8 first and fall back to lenient Big5, so neither
 * rejects its input.
 */
#include "CheckFileText.h"

#include "Big5Codec.h"

#include <QStringDecoder>

#include <optional>

namespace {

const char Utf8Bom[] = "\xEF\xBB\xBF";

// The text when the bytes are valid UTF-8 throughout; nullopt otherwise.
std::optional<QString> StrictUtf8(QByteArrayView bytes)
{
    // Stateless makes a sequence cut off at the end of the bytes an error, not state held for a
    // next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion to QString runs the decoder, so hasError means something only after it.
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
        // "a\r\nb" gives "a" at index 1, skips the LF and starts "b" at 3, with no empty line
        // between.
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QString DecodeCheckFileLine(QByteArrayView bytes, bool utf8File, bool &big5)
{
    big5 = false;
    if (utf8File)
        return QString::fromUtf8(bytes);
    if (std::optional<QString> text = StrictUtf8(bytes))
        return *text;
    big5 = true;
    return Big5::DecodeLenient(bytes);
}
