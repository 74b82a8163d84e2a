#include "FileNameBytes.h"

#include "Big5Codec.h"

namespace {

constexpr char16_t EscapeBase = 0xDC00;

// The length of the valid UTF-8 sequence at the start of the bytes (RFC 3629:
// no overlong forms, no surrogates, nothing above U+10FFFF); 0 when there is
// none.
int Utf8SequenceLength(const unsigned char *p, qsizetype left)
{
    const unsigned char b = p[0];
    if (b < 0x80)
        return 1;
    int n = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        if (b == 0xE0)
            low = 0xA0;
        else if (b == 0xED)
            high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        if (b == 0xF0)
            low = 0x90;
        else if (b == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (left < n || p[1] < low || p[1] > high)
        return 0;
    for (int k = 2; k < n; ++k) {
        if (p[k] < 0x80 || p[k] > 0xBF)
            return 0;
    }
    return n;
}

// Whether unit i of the name keeps a byte: a surrogate U+DC80..U+DCFF that is
// not the second half of a pair.
bool IsByteAt(const QString &name, qsizetype i)
{
    const char16_t u = name.at(i).unicode();
    return u >= EscapeBase + 0x80 && u <= EscapeBase + 0xFF
           && (i == 0 || !QChar::isHighSurrogate(name.at(i - 1).unicode()));
}

// Whether unit i of the name is half of no pair.
bool IsLoneSurrogateAt(const QString &name, qsizetype i)
{
    const QChar c = name.at(i);
    if (c.isHighSurrogate())
        return i + 1 >= name.size() || !name.at(i + 1).isLowSurrogate();
    if (c.isLowSurrogate())
        return i == 0 || !name.at(i - 1).isHighSurrogate();
    return false;
}

bool HasBytes(const QString &name)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (IsByteAt(name, i))
            return true;
    }
    return false;
}

// Big5 text fit to be shown: no C1 control and no private-use character
// (the code page maps its user-defined and vendor areas there, which no
// font shows).
bool IsShowable(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x80 && u <= 0x9F) || (u >= 0xE000 && u <= 0xF8FF))
            return false;
    }
    return true;
}

void AppendEscape(QString &shown, unsigned char b)
{
    static const char16_t Digits[] = u"0123456789ABCDEF";
    shown += QChar::ReplacementCharacter;
    shown += QChar(Digits[b >> 4]);
    shown += QChar(Digits[b & 0xF]);
}

// The value of unit i as a Big5 trail byte, or -1: a kept byte, or an ASCII
// character (trail bytes 0x40-0x7E are ASCII codes, '\' among them).
int TrailAt(const QString &name, qsizetype i)
{
    if (i >= name.size())
        return -1;
    const char16_t u = name.at(i).unicode();
    const int b = IsByteAt(name, i) ? int(u - EscapeBase) : (u < 0x80 ? int(u) : -1);
    return ((b >= 0x40 && b <= 0x7E) || (b >= 0xA1 && b <= 0xFE)) ? b : -1;
}

// One part of a path, between separators.
QString ReadablePart(const QString &part)
{
    if (!HasBytes(part))
        return part;
    if (const auto big5 = Big5::Decode(FileNameToBytes(part)); big5 && IsShowable(*big5))
        return *big5;

    QString shown;
    for (qsizetype i = 0; i < part.size(); ++i) {
        const QChar c = part.at(i);
        if (c == QChar::ReplacementCharacter) {
            for (const unsigned char b : {0xEF, 0xBF, 0xBD})
                AppendEscape(shown, b);
            continue;
        }
        if (!IsByteAt(part, i)) {
            shown += c;
            continue;
        }
        const auto lead = static_cast<unsigned char>(c.unicode() - EscapeBase);
        const int trail = lead >= 0x81 && lead <= 0xFE ? TrailAt(part, i + 1) : -1;
        if (trail >= 0) {
            const char pair[] = {char(lead), char(trail)};
            if (const auto big5 = Big5::Decode(QByteArrayView(pair, 2)); big5 && IsShowable(*big5)) {
                shown += *big5;
                ++i;
                continue;
            }
        }
        AppendEscape(shown, lead);
    }
    return shown;
}

} // namespace

QString FileNameFromBytes(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    QString name;
    name.reserve(n);
    qsizetype run = 0; // start of the valid UTF-8 not yet decoded
    for (qsizetype i = 0; i < n;) {
        const int length = Utf8SequenceLength(p + i, n - i);
        if (length > 0) {
            i += length;
            continue;
        }
        name += QString::fromUtf8(bytes.sliced(run, i - run));
        name += QChar(char16_t(EscapeBase + p[i]));
        run = ++i;
    }
    name += QString::fromUtf8(bytes.sliced(run));
    return name;
}

QByteArray FileNameToBytes(const QString &name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype run = 0; // start of the characters not yet encoded
    for (qsizetype i = 0; i < name.size(); ++i) {
        const bool kept = IsByteAt(name, i);
        if (!kept && !IsLoneSurrogateAt(name, i))
            continue;
        bytes += QStringView(name).sliced(run, i - run).toUtf8();
        // Qt would write '?' for a lone surrogate, a character names may hold.
        bytes += kept ? QByteArray(1, char(name.at(i).unicode() - EscapeBase)) : QByteArray("\xEF\xBF\xBD");
        run = i + 1;
    }
    bytes += QStringView(name).sliced(run).toUtf8();
    return bytes;
}

QString ReadableFileName(const QString &name)
{
    if (!HasBytes(name))
        return name;
    QString shown;
    qsizetype start = 0;
    for (;;) {
        const qsizetype slash = name.indexOf(u'/', start);
        shown += ReadablePart(name.mid(start, slash < 0 ? -1 : slash - start));
        if (slash < 0)
            break;
        shown += u'/';
        start = slash + 1;
    }
    return shown;
}
