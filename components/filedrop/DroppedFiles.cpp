#include "DroppedFiles.h"

#include "FileNameBytes.h"

#include <QMimeData>
#include <QUrl>

// The local path of a file URL, by the bytes its percent-encoding names:
// QUrl::toLocalFile decodes them as UTF-8 and loses any that are not, such
// as the Big5 bytes of a name from an old disc.
static QString LocalFilePath(const QUrl &url)
{
#ifndef Q_OS_WIN
    if (url.host().isEmpty()) {
        const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        return FileNameFromBytes(bytes);
    }
#endif
    return url.toLocalFile();
}

QStringList DroppedFiles(const QMimeData *mime)
{
    QStringList files;
    if (!mime || !mime->hasUrls())
        return files;
    const QList<QUrl> urls = mime->urls();
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString path = LocalFilePath(url);
        if (!path.isEmpty())
            files.append(path);
    }
    return files;
}
