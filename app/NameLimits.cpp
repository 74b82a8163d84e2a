#include "NameLimits.h"

#include "Elide.h"
#include "PathParts.h"

#include <QFile>

#include <climits>

namespace {

#ifdef PATH_MAX
constexpr qsizetype PathLimit = PATH_MAX; // bytes, the terminating NUL included
#else
constexpr qsizetype PathLimit = 4096;
#endif

} // namespace

bool CanNameNoFile(const QString &path)
{
    if (path.contains(QChar(0)))
        return true;
    // Every character takes at least one byte: a longer text needs no
    // encoding to be known too long.
    if (path.size() >= PathLimit)
        return true;
    return QFile::encodeName(path).size() >= PathLimit;
}

QString ShortenedLineName(const QString &path, bool showPath)
{
    return ElideMiddle(showPath ? path : ExtractFileName(path), MaxLineNameChars);
}
