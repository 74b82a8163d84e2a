#include "ByteSource.h"

#include <QFile>
#include <QFileInfo>

#include <cstdlib>

namespace {

// Reads land in a page-aligned buffer: reading into a buffer that starts a few
// bytes past a page boundary makes the kernel's copy several times slower.
constexpr qint64 ChunkBytes = 1 << 20;
constexpr size_t PageBytes = 4096;

struct AlignedFree {
    void operator()(unsigned char *p) const { std::free(p); }
};
using Chunk = std::unique_ptr<unsigned char, AlignedFree>;

// One chunk is kept between files: a run over many small files would
// otherwise map and unmap a megabyte for each of them.
Chunk SpareChunk;

Chunk TakeChunk()
{
    if (SpareChunk)
        return std::move(SpareChunk);
    return Chunk(static_cast<unsigned char *>(std::aligned_alloc(PageBytes, ChunkBytes)));
}

class FileSource final : public ByteSource {
public:
    FileSource(const QString &path)
        : file(path)
        , chunk(TakeChunk())
    {
    }

    ~FileSource() override
    {
        if (!SpareChunk)
            SpareChunk = std::move(chunk);
    }

    bool Open()
    {
        if (!chunk || QFileInfo(file.fileName()).isDir())
            return false;
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            return false;
        size = file.size();
        return true;
    }

    qint64 Size() const override { return size; }
    qint64 Position() const override { return position; }

    qint64 Next(const unsigned char **data, qint64 maxBytes) override
    {
        if (offset == filled) {
            if (failed)
                return -1;
            offset = filled = 0;
            // Fill the whole chunk unless the file ends, so that every block
            // handed out is full until the last one.
            while (filled < ChunkBytes) {
                const qint64 got = file.read(reinterpret_cast<char *>(chunk.get()) + filled,
                                             ChunkBytes - filled);
                if (got < 0) {
                    failed = true;
                    break;
                }
                if (got == 0)
                    break;
                filled += got;
            }
            if (filled == 0)
                return failed ? -1 : 0;
        }
        const qint64 n = qMin(maxBytes, filled - offset);
        *data = chunk.get() + offset;
        offset += n;
        position += n;
        return n;
    }

private:
    QFile file;
    Chunk chunk;
    qint64 size = 0;
    qint64 position = 0;
    qint64 filled = 0;
    qint64 offset = 0;
    bool failed = false;
};

} // namespace

std::unique_ptr<ByteSource> OpenFileSource(const QString &path)
{
    auto source = std::make_unique<FileSource>(path);
    if (!source->Open())
        return nullptr;
    return source;
}
