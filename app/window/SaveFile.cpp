#include "SaveFile.h"

#include "MessageBoxes.h"

#include <QFileInfo>
#include <QSaveFile>

std::function<qint64(QIODevice &, const QByteArray &)> SaveWriter;

bool ExistsAndIsNotRegular(const QString &path)
{
    // QFileInfo follows links; it takes only a regular file for a file.
    const QFileInfo info(path);
    return info.exists() && !info.isFile();
}

bool IsSpecialFile(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isFile() && !info.isDir();
}

QString NotRegularFileText(const QString &path)
{
    return QStringLiteral("%1\n不是一般檔案，無法存檔。").arg(path);
}

void SaveFileWhole(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // Never fall back to writing into the old file: that is what loses it.
    file.setDirectWriteFallback(false);
    if (ExistsAndIsNotRegular(path) || !file.open(QIODevice::WriteOnly))
        throw AppError(QStringLiteral("Cannot create file %1").arg(path));
    const qint64 written = SaveWriter ? SaveWriter(file, bytes) : file.write(bytes);
    if (written != bytes.size()) {
        file.cancelWriting();
        throw AppError(QStringLiteral("Stream write error"));
    }
    if (!file.commit())
        throw AppError(QStringLiteral("Stream write error"));
}
