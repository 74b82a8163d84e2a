#include "CheckLineForms.h"

#include "ChecksumKinds.h"

#include <utility>

namespace {

bool IsHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// md5sum's escapes in a name: "\\", "\n" and "\r". Nothing when the name
// holds any other '\'.
std::optional<QString> Unescape(const QString &name)
{
    QString plain;
    plain.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name.at(i) != u'\\') {
            plain.append(name.at(i));
            continue;
        }
        if (++i == name.size())
            return std::nullopt;
        switch (name.at(i).unicode()) {
        case u'\\': plain.append(u'\\'); break;
        case u'n': plain.append(u'\n'); break;
        case u'r': plain.append(u'\r'); break;
        default: return std::nullopt;
        }
    }
    return plain;
}

// Takes off the leading '\' of an escaped line; says whether there was one.
bool TakeEscapeMark(QStringView &line)
{
    if (!line.startsWith(u'\\'))
        return false;
    line = line.mid(1);
    return true;
}

// Finishes an entry read from a line that may have been escaped.
std::optional<CheckEntry> WithName(CheckEntry entry, QStringView name, bool escaped)
{
    if (name.isEmpty())
        return std::nullopt;
    if (!escaped) {
        entry.Name = name.toString();
        return entry;
    }
    const std::optional<QString> plain = Unescape(name.toString());
    if (!plain)
        return std::nullopt;
    entry.Name = *plain;
    entry.BackslashSeparates = false;
    return entry;
}

} // namespace

bool IsHexOfLength(const QString &text, qsizetype digits)
{
    if (text.size() != digits)
        return false;
    for (const QChar c : text) {
        if (!IsHexDigit(c))
            return false;
    }
    return true;
}

// NAME runs to the last ") = ", so that a name may hold ')' and " = ". The
// digest is whatever follows: a wrong one is an entry that fails, never a
// line passed over.
std::optional<CheckEntry> ReadTaggedLine(const QString &text)
{
    QStringView line(text);
    const bool escaped = TakeEscapeMark(line);
    const qsizetype open = line.indexOf(QStringLiteral(" ("));
    const qsizetype gap = line.lastIndexOf(QStringLiteral(") = "));
    if (open <= 0 || gap < open + 2)
        return std::nullopt;
    const std::optional<DigestKind> kind = KindOfTag(line.left(open));
    if (!kind)
        return std::nullopt;
    CheckEntry entry;
    entry.Kind = *kind;
    entry.Digest = line.mid(gap + 4).toString();
    return WithName(entry, line.mid(open + 2, gap - open - 2), escaped);
}

std::optional<CheckEntry> ReadDigestFirstLine(const QString &text)
{
    QStringView line(text);
    const bool escaped = TakeEscapeMark(line);
    qsizetype digits = 0;
    while (digits < line.size() && IsHexDigit(line.at(digits)))
        ++digits;
    // A CRC-32 list is SFV: md5sum's form never holds one.
    std::optional<DigestKind> kind = KindOfLength(digits);
    if (kind == DigestKind::Crc32)
        kind.reset();
    if (!kind || line.size() < digits + 2 || line.at(digits) != u' '
        || (line.at(digits + 1) != u' ' && line.at(digits + 1) != u'*'))
        return std::nullopt;
    CheckEntry entry;
    entry.Kind = *kind;
    entry.KindByLength = true;
    entry.Digest = line.left(digits).toString();
    return WithName(entry, line.mid(digits + 2), escaped);
}

// Positions are 0-based indices here; -1 when the character is absent. The
// text from an index beyond the end is empty (QString::mid gives a null
// string there, never the whole line).
std::optional<CheckEntry> ReadSfvAtFirstSpace(const QString &line)
{
    CheckEntry entry;
    entry.Kind = DigestKind::Crc32;
    const qsizetype space = line.indexOf(u' ');
    if (space < 0) {
        entry.Digest = line;
        return entry;
    }
    entry.Name = line.left(space);
    entry.Digest = line.mid(space + 1);
    return entry;
}

std::optional<CheckEntry> ReadMd5InParentheses(const QString &line)
{
    CheckEntry entry;
    const qsizetype open = line.indexOf(u'(');
    const qsizetype close = line.indexOf(u')');
    if (close < 0) {
        entry.Digest = line.mid(3);
        return entry;
    }
    if (open < 0)
        entry.Name = line.left(close);
    else if (open < close)
        entry.Name = line.mid(open + 1, close - open - 1);
    // A ')' before the first '(' leaves the name empty.
    entry.Digest = line.mid(close + 4);
    return entry;
}

bool IsOwnListComment(const QString &line)
{
    return line.isEmpty() || line.at(0) == u';';
}

bool IsAnyListComment(const QString &line)
{
    return line.isEmpty() || line.at(0) == u'#' || line.at(0) == u';';
}

bool IsHashdeepComment(const QString &line)
{
    return line.isEmpty() || line.startsWith(QStringLiteral("##"));
}

std::optional<HashdeepColumns> ReadHashdeepColumns(const QString &line)
{
    const QString prefix = QStringLiteral("%%%% ");
    if (!line.startsWith(prefix))
        return std::nullopt;
    const QStringList names = line.mid(prefix.size()).split(u',');
    if (names.size() < 3 || names.first() != QStringLiteral("size") || names.last() != QStringLiteral("filename"))
        return std::nullopt;
    HashdeepColumns columns;
    columns.count = int(names.size());
    for (int i = 1; i + 1 < names.size(); ++i)
        if (const std::optional<DigestKind> kind = KindOfHashdeepColumn(names.at(i)))
            columns.digests.append({i, *kind});
    if (columns.digests.isEmpty())
        return std::nullopt;
    return columns;
}

// The fields are split at the first commas only: the name, last, keeps its own.
std::optional<CheckEntry> ReadHashdeepLine(const HashdeepColumns &columns, const QString &line)
{
    QVector<QStringView> fields;
    QStringView rest(line);
    while (fields.size() + 1 < columns.count) {
        const qsizetype comma = rest.indexOf(u',');
        if (comma < 0)
            return std::nullopt;
        fields.append(rest.left(comma));
        rest = rest.mid(comma + 1);
    }
    if (rest.isEmpty() || fields.first().isEmpty() || fields.first().size() > 18)
        return std::nullopt;
    for (const QChar c : fields.first())
        if (c < u'0' || c > u'9')
            return std::nullopt;
    CheckEntry entry;
    entry.Size = fields.first().toLongLong();
    int strongest = -1;
    for (const auto &[at, kind] : columns.digests) {
        const QString digest = fields.at(at).toString();
        if (!IsHexOfLength(digest, DigestHexDigits(kind)))
            return std::nullopt;
        if (DigestStrength(kind) > strongest) {
            strongest = DigestStrength(kind);
            entry.Kind = kind;
            entry.Digest = digest;
        }
    }
    entry.Name = rest.toString();
    return entry;
}

std::optional<CheckEntry> ReadSfvLine(const QString &line)
{
    const qsizetype space = line.lastIndexOf(u' ');
    if (space <= 0)
        return std::nullopt;
    const QString crc = line.mid(space + 1);
    if (!IsHexOfLength(crc, DigestHexDigits(DigestKind::Crc32)))
        return std::nullopt;
    CheckEntry entry;
    entry.Kind = DigestKind::Crc32;
    entry.Name = line.left(space);
    entry.Digest = crc;
    return entry;
}

namespace {

constexpr LineForm AnyForms[] = {ReadTaggedLine, ReadDigestFirstLine, ReadSfvLine};

const QString SignedMessage = QStringLiteral("-----BEGIN PGP SIGNED MESSAGE-----");
const QString SignatureStart = QStringLiteral("-----BEGIN PGP SIGNATURE-----");
const QString SignatureEnd = QStringLiteral("-----END PGP SIGNATURE-----");

// An armour header line: a key of letters, digits and '-', a colon and a
// space ("Hash: SHA256", "Comment: made by ..."); no entry line has that shape.
bool IsArmourHeader(const QString &line)
{
    const qsizetype colon = line.indexOf(QStringLiteral(": "));
    if (colon <= 0)
        return false;
    for (qsizetype i = 0; i < colon; ++i) {
        const QChar c = line.at(i);
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-')
            return false;
    }
    return true;
}

CheckEntry Unrecognized(const QString &line, int number)
{
    CheckEntry entry;
    entry.Digest = line;
    entry.Unrecognized = true;
    entry.Line = number;
    return entry;
}

} // namespace

// hashdeep's own lines: its header again (lists put one after another), a
// columns line, comments, entries. A line in no form, or an entry line
// before any columns, is an Unrecognized entry, as is a columns line that
// names no checksum the program reads: the lines under it cannot be judged.
std::optional<CheckEntry> AnyFormLineReader::TakeHashdeep(const QString &line, int number)
{
    if (line == HashdeepHeader || IsHashdeepComment(line))
        return std::nullopt;
    if (line.startsWith(QStringLiteral("%%%% "))) {
        columns = ReadHashdeepColumns(line);
        if (columns)
            return std::nullopt;
        return Unrecognized(line, number);
    }
    std::optional<CheckEntry> entry = columns ? ReadHashdeepLine(*columns, line) : std::nullopt;
    if (!entry)
        return Unrecognized(line, number);
    entry->Line = number;
    return entry;
}

std::optional<CheckEntry> AnyFormLineReader::Take(const QString &line, int number)
{
    if (std::exchange(firstLine, false) && line == HashdeepHeader)
        hashdeep = true;
    if (hashdeep)
        return TakeHashdeep(line, number);
    if (part == Part::Signature) {
        if (line == SignatureEnd) {
            part = Part::Text;
            signature.clear();
            return std::nullopt;
        }
        // Held until the block ends; a block that never does is no
        // signature, and its lines are shown at the end (Finish). One far
        // longer than any signature is none either: its lines go out now.
        signature.append(Unrecognized(line, number));
        if (signature.size() > MaxSignatureLines)
            part = Part::Unended;
        return std::nullopt;
    }
    if (part == Part::Unended)
        return line.trimmed().isEmpty() ? std::nullopt : std::optional<CheckEntry>(Unrecognized(line, number));
    if (part == Part::Headers) {
        // The armour's headers ("Hash: SHA256") end at the first blank line,
        // or at the first line that is no header, which is then text.
        if (line.trimmed().isEmpty()) {
            part = Part::Text;
            return std::nullopt;
        }
        if (IsArmourHeader(line))
            return std::nullopt;
        part = Part::Text;
    }
    if (line == SignedMessage) {
        part = Part::Headers;
        signedText = true;
        return std::nullopt;
    }
    // Only a signed message has a signature: a block with none before it
    // is shown line by line, as lines in no form.
    if (line == SignatureStart && signedText) {
        part = Part::Signature;
        signedText = false;
        signature.append(Unrecognized(line, number));
        return std::nullopt;
    }
    QString text = line;
    if (signedText && text.startsWith(QStringLiteral("- ")))
        text.remove(0, 2);
    if (IsAnyListComment(text))
        return std::nullopt;
    for (const LineForm form : AnyForms) {
        if (std::optional<CheckEntry> entry = form(text)) {
            if (entry->KindByLength && named && DigestHexDigits(*named) == DigestHexDigits(entry->Kind)) {
                entry->Kind = *named;
                entry->KindByLength = false;
            }
            entry->Line = number;
            return entry;
        }
    }
    return Unrecognized(line, number);
}

QVector<CheckEntry> AnyFormLineReader::Finish()
{
    QVector<CheckEntry> left;
    if (part == Part::Signature || part == Part::Unended)
        for (const CheckEntry &entry : std::as_const(signature))
            if (!entry.Digest.trimmed().isEmpty())
                left.append(entry);
    signature.clear();
    part = Part::Text;
    return left;
}

QVector<CheckEntry> ReadAnyFormLines(const QStringList &lines)
{
    QVector<CheckEntry> entries;
    AnyFormLineReader reader;
    int number = 0;
    for (const QString &line : lines) {
        if (std::optional<CheckEntry> entry = reader.Take(line, ++number))
            entries.append(*entry);
    }
    entries.append(reader.Finish());
    return entries;
}
