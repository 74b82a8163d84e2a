#pragma once

#include <QStringList>

class QMimeData;

// The local files that a drag carries: the full path of each local-file URL,
// in the order of the drag's URL list, duplicates kept. URLs that name no
// local file (web addresses and the like) are left out. An empty list means
// that the drag brings no file at all. A path keeps the bytes that the URL's
// percent-encoding names, also where they are not UTF-8 (FileNameBytes.h).
QStringList DroppedFiles(const QMimeData *mime);
