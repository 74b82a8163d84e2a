#include "SaveFile.h"

#include "MessageBoxes.h"

#include <QFileInfo>
#include <QSaveFile>

std::function<qint64(QIODevice &, const QByteArray &)> SaveWriter;

void SaveFileWhole(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // Never fall back to writing into the old file: that is what loses it.
    file.setDirectWriteFallback(false);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::WriteOnly))
        throw AppError(QStringLiteral("Cannot create file %1").arg(path));
    const qint64 written = SaveWriter ? SaveWriter(file, bytes) : file.write(bytes);
    if (written != bytes.size()) {
        file.cancelWriting();
        throw AppError(QStringLiteral("Stream write error"));
    }
    if (!file.commit())
        throw AppError(QStringLiteral("Stream write error"));
}
