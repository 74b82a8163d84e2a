// Saving a file whole: the new content is written beside the old file, which
// is replaced only once every byte has been written. A save that fails leaves
// the old file as it was.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

// Writes bytes to path. Raises "Cannot create file <path>" when the file (or
// the temporary file beside it) cannot be created, and "Stream write error"
// when not every byte could be written or the old file not be replaced.
void SaveFileWhole(const QString &path, const QByteArray &bytes);

// How the bytes reach the file: QIODevice::write unless a test replaces it
// (for a disk that fills up part-way). Returns what write returns.
extern std::function<qint64(QIODevice &file, const QByteArray &bytes)> SaveWriter;
