/*
 * Opens C streams from Qt paths and words the failures from an errno value the caller passes in.
 */
#include "FileError.h"

#include <QDir>
#include <QFile>
#include <cstring>

std::FILE *OpenStdioFile(const QString &path, const char *mode)
{
#ifdef _WIN32
    // Windows wchar_t is 16 bits wide, so Qt's UTF-16 passes unconverted.
    return _wfopen(reinterpret_cast<const wchar_t *>(path.utf16()),
                   reinterpret_cast<const wchar_t *>(QString::fromLatin1(mode).utf16()));
#else
    return std::fopen(QFile::encodeName(path).constData(), mode);
#endif
}

QString CannotOpenFileText(const QString &path, int errorNumber)
{
    // Both arguments are substituted in one pass, so a path containing "%2" stays intact.
    return QStringLiteral("Cannot open file \"%1\". %2")
        .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(errorNumber)));
}

// WriteJpegFile also uses this text when writing or closing fails.
QString CannotCreateFileText(const QString &path, int errorNumber)
{
    return QStringLiteral("Cannot create file \"%1\". %2")
        .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(errorNumber)));
}
