// Names that can name no file. A check file may list a name that holds a NUL
// character, which would end the name early where the system reads it (so
// that "a.txt<NUL>.evil.iso" would open a.txt), or one far longer than any
// path the system opens (megabytes, in a damaged or hostile list). Such an
// entry gets its failure line at once, with no open, and the name in that
// line is kept short enough for the pane to draw it.
#pragma once

#include <QString>

// The most characters of a name that a failure line shows.
constexpr qsizetype MaxLineNameChars = 4096;

// Whether the path holds a NUL character or is longer, as the system gets it,
// than the longest path the system opens.
bool CanNameNoFile(const QString &path);

// The name as a result line shows it (the whole path, or its file name, made
// readable), with "…" in its middle when it is longer than MaxLineNameChars.
QString ShortenedLineName(const QString &path, bool showPath);
