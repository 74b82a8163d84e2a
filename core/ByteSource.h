// The bytes of one file as a digest job reads them.
#pragma once

#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <memory>

class ByteSource {
public:
    // What Next returns while the next bytes are still being read.
    static constexpr qint64 NotReady = -2;

    // Which thread copies the bytes out of the page cache. InTurn: the job's
    // own, in turn with the digest, while the page cache has them at once,
    // which takes the least processor time. Beside: a reader thread, into
    // chunks handed to the job, which hides the copy behind the digest.
    // SharedCrc32, for CRC-32 alone, whose pieces can be digested apart and
    // joined (Crc32Combine): both, each thread copying pieces of its own and
    // the reader thread digesting its pieces itself, so that both copy and
    // digest at once and no byte crosses from one core to the other; NextPart
    // hands the job its pieces' registers instead of their bytes.
    // Either way the job never waits inside a read.
    enum class Copying { InTurn, Beside, SharedCrc32 };
    // Whether the file is open: Opening until the open has answered.
    enum class Opening { Opening, Open, CannotOpen };

    virtual ~ByteSource() = default;

    // Begins the work, off the job's thread: opening the file, and then
    // reading it the given way. Called before anything else. With
    // `aborted` (the run has been aborted) the source only opens the file,
    // and only when a reader thread can take it at once; it reads nothing
    // but the one read that tells a file measured empty from one that is not.
    // A source started ahead of its job (OpensAhead) is started once more by
    // the job, with the same copying; that call changes nothing.
    virtual void Start(Copying copying, bool aborted) { (void)copying; (void)aborted; }
    // Whether the open has answered, and how.
    virtual Opening Opened() { return Opening::Open; }
    // The length measured when the file was opened.
    virtual qint64 Size() const = 0;
    // Makes up to maxBytes of the next bytes readable at *data, valid until
    // the next call. Returns how many: 0 at the end, -1 on a read error, or
    // NotReady when they have not arrived yet (the call never waits). Only
    // once the file is open.
    virtual qint64 Next(const unsigned char **data, qint64 maxBytes) = 0;
    // A part of the file as NextPart hands it out.
    struct Part {
        qint64 offset = 0;                   // where in the file it starts
        const unsigned char *data = nullptr; // its bytes; null when digested already
        uint32_t crc = 0;                    // then: Crc32Feed(0, its bytes, its length)
    };
    // Next, and where the bytes start. With Copying::SharedCrc32 parts come
    // out of order, and some come digested by the reader thread, as long as
    // it made them, maxBytes or not: joining one costs the job next to
    // nothing. Every byte up to the end is handed out once either way.
    virtual qint64 NextPart(Part &part, qint64 maxBytes)
    {
        part.offset = Position();
        part.data = nullptr;
        return Next(&part.data, maxBytes);
    }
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

// The source of a file, to be opened when the job starts it: null, or a
// source that answers CannotOpen, when it is missing, is a folder, cannot be
// read or is of a kind that is no file of bytes (a FIFO, a socket, a
// character device such as a terminal or /dev/zero). Regular files and block
// devices are read. Every call on the file system (stat, open, fstat,
// posix_fadvise, read, close) but reads of bytes already in the page cache
// happens on a reader thread (see ReadAhead.h).
// When `otherwise` is given, it is opened instead when `path` cannot be.
std::unique_ptr<ByteSource> OpenFileSource(const QString &path, const QString &otherwise = QString());
