/*
 * Keeps preferences as text in a QSettings store. Construction first empties a store that cannot
 * be parsed, then opens it for use. Integers pass through the string methods, so they share the
 * same type check and write errors. Reads fall back to the caller's default, while a failed write
 * throws.
 */
#include "SettingsStore.h"

#include "MessageBoxes.h"

const QString SettingsStore::KeyPath = QStringLiteral("Software\\Marrowfieldlabs\\Sumcrow");

namespace {

const QString Organization = QStringLiteral("Marrowfieldlabs");
const QString Application = QStringLiteral("Sumcrow");
const QString LastDirName = QStringLiteral("LastDir");

} // namespace

SettingsStore::RepairIfBroken::RepairIfBroken()
{
    QSettings broken(Organization, Application);
    // Other errors, such as denied access, leave the store untouched.
    if (broken.status() != QSettings::FormatError)
        return;
    // Must be read before clear() removes it; an absent value is invalid and is not written back.
    const QVariant lastDir = broken.value(LastDirName);
    broken.clear();
    if (lastDir.typeId() == QMetaType::QString)
        broken.setValue(LastDirName, lastDir);
    broken.sync();
}

SettingsStore::SettingsStore()
    : settings(Organization, Application)
{
}

QString SettingsStore::Name(const QString &section, const QString &ident)
{
    // QSettings takes the slash as a group separator: "Font" and "Size" give "Font/Size".
    return section.isEmpty() ? ident : section + u'/' + ident;
}

QString SettingsStore::ReadString(const QString &section, const QString &ident, const QString &def)
{
    if (settings.status() != QSettings::NoError)
        return def;
    const QVariant value = settings.value(Name(section, ident));
    if (!value.isValid())
        return def;
    // A registry DWORD, for example, comes back as an integer and throws.
    if (value.typeId() != QMetaType::QString)
        throw AppError(QStringLiteral("Invalid data type for '%1'").arg(ident));
    return value.toString();
}

bool ParseDecimal(const QString &text, int *value)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        // A sign counts only in front of something: "-12" passes, "-" and "1-2" fail. "3000000000"
        // passes here, but toInt then reports overflow.
        const bool sign = i == 0 && (c == u'-' || c == u'+') && t.size() > 1;
        if (!sign && !(c >= u'0' && c <= u'9'))
            return false;
    }
    bool ok = false;
    *value = t.toInt(&ok, 10);
    return ok;
}

int SettingsStore::ReadInteger(const QString &section, const QString &ident, int def)
{
    int value = 0;
    return ParseDecimal(ReadString(section, ident, QString()), &value) ? value : def;
}

void SettingsStore::WriteString(const QString &section, const QString &ident, const QString &value)
{
    settings.setValue(Name(section, ident), value);
    // setValue only caches; a write error shows in status() after the sync.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw AppError(QStringLiteral("Failed to create key %1")
                           .arg(section.isEmpty() ? KeyPath : section));
}

void SettingsStore::WriteInteger(const QString &section, const QString &ident, int value)
{
    WriteString(section, ident, QString::number(value));
}
