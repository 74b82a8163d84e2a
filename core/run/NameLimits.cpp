#include "NameLimits.h"

#include "Elide.h"
#include "FileNameBytes.h"
#include "PathParts.h"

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
    return FileNameToBytes(path).size() >= PathLimit;
}

QString ShortenedLineName(const QString &path, bool showPath)
{
    // Made readable first (a byte that is no UTF-8 is shown as three
    // characters), then cut; the readable text reads as itself again.
    return ElideMiddle(ReadableFileName(showPath ? path : ExtractFileName(path)), MaxLineNameChars);
}
