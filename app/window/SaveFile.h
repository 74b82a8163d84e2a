// Saving a file whole: the new content is written beside the old file, which
// is replaced only once every byte has been written. A save that fails leaves
// the old file as it was.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

// Whether path, or what it links to, exists and is not a regular file: a
// device, a FIFO, a socket or a folder. A save never replaces such a file
// (the new file renamed over a linked device would replace the device).
// A link to a regular file, or one that leads nowhere yet, is no such path.
bool ExistsAndIsNotRegular(const QString &path);

// Whether path, or what it links to, is a device, a FIFO or a socket: a
// target that the save dialogs refuse with NotRegularFileText, before any
// question about replacing it. (A folder is refused by the save itself,
// with "Cannot create file <path>".)
bool IsSpecialFile(const QString &path);
QString NotRegularFileText(const QString &path);

// Writes bytes to path. Raises "Cannot create file <path>" when the file (or
// the temporary file beside it) cannot be created or path is no regular
// file, and "Stream write error" when not every byte could be written or
// the old file not be replaced.
void SaveFileWhole(const QString &path, const QByteArray &bytes);

// How the bytes reach the file: QIODevice::write unless a test replaces it
// (for a disk that fills up part-way). Returns what write returns.
extern std::function<qint64(QIODevice &file, const QByteArray &bytes)> SaveWriter;
