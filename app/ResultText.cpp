#include "ResultText.h"

#include "Big5Codec.h"

#include <QStringDecoder>

#include <optional>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include <cerrno>
#include <iconv.h>
#endif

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

#ifdef Q_OS_WIN

QString DecodeBig5(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return QString();
    const int n = int(bytes.size());
    const int units = MultiByteToWideChar(950, 0, bytes.data(), n, nullptr, 0);
    QString text(units, Qt::Uninitialized);
    MultiByteToWideChar(950, 0, bytes.data(), n, reinterpret_cast<wchar_t *>(text.data()), units);
    return text;
}

#else

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
const char Utf16Name[] = "UTF-16LE";
#else
const char Utf16Name[] = "UTF-16BE";
#endif
const char Big5Name[] = "CP950";

// One conversion descriptor of glibc's iconv for the length of a call.
class Converter {
public:
    Converter(const char *to, const char *from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (ok())
            iconv_close(cd_);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts as much as it can; returns false with errno set when it stops
    // early. `in`/`inLeft` and `out`/`outLeft` advance past what was done.
    bool convert(char *&in, size_t &inLeft, char *&out, size_t &outLeft)
    {
        return iconv(cd_, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1);
    }

private:
    iconv_t cd_;
};

// Big5 pairs: a lead byte 0x81-0xFE and a trail byte 0x40-0x7E or 0xA1-0xFE.
// An undefined pair is skipped whole, so that its trail byte (which may have
// the code of '\' or of a letter) never shows as a character of its own.
bool IsBig5Lead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
bool IsBig5Trail(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0xA1 && b <= 0xFE); }

QString DecodeBig5(QByteArrayView bytes)
{
    Converter cv(Utf16Name, Big5Name);
    if (!cv.ok())
        return QString::fromLatin1(bytes); // no Big5 table on this system
    QByteArray input = bytes.toByteArray();
    char *in = input.data();
    size_t inLeft = size_t(input.size());
    // A byte or a pair normally gives one UTF-16 unit; the buffer grows if not.
    QString text(input.size() + 1, Qt::Uninitialized);
    qsizetype done = 0; // UTF-16 units written
    while (inLeft > 0) {
        char *const outStart = reinterpret_cast<char *>(text.data() + done);
        char *out = outStart;
        size_t outLeft = size_t(text.size() - done) * sizeof(char16_t);
        const bool finished = cv.convert(in, inLeft, out, outLeft);
        done += (out - outStart) / qsizetype(sizeof(char16_t));
        if (finished)
            break;
        if (errno == E2BIG || done == text.size()) {
            text.resize(text.size() * 2);
            continue;
        }
        // An undefined byte or pair, or a lead byte at the very end.
        const auto *b = reinterpret_cast<const unsigned char *>(in);
        const size_t skip = (inLeft >= 2 && IsBig5Lead(b[0]) && IsBig5Trail(b[1])) ? 2 : 1;
        text[done++] = QChar::ReplacementCharacter;
        in += skip;
        inLeft -= skip;
    }
    text.truncate(done);
    return text;
}

#endif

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
    return DecodeBig5(bytes);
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
