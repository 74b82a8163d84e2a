// The bytes of one file as a digest job reads them.
#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

class ByteSource {
public:
    // What Next returns while the next bytes are still being read.
    static constexpr qint64 NotReady = -2;
    // Whether the file is open: Opening until the open has answered.
    enum class Opening { Opening, Open, CannotOpen };

    virtual ~ByteSource() = default;

    // The run is aborted: nothing more of this file is read, and of the
    // files after it only what tells their lines apart (whether each opens,
    // and whether one measured empty is empty).
    virtual void Abort() {}
    // Whether the open has answered, and how.
    virtual Opening Opened() { return Opening::Open; }
    // The length measured when the file was opened.
    virtual qint64 Size() const = 0;
    // Makes up to maxBytes of the next bytes readable at *data, valid until
    // the next call. Returns how many: 0 at the end, -1 on a read error, or
    // NotReady when they have not arrived yet (the call never waits). Only
    // once the file is open.
    virtual qint64 Next(const unsigned char **data, qint64 maxBytes) = 0;
    // Waits up to the given time for the open to answer or, once the file
    // is open, for Next to have an answer other than NotReady; returns
    // whether it has one.
    virtual bool WaitReady(int milliseconds) { (void)milliseconds; return true; }
    // Bytes handed out so far.
    virtual qint64 Position() const = 0;
    // The path whose file is being read: the one asked for or, when that
    // could not be opened, the one to open instead. Empty until the open has
    // answered, and when nothing opened.
    virtual QString OpenedPath() const { return {}; }
};

// The source of a file on its own, read by a reader thread of its own (see
// ReadQueue.h): null, or a source that answers CannotOpen, when it is
// missing, is a folder, cannot be read or is of a kind that is no file of
// bytes (a FIFO, a socket, a character device such as a terminal or
// /dev/zero). Regular files and block devices are read. When `otherwise` is
// given, it is opened instead when `path` cannot be.
std::unique_ptr<ByteSource> OpenFileSource(const QString &path, const QString &otherwise = QString());
