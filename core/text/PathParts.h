// Splitting a path into folder, file name and extension at the platform's
// separators ('/' on POSIX; '\\', '/' and the drive ':' on Windows).
#pragma once

#include <QString>

bool IsPathSeparator(QChar c);
// The text after the last separator; empty when the path ends in one.
QString ExtractFileName(const QString &path);
// The text up to and including the last separator; empty when there is none.
QString ExtractFilePath(const QString &path);
// From the last '.' of the file name to its end; empty when it has none.
QString ExtractFileExt(const QString &path);
