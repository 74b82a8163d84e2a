/*
 * Splits a path at its last separator, found by scanning backwards, so that folder and file name
 * joined give the path again.
 */
#include "PathParts.h"

bool IsPathSeparator(QChar c)
{
#ifdef Q_OS_WIN
    return c == u'\\' || c == u'/' || c == u':';
#else
    return c == u'/';
#endif
}

static qsizetype LastSeparator(const QString &path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        if (IsPathSeparator(path.at(i)))
            return i;
    }
    return -1;
}

QString ExtractFileName(const QString &path)
{
    // Without a separator this is mid(0), the whole path.
    return path.mid(LastSeparator(path) + 1);
}

QString ExtractFilePath(const QString &path)
{
    return path.left(LastSeparator(path) + 1);
}

QString ExtractFileExt(const QString &path)
{
    const QString name = ExtractFileName(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot);
}
