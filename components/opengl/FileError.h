// Opening picture files with the C library, and the texts of the errors raised
// when a picture file cannot be opened or written.
#pragma once

#include <QString>
#include <cstdio>

// fopen with a path in any script (wide characters on Windows).
std::FILE *OpenStdioFile(const QString &path, const char *mode);

QString CannotOpenFileText(const QString &path, int errorNumber);
QString CannotCreateFileText(const QString &path, int errorNumber);
