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
// Chunks a reader may be ahead of the job. A reader that waits for room is
// woken once this many are free, and a job that waits for bytes once this
// many have arrived: fewer, larger hand-overs, since each wake-up of a thread
// on another core costs several microseconds.
constexpr int RingChunks = 8;
constexpr int RefillChunks = RingChunks / 2;
constexpr qint64 RingBytes = RingChunks * ChunkBytes;
constexpr qint64 RefillBytes = RefillChunks * ChunkBytes;
// How far a reader thread that only fetches reads ahead of the job. Only the
// page cache holds those bytes, so it may reach further than the ring, which
// keeps the disk busy while the job catches up.
constexpr qint64 FetchBytes = 4 * RingBytes;
// Chunks and reader threads kept between files: a run over many files would
// otherwise map a megabyte and start a thread for each of them.
constexpr size_t SpareChunks = RingChunks + 2;
constexpr int IdleReaders = 1;
// Chunks the source copies itself, at most, before a reader thread takes over
// even though nothing waits, when the job wants its bytes copied beside the
// digest: a small file costs no hand-over, and a long one has its copying
// done on the other core instead of in turn with the digest.
constexpr int InlineChunks = 2;

// One file's reading by a reader thread, in one of two ways.
//
// Keeping: the reader thread reads into the ring's chunks, and the source
// hands them to the job. The chunks from `first` on, `full` of them, hold the
// file's bytes from offsets[] on, one after another; the one after them is
// being filled.
//
// Fetching: the source copies every byte itself, from the page cache, and
// the reader thread only reads ahead of it (into a chunk of its own, over and
// over), so that the bytes are there. A chunk that the kernel copies into
// again and again stays in the processor's cache, which makes the reading,
// and with it the disk, as fast as a plain read loop; the bytes reach the job
// on its own core. Should the bytes the reader thread has read no longer be at
// hand (the kernel dropped them again, or the file system cannot tell), the
// reading turns to keeping, from where the job is.
struct Ring {
    explicit Ring(std::unique_ptr<ChunkReader> reader) : reader(std::move(reader)) {}
    ~Ring();

    // Bytes the reader thread has read beyond those handed out.
    qint64 Ahead() const { return nextOffset - consumed; }
    // Gives back the chunks whose bytes have all been handed out; the mutex
    // is held. Returns whether it gave back any.
    bool DropPassed();

    std::mutex mutex;
    std::condition_variable readerWake; // room ahead, a new way, or the source is gone
    std::condition_variable sourceWake; // bytes have arrived, or the last ones
    // Deleted (closing the file) with the ring, when both the source and the
    // reader thread are done with it. Its reads take their offset, so the
    // source and the reader thread may both read.
    const std::unique_ptr<ChunkReader> reader;
    unsigned char *chunks[RingChunks] = {};
    qint64 offsets[RingChunks] = {};
    qint64 lengths[RingChunks] = {};
    int first = 0;
    int full = 0;
    unsigned char *fetchChunk = nullptr; // the reader thread's, when fetching
    bool keeping = true;
    int way = 0;            // counts changes of the way; a read begun before one is void
    qint64 nextOffset = 0;  // where the reader thread reads next
    qint64 consumed = 0;    // bytes handed out, as of the source's last look
    bool reading = false;   // a reader thread serves this ring
    bool ended = false;     // the reader thread has read its last bytes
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
    if (!chunk)
        return;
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
    for (unsigned char *chunk : chunks)
        GiveChunk(chunk);
    GiveChunk(fetchChunk);
}

bool Ring::DropPassed()
{
    const int before = full;
    while (full > 0 && offsets[first] + lengths[first] <= consumed) {
        lengths[first] = 0;
        first = (first + 1) % RingChunks;
        --full;
    }
    return full < before;
}

enum class Fill { Full, End, Error, Abandoned };

// Reads the file from `offset` into the chunk until it is full, so that every
// chunk is full until the last one; `filled` says how far it got.
Fill FillChunk(Ring &ring, unsigned char *chunk, qint64 offset, qint64 &filled)
{
    if (!chunk)
        return Fill::Error;
    while (filled < ChunkBytes) {
        if (ring.abandoned.load(std::memory_order_relaxed))
            return Fill::Abandoned;
        const qint64 got = ring.reader->Read(chunk + filled, ChunkBytes - filled, offset + filled);
        if (got < 0)
            return Fill::Error;
        if (got == 0)
            return Fill::End;
        filled += got;
    }
    return Fill::Full;
}

// Whether the reader thread must wait before its next read; the mutex is held.
bool NoRoom(Ring &ring)
{
    if (!ring.keeping)
        return ring.Ahead() >= FetchBytes;
    ring.DropPassed(); // the source may have passed chunks without giving them back
    return ring.full == RingChunks;
}

// A reader thread's work on one file: reads until the file ends, a read
// fails or the source is gone.
void Serve(Ring &ring)
{
    std::unique_lock<std::mutex> lock(ring.mutex);
    for (;;) {
        while (!ring.abandoned && NoRoom(ring)) {
            ring.readerWaiting = true;
            ring.readerWake.wait(lock);
            ring.readerWaiting = false;
        }
        if (ring.abandoned)
            break;
        const int way = ring.way;
        const bool keeping = ring.keeping;
        const int slot = (ring.first + ring.full) % RingChunks;
        unsigned char *&chunk = keeping ? ring.chunks[slot] : ring.fetchChunk;
        if (!chunk)
            chunk = TakeChunk();
        unsigned char *into = chunk;
        const qint64 offset = ring.nextOffset;
        lock.unlock();
        qint64 filled = 0;
        const Fill outcome = FillChunk(ring, into, offset, filled);
        lock.lock();
        if (outcome == Fill::Abandoned)
            break;
        if (ring.way != way)
            continue; // the reading has turned to keeping meanwhile
        if (keeping && filled > 0) {
            ring.offsets[slot] = offset;
            ring.lengths[slot] = filled;
            ++ring.full;
        }
        ring.nextOffset = offset + filled;
        ring.ended = outcome != Fill::Full;
        ring.failed = outcome == Fill::Error;
        const bool ended = ring.ended;
        if (ended)
            ring.reading = false;
        if (ring.sourceWaiting && (ended || ring.Ahead() >= RefillBytes)) {
            // Woken once, and without the lock held, so that the source does
            // not wake only to wait for the lock.
            ring.sourceWaiting = false;
            lock.unlock();
            ring.sourceWake.notify_one();
            if (ended)
                return;
            lock.lock();
        } else if (ended) {
            return;
        }
    }
    ring.reading = false;
}

void ReaderLoop(std::shared_ptr<Ring> ring)
{
    Readers &readers = Shared();
    for (;;) {
        Serve(*ring);
        ring.reset(); // the last one out closes the file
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
        ring->reading = false;
        ring->ended = ring->failed = true;
    }
}

class ReadAheadSourceImpl final : public ByteSource {
public:
    ReadAheadSourceImpl(std::shared_ptr<Ring> ring, qint64 size) : ring(std::move(ring)), size(size) {}

    ~ReadAheadSourceImpl() override
    {
        {
            std::lock_guard<std::mutex> lock(ring->mutex);
            ring->abandoned = true;
            if (ring->readerWaiting)
                ring->readerWake.notify_one();
        }
        GiveChunk(own);
    }

    qint64 Size() const override { return size; }
    qint64 Position() const override { return position; }
    void SetCopying(Copying copying) override { copyInTurn = copying == Copying::InTurn; }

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
        Passed();
        ring->sourceWaiting = true;
        // Woken once several chunks are there (fewer wake-ups when the job is
        // faster than the disk); at the end of the time, whatever is there.
        ring->sourceWake.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                  [this] { return ring->ended || ring->Ahead() >= RefillBytes; });
        ring->sourceWaiting = false;
        return ring->ended || ring->Ahead() > 0;
    }

private:
    // Tells the ring how far the job has got, giving back the chunks it has
    // passed; the mutex is held.
    void Passed()
    {
        ring->consumed = position;
        const bool dropped = ring->DropPassed();
        const bool room = ring->keeping ? dropped && RingChunks - ring->full >= RefillChunks
                                        : ring->Ahead() <= FetchBytes / 2;
        if (room && ring->readerWaiting)
            ring->readerWake.notify_one();
    }

    // Makes the next bytes readable at data: copied here from the page cache,
    // or from the chunk the reader thread has kept. Returns 1 when there are
    // some, otherwise what Next answers.
    qint64 Advance()
    {
        bool started, keeping;
        {
            std::lock_guard<std::mutex> lock(ring->mutex);
            Passed();
            started = threaded;
            keeping = ring->keeping;
        }
        if (started ? !keeping : copyInTurn || inlineChunks < InlineChunks) {
            if (!own)
                own = TakeChunk();
            const qint64 got = own ? ring->reader->ReadWithoutWaiting(own, ChunkBytes, position) : ChunkReader::WouldWait;
            if (got >= 0) {
                ++inlineChunks;
                data = own;
                filled = got;
                offset = 0;
                return got > 0 ? 1 : 0;
            }
        }
        bool startReader = false;
        {
            std::lock_guard<std::mutex> lock(ring->mutex);
            Passed();
            if (!threaded) {
                threaded = startReader = ring->reading = true;
                ring->keeping = !copyInTurn;
                ring->nextOffset = position;
            } else if (!ring->keeping && position < ring->nextOffset) {
                // Read by the reader thread, yet not at hand: keep from here.
                ring->keeping = true;
                ++ring->way;
                ring->nextOffset = position;
                ring->ended = ring->failed = false;
                if (ring->readerWaiting)
                    ring->readerWake.notify_one();
                startReader = !ring->reading;
                ring->reading = true;
            } else if (ring->keeping && ring->full > 0) {
                // The chunks follow one another from where the reader thread
                // started, never beyond the position, and those passed are
                // gone: the first one left holds the next bytes.
                const qint64 skip = position - ring->offsets[ring->first];
                if (skip >= 0) {
                    data = ring->chunks[ring->first] + skip;
                    filled = ring->lengths[ring->first] - skip;
                    offset = 0;
                    return 1;
                }
            } else if (ring->ended) {
                return ring->failed ? -1 : 0;
            }
        }
        if (startReader)
            StartReader(ring);
        return NotReady;
    }

    std::shared_ptr<Ring> ring;
    const qint64 size;
    qint64 position = 0;
    // The bytes being handed out: in `own` or in one of the ring's chunks.
    const unsigned char *data = nullptr;
    qint64 filled = 0;
    qint64 offset = 0;
    unsigned char *own = nullptr; // this source's chunk, for bytes copied here
    qint64 inlineChunks = 0;      // chunks copied here
    bool copyInTurn = false;      // copy here whenever nothing waits
    bool threaded = false;        // a reader thread has been started
};

} // namespace

std::unique_ptr<ByteSource> ReadAheadSource(std::unique_ptr<ChunkReader> reader, qint64 size)
{
    return std::make_unique<ReadAheadSourceImpl>(std::make_shared<Ring>(std::move(reader)), size);
}
