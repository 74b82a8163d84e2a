// The bytes of one file as a digest job reads them.
#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // The length measured when the source was opened.
    virtual qint64 Size() const = 0;
    // Makes up to maxBytes of the next bytes readable at *data, valid until
    // the next call. Returns how many: 0 at the end, -1 on a read error.
    virtual qint64 Next(const unsigned char **data, qint64 maxBytes) = 0;
    // Bytes handed out so far.
    virtual qint64 Position() const = 0;
};

// Opens a file for reading, or returns null when it is missing, is a folder or
// cannot be read. Reads in large page-aligned chunks and hands them out in
// whatever block size the job asks for, so small blocks cost no system calls.
std::unique_ptr<ByteSource> OpenFileSource(const QString &path);
