#include "ReadAhead.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Reads land in page-aligned chunks: reading into a buffer that starts a few
// bytes past a page boundary makes the kernel's copy several times slower.
constexpr qint64 ChunkBytes = 1 << 20;
constexpr size_t PageBytes = 4096;
// Chunks a reader may be ahead of the job, and how many of them must be free
// before a reader that waits for room is woken (fewer, larger refills).
constexpr int RingChunks = 8;
constexpr int RefillChunks = RingChunks / 2;
// Chunks and reader threads kept between files: a run over many files would
// otherwise map a megabyte and start a thread for each of them.
constexpr size_t SpareChunks = RingChunks;
constexpr int IdleReaders = 1;
// Chunks the source reads itself, at most, before a reader thread takes over
// even though nothing waits: a small file costs no hand-over, and a long one
// has its reading done beside the job, on the other core, instead of in turn
// with it.
constexpr int InlineChunks = 2;

// One file's reading. The chunks from `first` on, `full` of them, are ready
// for the source; the one after them is being filled, `lengths` of it so far.
struct Ring {
    explicit Ring(std::unique_ptr<ChunkReader> reader) : reader(std::move(reader)) {}
    ~Ring();

    std::mutex mutex;
    std::condition_variable readerWake; // room in the ring, or the source is gone
    std::condition_variable sourceWake; // a chunk has arrived, or the last one
    // Used by the source until `threaded`, then by the reader thread only.
    std::unique_ptr<ChunkReader> reader;
    unsigned char *chunks[RingChunks] = {};
    qint64 lengths[RingChunks] = {};
    int first = 0;
    int full = 0;
    bool threaded = false;  // a reader thread fills the ring
    bool ended = false;     // no chunk comes after those that are full
    bool failed = false;    // ... because a read failed
    std::atomic<bool> abandoned{false}; // the source is gone
    bool readerWaiting = false;
    bool sourceWaiting = false;
};

// What the reader threads share. Never deleted: a reader stuck in a read
// may outlive main().
struct Readers {
    std::mutex mutex;
    std::vector<unsigned char *> spareChunks;
    std::condition_variable work;
    std::shared_ptr<Ring> next; // handed to an idle reader
    int idle = 0;
};

Readers &Shared()
{
    static Readers *readers = new Readers;
    return *readers;
}

unsigned char *TakeChunk()
{
    Readers &readers = Shared();
    {
        std::lock_guard<std::mutex> lock(readers.mutex);
        if (!readers.spareChunks.empty()) {
            unsigned char *chunk = readers.spareChunks.back();
            readers.spareChunks.pop_back();
            return chunk;
        }
    }
    return static_cast<unsigned char *>(std::aligned_alloc(PageBytes, ChunkBytes));
}

void GiveChunk(unsigned char *chunk)
{
    Readers &readers = Shared();
    {
        std::lock_guard<std::mutex> lock(readers.mutex);
        if (readers.spareChunks.size() < SpareChunks) {
            readers.spareChunks.push_back(chunk);
            return;
        }
    }
    std::free(chunk);
}

Ring::~Ring()
{
    for (unsigned char *chunk : chunks) {
        if (chunk)
            GiveChunk(chunk);
    }
}

enum class Fill { Full, End, Error, WouldWait, Abandoned };

// Reads into the chunk after its first `filled` bytes until it is full, so
// that every block handed out is full until the last one.
Fill FillChunk(Ring &ring, unsigned char *chunk, qint64 &filled, bool withoutWaiting)
{
    if (!chunk)
        return Fill::Error;
    while (filled < ChunkBytes) {
        if (ring.abandoned.load(std::memory_order_relaxed))
            return Fill::Abandoned;
        const qint64 got = withoutWaiting ? ring.reader->ReadWithoutWaiting(chunk + filled, ChunkBytes - filled)
                                          : ring.reader->Read(chunk + filled, ChunkBytes - filled);
        if (got == ChunkReader::WouldWait && withoutWaiting)
            return Fill::WouldWait;
        if (got < 0)
            return Fill::Error;
        if (got == 0)
            return Fill::End;
        filled += got;
    }
    return Fill::Full;
}

// The slot being filled, with its chunk; the ring's mutex is held.
int FillingSlot(Ring &ring)
{
    const int slot = (ring.first + ring.full) % RingChunks;
    if (!ring.chunks[slot])
        ring.chunks[slot] = TakeChunk();
    return slot;
}

// Makes what FillChunk read visible to the source; the mutex is held.
void Publish(Ring &ring, int slot, qint64 filled, Fill outcome)
{
    ring.lengths[slot] = filled;
    if (outcome == Fill::Full || (filled > 0 && outcome != Fill::WouldWait))
        ++ring.full;
    if (outcome == Fill::End || outcome == Fill::Error) {
        ring.ended = true;
        ring.failed = outcome == Fill::Error;
    }
}

// A reader thread's work on one file: fills the ring until the file ends, a
// read fails or the source is gone, then closes the file.
void Serve(Ring &ring)
{
    std::unique_lock<std::mutex> lock(ring.mutex);
    for (;;) {
        ring.readerWaiting = true;
        ring.readerWake.wait(lock, [&ring] { return ring.abandoned || ring.full < RingChunks; });
        ring.readerWaiting = false;
        if (ring.abandoned)
            break;
        const int slot = FillingSlot(ring);
        unsigned char *chunk = ring.chunks[slot];
        qint64 filled = ring.lengths[slot];
        lock.unlock();
        const Fill outcome = FillChunk(ring, chunk, filled, false);
        lock.lock();
        if (outcome == Fill::Abandoned)
            break;
        Publish(ring, slot, filled, outcome);
        if (ring.sourceWaiting && (ring.ended || ring.full >= RefillChunks))
            ring.sourceWake.notify_one();
        if (ring.ended)
            break;
    }
    lock.unlock();
    ring.reader.reset();
}

void ReaderLoop(std::shared_ptr<Ring> ring)
{
    Readers &readers = Shared();
    for (;;) {
        Serve(*ring);
        ring.reset();
        std::unique_lock<std::mutex> lock(readers.mutex);
        if (readers.idle >= IdleReaders)
            return;
        ++readers.idle;
        readers.work.wait(lock, [&readers] { return readers.next != nullptr; });
        --readers.idle;
        ring = std::move(readers.next);
    }
}

// Hands the ring to an idle reader thread, or starts a new one. A reader
// stuck in an earlier file's read is not idle, so a stuck file never holds
// up the next one.
void StartReader(const std::shared_ptr<Ring> &ring)
{
    Readers &readers = Shared();
    {
        std::lock_guard<std::mutex> lock(readers.mutex);
        if (readers.idle > 0 && !readers.next) {
            readers.next = ring;
            readers.work.notify_one();
            return;
        }
    }
    try {
        std::thread(ReaderLoop, ring).detach();
    } catch (const std::system_error &) {
        // No thread to read with: the file reads as failed.
        std::lock_guard<std::mutex> lock(ring->mutex);
        ring->ended = ring->failed = true;
        ring->reader.reset();
    }
}

class ReadAheadSourceImpl final : public ByteSource {
public:
    ReadAheadSourceImpl(std::shared_ptr<Ring> ring, qint64 size) : ring(std::move(ring)), size(size) {}

    ~ReadAheadSourceImpl() override
    {
        std::lock_guard<std::mutex> lock(ring->mutex);
        ring->abandoned = true;
        if (ring->readerWaiting)
            ring->readerWake.notify_one();
    }

    qint64 Size() const override { return size; }
    qint64 Position() const override { return position; }

    qint64 Next(const unsigned char **out, qint64 maxBytes) override
    {
        if (offset == filled) {
            const qint64 status = Advance();
            if (status <= 0)
                return status;
        }
        const qint64 n = qMin(maxBytes, filled - offset);
        *out = data + offset;
        offset += n;
        position += n;
        return n;
    }

    bool WaitReady(int milliseconds) override
    {
        if (offset < filled)
            return true;
        std::unique_lock<std::mutex> lock(ring->mutex);
        const int taken = holding ? 1 : 0;
        ring->sourceWaiting = true;
        // Woken once several chunks are there (fewer wake-ups when the job is
        // faster than the disk); at the end of the time, whatever is there.
        ring->sourceWake.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                  [this, taken] { return ring->ended || ring->full - taken >= RefillChunks; });
        ring->sourceWaiting = false;
        return ring->ended || ring->full > taken;
    }

private:
    // Gives the used-up chunk back and takes the next one, reading it here
    // when that needs no waiting. Returns 1 when there is one, otherwise what
    // Next answers.
    qint64 Advance()
    {
        bool startReader = false;
        {
            std::lock_guard<std::mutex> lock(ring->mutex);
            if (holding) {
                holding = false;
                ring->lengths[ring->first] = 0;
                ring->first = (ring->first + 1) % RingChunks;
                --ring->full;
                if (ring->readerWaiting && RingChunks - ring->full >= RefillChunks)
                    ring->readerWake.notify_one();
            }
            if (ring->full == 0 && !ring->ended && !ring->threaded) {
                Fill outcome = Fill::WouldWait;
                if (inlineChunks < InlineChunks) {
                    ++inlineChunks;
                    const int slot = FillingSlot(*ring);
                    qint64 bytes = ring->lengths[slot];
                    outcome = FillChunk(*ring, ring->chunks[slot], bytes, true);
                    Publish(*ring, slot, bytes, outcome);
                }
                if (outcome == Fill::WouldWait)
                    startReader = ring->threaded = true;
                else if (ring->ended)
                    ring->reader.reset(); // closes the file
            }
            if (ring->full > 0) {
                data = ring->chunks[ring->first];
                filled = ring->lengths[ring->first];
                offset = 0;
                holding = true;
                return 1;
            }
            if (ring->ended)
                return ring->failed ? -1 : 0;
        }
        if (startReader)
            StartReader(ring);
        return NotReady;
    }

    std::shared_ptr<Ring> ring;
    const qint64 size;
    qint64 position = 0;
    // The chunk being handed out, taken from the ring.
    const unsigned char *data = nullptr;
    qint64 filled = 0;
    qint64 offset = 0;
    bool holding = false;
    int inlineChunks = 0; // chunks read here, without a reader thread
};

} // namespace

std::unique_ptr<ByteSource> ReadAheadSource(std::unique_ptr<ChunkReader> reader, qint64 size)
{
    return std::make_unique<ReadAheadSourceImpl>(std::make_shared<Ring>(std::move(reader)), size);
}
