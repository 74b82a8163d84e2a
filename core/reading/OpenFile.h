// Opening a file for reading.
#pragma once

#include <QString>
#include <QtGlobal>

// The kinds of file an opener accepts. A FIFO, a socket and a character
// device never are: they have no known length, and reading one may wait for
// ever (or, as /dev/zero, never end).
enum class Openable { RegularFiles, RegularFilesAndBlockDevices };

struct OpenedFile {
    int fd = -1;     // open for blocking reads, close-on-exec; -1 on failure
    qint64 size = 0; // the length in bytes (of a block device, up to its end)
    QString error;   // why it failed, for a message
};

// Looks at the file's kind and opens only one accepted, without blocking,
// then checks the kind again on the open file (another may have taken the
// name) before switching it to blocking reads. A block device of no length
// (a drive without a disc) is refused. A file read beyond the kernel's first
// read-ahead window is announced as read from start to end.
OpenedFile OpenWithoutWaiting(const QString &path, Openable accepted);
// The same, for a reader thread, which may wait: a file under another
// process's lease (a Samba oplock) is opened once that process gives way,
// as a plain open would, instead of failing.
OpenedFile OpenForReading(const QString &path, Openable accepted);
