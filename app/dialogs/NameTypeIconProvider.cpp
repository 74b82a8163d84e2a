#include "NameTypeIconProvider.h"

#include <QFileInfo>
#include <QMutexLocker>

QIcon NameTypeIconProvider::icon(const QFileInfo &info) const
{
    if (!info.isFile())
        return QFileIconProvider::icon(info);
    QMutexLocker lock(&mutex);
    if (fileIcon.isNull())
        fileIcon = QFileIconProvider::icon(File);
    return fileIcon;
}

// The name as far as its type goes: the digits before the first dot made
// zeros. A folder of many files mostly names them by number ("IMG_0001.JPG"),
// and the type database's patterns take any digit alike there, so those names
// share one look-up. Case stays: some patterns tell "*.C" from "*.c".
static QString TypeKey(const QString &name)
{
    QString key = name;
    for (QChar &c : key) {
        if (c == u'.')
            break;
        if (c >= u'1' && c <= u'9')
            c = u'0';
    }
    return key;
}

QString NameTypeIconProvider::type(const QFileInfo &info) const
{
    if (!info.isFile())
        return QFileIconProvider::type(info);
    const QString key = TypeKey(info.fileName());
    QMutexLocker lock(&mutex);
    if (const auto known = types.constFind(key); known != types.constEnd())
        return *known;
    // By the name alone: the look-up with the path would read the file.
    const QMimeType mime = mimeTypes.mimeTypeForFile(key, QMimeDatabase::MatchExtension);
    // As Qt's provider words it: the type's description, or else its name.
    const QString comment = mime.comment();
    if (types.size() >= MaxTypeKeys)
        types.clear();
    return *types.insert(key, comment.isEmpty() ? mime.name() : comment);
}
