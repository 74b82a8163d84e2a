// The bytes of one file as a digest job reads them.
#pragma once

#include <QString>
#include <memory>

class ByteSource {
public:
    static constexpr qint64 NotReady = -2;            // Next: the bytes are still being read
    enum class Opening { Opening, Open, CannotOpen }; // Opening until the open has answered

    virtual ~ByteSource() = default;
    // The run is aborted: nothing more of this file is read, and of the files after
    // it only whether each opens and whether one measured empty is empty.
    virtual void Abort() {}
    virtual Opening Opened() { return Opening::Open; }
    virtual qint64 Size() const = 0; // measured when the file was opened
    // Makes up to maxBytes of the next bytes readable at *data, valid until the
    // next call; returns how many: 0 at the end, -1 on a read error, NotReady
    // while they have not arrived (it never waits). Only once the file is open.
    virtual qint64 Next(const unsigned char **data, qint64 maxBytes) = 0;
    // Waits up to the given time for the open or, once the file is open, for
    // Next to have an answer other than NotReady; returns whether it has one.
    virtual bool WaitReady(int milliseconds) { (void)milliseconds; return true; }
    virtual qint64 Position() const = 0; // bytes handed out so far
    // The path whose file is read: the one asked for or, when that could not be
    // opened, the one instead; empty until the open has answered or when none did.
    virtual QString OpenedPath() const { return {}; }
};

// A file on its own, read by a reader thread of its own (ReadQueue.h); CannotOpen when it is
// missing, a folder, unreadable or no file of bytes (DiskFile.cpp). `otherwise` is opened when `path` cannot be.
std::unique_ptr<ByteSource> OpenFileSource(const QString &path, const QString &otherwise = QString());
