/*
 * Builds the text of a check file from a list of items, then its bytes. ComposeCheckFile turns
 * each path into a name relative to the check file, counts the items the form cannot hold, and
 * passes the rest to the line writer of that form. The format tables are built once and handed out
 * by reference or pointer.
 */
#include "CheckFileWriter.h"

#include "CheckLineForms.h"
#include "FileNameBytes.h"
#include "PathParts.h"

#include <QDir>
#include <QFileInfo>

const QVector<CheckFileFormat> &CheckFileFormats()
{
    // Built on the first call and unchanged afterwards, so the pointers that the two lookups below
    // return stay valid. The rows hold string views, so the strings behind ChecksumKinds must
    // outlive them.
    static const QVector<CheckFileFormat> formats = [] {
        QVector<CheckFileFormat> rows;
        // A checksum without a check file of its own is written in the list.
        for (const ChecksumKind &kind : ChecksumKinds()) {
            if (!kind.extension.isEmpty())
                rows.append({kind.kind, kind.extension, kind.formName, kind.lines});
        }
        return rows;
    }();
    return formats;
}

const CheckFileFormat &ChecksumListFormat()
{
    static const CheckFileFormat list{DigestKind::Md5, u".txt", u"檢查碼清單", CheckLineForm::Tagged};
    return list;
}

const CheckFileFormat &HashdeepListFormat()
{
    static const CheckFileFormat list{DigestKind::Md5, u".hashdeep", u"hashdeep 清單", CheckLineForm::Hashdeep};
    return list;
}

const CheckFileFormat *CheckFileFormatOf(DigestKind kind)
{
    for (const CheckFileFormat &format : CheckFileFormats()) {
        if (format.kind == kind)
            return &format;
    }
    return nullptr;
}

const CheckFileFormat *CheckFileFormatOfName(const QString &path)
{
    const QString ext = ExtractFileExt(path);
    // Only the formats of single checksums are searched; the two list formats are not rows of this
    // table.
    for (const CheckFileFormat &format : CheckFileFormats()) {
        if (ext.compare(format.extension, Qt::CaseInsensitive) == 0)
            return &format;
    }
    return nullptr;
}

QString CheckFileEntryName(const QString &checkFilePath, const QString &path)
{
    // Both paths are made absolute first, so the result does not depend on how either was given:
    // for /a/sums/x.md5, the file /a/b.bin becomes "../b.bin".
    const QDir folder(QFileInfo(checkFilePath).absolutePath());
    // On POSIX '/' is the only separator, and a '\' stays part of the name.
    return QDir::fromNativeSeparators(folder.relativeFilePath(QFileInfo(path).absoluteFilePath()));
}

static bool NeedsEscape(const QString &name)
{
    return name.contains(u'\\') || name.contains(u'\n') || name.contains(u'\r');
}

static QString Escaped(const QString &name)
{
    QString escaped;
    escaped.reserve(name.size() + 8);
    // One pass over the original characters, so the '\' written for a line feed is not itself
    // doubled.
    for (const QChar c : name) {
        if (c == u'\\')
            escaped += QStringLiteral("\\\\");
        else if (c == u'\n')
            escaped += QStringLiteral("\\n");
        else if (c == u'\r')
            escaped += QStringLiteral("\\r");
        else
            escaped += c;
    }
    return escaped;
}

QString DigestFirstLine(const QString &digest, const QString &name)
{
    if (!NeedsEscape(name))
        return digest.toLower() + QStringLiteral("  ") + name;
    // The leading '\' tells the reader to undo the escapes; without it, a doubled '\' would be
    // read as two characters of the name.
    return u'\\' + digest.toLower() + QStringLiteral("  ") + Escaped(name);
}

QString TaggedLine(DigestKind kind, const QString &digest, const QString &name)
{
    const QString tag = ChecksumKindOf(kind).listTag.toString();
    const bool escape = NeedsEscape(name);
    return (escape ? QStringLiteral("\\") : QString()) + tag + QStringLiteral(" (") + (escape ? Escaped(name) : name)
        + QStringLiteral(") = ") + digest.toLower();
}

QString SfvLine(const QString &name, const QString &crc)
{
    // ";a.txt" with CRC cbf43926 becomes "./;a.txt CBF43926", which the comment rules no longer
    // pass over.
    const bool guarded = name.startsWith(u';') || name.startsWith(u'#') || name.startsWith(u' ');
    return (guarded ? QStringLiteral("./") : QString()) + name + u' ' + crc.toUpper();
}

// hashdeep's own lists start with these lines; it reads the comments over.
// A line break in the folder's name would end its comment: it becomes '?'.
QString HashdeepHeaderLines(DigestKind kind, const QString &folder, const QString &generator)
{
    QString where = folder;
    where.replace(u'\n', u'?').replace(u'\r', u'?');
    // The first line has to equal HashdeepHeader exactly, as the reader knows the list by it. The
    // columns line must match the field order of HashdeepLine: size, digest, name.
    return HashdeepHeader.toString() + u'\n' + QStringLiteral("%%%% size,")
        + ChecksumKindOf(kind).hashdeepColumn.toString() + QStringLiteral(",filename\n## Invoked from: ") + where
        + QStringLiteral("\n## ") + generator + QStringLiteral("\n## \n");
}

QString HashdeepLine(qint64 size, const QString &digest, const QString &name)
{
    return QString::number(size) + u',' + digest.toLower() + u',' + name;
}

bool NameFitsForm(CheckLineForm lines, const QString &name)
{
    switch (lines) {
    case CheckLineForm::Sfv: return !NeedsEscape(name);
    case CheckLineForm::Hashdeep: return !name.contains(u'\n') && !name.contains(u'\r');
    default: return true;
    }
}

CheckFileText ComposeCheckFile(const CheckFileFormat &format, const QString &checkFilePath,
                               const QVector<CheckFileItem> &items, const QString &generator)
{
    CheckFileText file;
    if (format.lines == CheckLineForm::Sfv)
        file.text = QStringLiteral("; ") + generator + u'\n';
    // An empty list still gets a header, with MD5 as its column.
    const DigestKind listKind = items.isEmpty() ? DigestKind::Md5 : items.first().kind;
    const bool hashdeep = format.lines == CheckLineForm::Hashdeep;
    // When the checksum has no hashdeep column, the text stays empty, which the loop below takes
    // as the sign that no entry can be written.
    if (hashdeep && !ChecksumKindOf(listKind).hashdeepColumn.isEmpty())
        file.text = HashdeepHeaderLines(listKind, QFileInfo(checkFilePath).absolutePath(), generator);
    for (const CheckFileItem &item : items) {
        const QString name = CheckFileEntryName(checkFilePath, item.path);
        // With an MD5 item first, then a SHA-1 item and an MD5 item without a size, only the first
        // is written and unwritable becomes 2.
        if (!NameFitsForm(format.lines, name)
            || (hashdeep && (item.kind != listKind || !item.size || file.text.isEmpty()))) {
            ++file.unwritable;
            continue;
        }
        // Only the tagged form records each item's own checksum. The SFV and digest-first lines
        // ignore item.kind, so the caller must pass items whose digests suit the format.
        switch (format.lines) {
        case CheckLineForm::Sfv: file.text += SfvLine(name, item.digest); break;
        case CheckLineForm::DigestFirst: file.text += DigestFirstLine(item.digest, name); break;
        case CheckLineForm::Tagged: file.text += TaggedLine(item.kind, item.digest, name); break;
        // The size has a value here, since items without one were skipped above.
        case CheckLineForm::Hashdeep: file.text += HashdeepLine(*item.size, item.digest, name); break;
        }
        file.text += u'\n';
    }
    return file;
}

// UTF-8; a name that is not UTF-8 on disk keeps its own bytes, as md5sum
// would write them, so that the line still names the file.
QByteArray EncodeCheckFile(const QString &text)
{
    // QString::toUtf8 would not do: it replaces the lone surrogates that stand for such bytes.
    return FileNameToBytes(text);
}
