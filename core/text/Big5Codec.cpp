/*
 * Converts between Big5 bytes and QString with the system's own code page 950 tables, through the
 * Windows API or iconv. Decode checks the byte shape first and then has Convert take the whole
 * text or nothing; DecodeLenient tries that and falls back to one byte or pair at a time. Both
 * platform branches define the same Convert and ConvertBack, so the public functions hold no
 * platform code.
 */
#include "Big5Codec.h"

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include <iconv.h>
#endif

namespace {

bool IsLead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
bool IsTrail(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0xA1 && b <= 0xFE); }

// Whether the bytes are ASCII and lead-trail pairs only. The system's
// converters take more (glibc reads a lone 0x80 as U+0080), which no Big5
// text holds.
bool HasBig5Shape(QByteArrayView bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80)
            continue;
        if (!IsLead(b) || i + 1 >= bytes.size() || !IsTrail(static_cast<unsigned char>(bytes[i + 1])))
            return false;
        // Steps over the trail byte, which may itself lie in the lead range: A4 A4 is one pair,
        // not two leads.
        ++i;
    }
    return true;
}

#ifdef Q_OS_WIN

std::optional<QString> Convert(QByteArrayView bytes)
{
    const int n = int(bytes.size());
    // With no output buffer the call only measures, giving the UTF-16 units needed, or 0 when
    // MB_ERR_INVALID_CHARS makes it refuse the bytes.
    const int units = MultiByteToWideChar(950, MB_ERR_INVALID_CHARS, bytes.data(), n, nullptr, 0);
    if (units <= 0)
        return std::nullopt;
    QString text(units, Qt::Uninitialized);
    MultiByteToWideChar(950, MB_ERR_INVALID_CHARS, bytes.data(), n,
                        reinterpret_cast<wchar_t *>(text.data()), units);
    return text;
}

std::optional<QByteArray> ConvertBack(const QString &text)
{
    const auto *wide = reinterpret_cast<const wchar_t *>(text.utf16());
    const int n = int(text.size());
    BOOL lost = FALSE;
    // WC_NO_BEST_FIT_CHARS stops Windows from putting in a look-alike; a character without a code
    // then sets lost, and the text is refused.
    const int size = WideCharToMultiByte(950, WC_NO_BEST_FIT_CHARS, wide, n, nullptr, 0, nullptr, &lost);
    if (size <= 0 || lost)
        return std::nullopt;
    QByteArray bytes(size, Qt::Uninitialized);
    WideCharToMultiByte(950, WC_NO_BEST_FIT_CHARS, wide, n, bytes.data(), size, nullptr, &lost);
    return bytes;
}

#else

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
const char Utf16Name[] = "UTF-16LE";
#else
const char Utf16Name[] = "UTF-16BE";
#endif
const char Big5Name[] = "CP950";

// One whole conversion with glibc's iconv; false when any of the input
// could not be converted (or the system has no such table).
bool ConvertAll(const char *to, const char *from, QByteArray input, QByteArray &output)
{
    const iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    char *in = input.data();
    size_t inLeft = size_t(input.size());
    char *out = output.data();
    size_t outLeft = size_t(output.size());
    const bool whole = iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
    iconv_close(cd);
    // iconv has moved out past what it wrote, so the difference is the real length of the output.
    output.truncate(out - output.data());
    return whole;
}

std::optional<QString> Convert(QByteArrayView bytes)
{
    // A byte or a pair gives one UTF-16 unit; room for two.
    QByteArray utf16(bytes.size() * 4, Qt::Uninitialized);
    if (!ConvertAll(Utf16Name, Big5Name, bytes.toByteArray(), utf16))
        return std::nullopt;
    return QString(reinterpret_cast<const QChar *>(utf16.constData()), utf16.size() / 2);
}

std::optional<QByteArray> ConvertBack(const QString &text)
{
    const QByteArray input(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    // A Big5 code takes at most two bytes, so two for each UTF-16 unit are enough.
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    if (!ConvertAll(Big5Name, Utf16Name, input, bytes))
        return std::nullopt;
    return bytes;
}

#endif

} // namespace

namespace Big5 {

std::optional<QString> Decode(QByteArrayView bytes)
{
    // Answered here because the Windows Convert takes a size of 0 for a failure.
    if (bytes.isEmpty())
        return QString();
    if (!HasBig5Shape(bytes))
        return std::nullopt;
    return Convert(bytes);
}

QString DecodeLenient(QByteArrayView bytes)
{
    if (std::optional<QString> whole = Decode(bytes))
        return *whole;
    QString text;
    text.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            text.append(QLatin1Char(char(b)));
            continue;
        }
        // For 41 FF A4 A4, the 41 is appended as ASCII, FF is no lead byte and becomes U+FFFD
        // alone, and A4 A4 is converted as a pair.
        if (IsLead(b) && i + 1 < bytes.size() && IsTrail(static_cast<unsigned char>(bytes[i + 1]))) {
            const std::optional<QString> pair = Convert(bytes.sliced(i, 2));
            text.append(pair ? *pair : QString(QChar::ReplacementCharacter));
            ++i;
            continue;
        }
        text.append(QChar::ReplacementCharacter);
    }
    return text;
}

std::optional<QByteArray> Encode(const QString &text)
{
    if (text.isEmpty())
        return QByteArray();
    return ConvertBack(text);
}

} // namespace Big5
