// Opening the next files of a run ahead of their jobs. While one file is
// digested, the reader thread opens the next ones and reads their first
// bytes, so that a run over many small files does not wait for a hand-over
// between threads at every file: each job finds its file opened, and a
// small one read, when it starts.
#pragma once

#include "ByteSource.h"

#include <QString>

#include <deque>
#include <memory>

class OpensAhead {
public:
    // Files opened ahead at most: enough to keep the reader busy while the
    // window's thread puts a batch of lines on screen. A small file holds a
    // chunk only as long as itself, and the reader holds back the files
    // ahead while those alive hold more than a few MiB; a large one stops
    // the reading ahead until its job takes it.
    static constexpr int Depth = 1024;

    OpensAhead() = default;
    OpensAhead(const OpensAhead &) = delete;
    OpensAhead &operator=(const OpensAhead &) = delete;

    // Starts opening a file a later job of the run will digest, as a job
    // that copies the given way would; `otherwise` as for OpenFileSource.
    void Offer(const QString &path, const QString &otherwise, ByteSource::Copying copying);
    // The source started for the file, when it was offered; otherwise null,
    // and everything offered is dropped. Files offered before it are
    // dropped too: the run has passed them by. A run offers every file it
    // will digest, its first one too, before that file's job.
    std::unique_ptr<ByteSource> Take(const QString &path, const QString &otherwise);
    // Drops everything offered: a file no reader has taken yet is never
    // opened, and one being read is closed by its reader.
    void Clear() { offered.clear(); }
    int Offered() const { return static_cast<int>(offered.size()); }

private:
    struct Entry {
        QString path;
        QString otherwise;
        std::unique_ptr<ByteSource> source;
    };
    std::deque<Entry> offered;
};
