#include "SettingsStore.h"

#include "MessageBoxes.h"
#include "SaveFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>

const QString SettingsStore::KeyPath = QStringLiteral("Software\\Marrowfieldlabs\\Sumcrow");

namespace {

const QString Organization = QStringLiteral("Marrowfieldlabs");
const QString Application = QStringLiteral("Sumcrow");
const QString LastDirName = QStringLiteral("LastDir");

// Whether a settings file holds what no settings file written as text holds:
// a NUL byte, or bytes that are no UTF-8.
bool IsBinary(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (bytes.contains('\0'))
        return true;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes); // decoded here, on conversion
    return utf8.hasError();
}

} // namespace

QString SettingsStore::SetAsideName(const QString &fileName)
{
    return fileName + QStringLiteral(".bad");
}

SettingsStore::SetAsideIfUnreadable::SetAsideIfUnreadable()
{
    QString fileName;
    QVariant lastDir;
    if (FileIsNotRegular())
        return; // neither read nor moved: the store counts as unwritable
    {
        const QSettings broken(Organization, Application);
        fileName = broken.fileName();
        if (!QFileInfo(fileName).isFile())
            return; // no file yet (or the registry, which has no file)
        if (broken.status() != QSettings::FormatError && !IsBinary(fileName))
            return;
        lastDir = broken.value(LastDirName);
    }
    const QString aside = SetAsideName(fileName);
    QFile::remove(aside);
    // When it cannot be moved, the writes that follow report it.
    if (!QFile::rename(fileName, aside))
        return;
    if (lastDir.typeId() == QMetaType::QString) {
        QSettings fresh(Organization, Application);
        fresh.setValue(LastDirName, lastDir);
        fresh.sync();
    }
}

QString SettingsStore::FileName()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // Where QSettings keeps a user's settings of an organisation and an
    // application: found without opening them, which would read the file.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' + Organization
        + u'/' + Application + QStringLiteral(".conf");
#else
    return QString();
#endif
}

bool SettingsStore::FileIsNotRegular()
{
    const QString name = FileName();
    return !name.isEmpty() && ExistsAndIsNotRegular(name);
}

SettingsStore::SettingsStore()
{
    Open();
}

QSettings *SettingsStore::Open()
{
    if (FileIsNotRegular())
        settings.reset();
    else if (!settings)
        settings = std::make_unique<QSettings>(Organization, Application);
    return settings.get();
}

void SettingsStore::Reload()
{
    if (QSettings *store = Open())
        store->sync(); // nothing is pending: every write synced at once
}

QString SettingsStore::Name(const QString &section, const QString &ident)
{
    return section.isEmpty() ? ident : section + u'/' + ident;
}

QString SettingsStore::ReadString(const QString &section, const QString &ident, const QString &def)
{
    if (!settings || settings->status() != QSettings::NoError)
        return def;
    const QVariant value = settings->value(Name(section, ident));
    if (!value.isValid())
        return def;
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
    const AppError failed(QStringLiteral("Failed to create key %1").arg(section.isEmpty() ? KeyPath : section));
    // Checked at every write: the file may have been replaced since.
    QSettings *store = Open();
    if (!store)
        throw failed;
    store->setValue(Name(section, ident), value);
    store->sync();
    if (store->status() != QSettings::NoError) {
        // A value that could not be stored is dropped, as it was when each
        // write had a store of its own: kept, it would be written again at
        // every later save, and the failed status would hide every value.
        settings.reset();
        Open();
        throw failed;
    }
}

void SettingsStore::WriteInteger(const QString &section, const QString &ident, int value)
{
    WriteString(section, ident, QString::number(value));
}

bool SettingsStore::Exists(const QString &section, const QString &ident)
{
    return settings && settings->status() == QSettings::NoError && settings->contains(Name(section, ident));
}
