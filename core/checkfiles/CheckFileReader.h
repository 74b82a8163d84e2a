// Reading a check file on a thread of its own, in pieces, so that the window
// never waits on the file system and a large file chosen by mistake (a disc
// image) costs neither a frozen window nor its size in memory. The lines are
// decoded one at a time (UTF-8 where a line is valid UTF-8, Big5 otherwise)
// and read into entries by CheckLineReader; the window takes them as they
// come.
#pragma once

#include "CheckFile.h"

#include <memory>

class CheckFileReader {
public:
    enum class Step { Entry, Wait, End };
    enum class Failure {
        None,
        CannotOpen,    // missing, a folder, not readable, no regular file
        CannotRead,    // a read failed part-way
        NotACheckFile, // its first ProbeBytes hold a NUL byte and no entry line
    };

    // The bytes read at a time.
    static constexpr qint64 PieceBytes = 1 << 20;
    // How much of the start is looked at before any entry is handed out.
    static constexpr qint64 ProbeBytes = 64 * 1024;
    // A longer line keeps only its first bytes, and is no entry.
    static constexpr qint64 MaxLineBytes = 4 << 20;
    // Entries read but not yet taken, at most: the thread waits beyond that.
    static constexpr size_t HeldEntries = 4096;

    CheckFileReader(const QString &path, CheckFileForm form);
    // Never waits for the thread: one stuck in the file system ends by itself
    // once its call returns.
    ~CheckFileReader();
    CheckFileReader(const CheckFileReader &) = delete;
    CheckFileReader &operator=(const CheckFileReader &) = delete;

    // The next entry, waiting up to waitMs for it: Entry with `entry` set,
    // Wait when none came in that time, End when the file is read (or could
    // not be: see Failed).
    Step Next(CheckEntry &entry, int waitMs);
    // After End: what went wrong, and the system's words for it.
    Failure Failed() const;
    QString Error() const;

    struct Shared;

private:
    std::shared_ptr<Shared> shared;
};
