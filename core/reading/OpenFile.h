// Opening a file for reading.
#pragma once

#include <QString>
#include <QtGlobal>

// The kinds of file an opener accepts. A FIFO, a socket and a character
// device are never accepted: they are no file of a known length, and reading
// them may wait for ever (or, as /dev/zero, never end).
enum class Openable { RegularFiles, RegularFilesAndBlockDevices };

struct OpenedFile {
    int fd = -1;     // open for reading in blocking mode, close-on-exec; -1 on failure
    qint64 size = 0; // the length in bytes (of a block device, up to its end)
    QString error;   // why it failed, for a message
};

// Looks at the file's kind first and opens only a kind that is accepted. The
// open itself does not block (a guard against another file taking the name in
// between); the kind is checked again on the opened file, and only then is
// the descriptor switched to blocking reads. Tells the kernel that a file
// beyond its first read-ahead window will be read from start to end, so that
// it reads ahead as well. A block
// device of no length (a drive without a disc) is refused.
OpenedFile OpenWithoutWaiting(const QString &path, Openable accepted);

// The same, for a reader thread, which may wait: where the open that does not
// block is refused because another process holds a lease on the file (a
// Samba oplock, say), the file is opened as a plain open would, waiting for
// that process to give way, instead of failing.
OpenedFile OpenForReading(const QString &path, Openable accepted);
