#include "ReadAhead.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Reads land in page-aligned chunks: reading into a buffer that starts a few
// bytes past a page boundary makes the kernel's copy several times slower.
// A ring of small chunks stays in the processors' caches, so that the reader
// thread's copy out of the page cache is about as fast as a plain read loop's
// into one buffer, and the job finds the bytes in a cache.
constexpr qint64 ChunkBytes = 1 << 18;
constexpr size_t PageBytes = 4096;
constexpr int RingChunks = 16;
// A reader that waits for room is woken once this many chunks are free, and
// a job that waits for bytes once this many have arrived: fewer, larger
// hand-overs, since each wake-up of a thread on another core costs several
// microseconds.
constexpr int RefillChunks = RingChunks / 2;
// Chunks kept between files, so that a run over many files maps none anew.
constexpr size_t SpareChunks = RingChunks + 2;
// How long a job that waits for its file's open or first chunk, and a reader
// thread that waits for the next file, look again and again before they
// sleep: a run over many small files hands each one over twice, and a thread
// woken from sleep on the other core takes tens of microseconds to run.
constexpr auto SourceSpin = std::chrono::microseconds(60);
constexpr auto ReaderSpin = std::chrono::microseconds(300);

using Opening = ByteSource::Opening;

// A pause in a spin: cheaper than a call into the kernel, and kinder to the
// other thread of a shared core.
inline void Relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Calls `done` until it returns true or the time is up; returns its last
// answer. `done` should look at an atomic only, never take a lock that the
// other thread needs to make progress. Between looks the processor is told
// that this is a spin, and now and then the thread yields, in case the other
// one waits for this core.
template <class Done>
bool SpinUntil(Done done, std::chrono::microseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (unsigned round = 1;; ++round) {
        if (done())
            return true;
        for (int i = 0; i < 16; ++i)
            Relax();
        if (round % 16 == 0) {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            std::this_thread::yield();
        }
    }
}

// One file between its source and the reader thread that serves it.
//
// The chunks from `first` on, `full` of them, hold the file's bytes from
// offsets[first] on, one after another, and from where the job is: the
// source hands out chunks[first] and gives it back once the job has passed
// it. The reader thread fills the chunk after them, from nextOffset.
struct Ring {
    explicit Ring(std::unique_ptr<ChunkReader> reader) : reader(std::move(reader)) {}
    ~Ring();

    std::mutex mutex;
    std::condition_variable readerWake; // room in the ring, the rest to keep, or the source is gone
    std::condition_variable sourceWake; // the open has answered, bytes have arrived, or the last ones

    // Opened, read and closed (reset) by the reader thread. The source reads
    // through it only while the reader thread is parked.
    std::unique_ptr<ChunkReader> reader;

    // Set by the source before the ring is queued.
    bool aborted = false; // open only; read a file measured empty once
    bool keeping = false; // the reader thread reads on after the first chunk

    Opening opening = Opening::Opening;
    qint64 size = 0;
    unsigned char *chunks[RingChunks] = {};
    qint64 capacities[RingChunks] = {}; // each chunk's length in bytes
    qint64 offsets[RingChunks] = {};
    qint64 lengths[RingChunks] = {};
    int first = 0;
    int full = 0;
    qint64 nextOffset = 0;
    bool parked = false; // the reader thread waits while the source copies in turn
    bool ended = false;  // the reader thread has read its last bytes
    bool failed = false; // ... because a read failed
    bool readerWaiting = false;
    bool sourceWaiting = false;
    int sourceWants = 1; // chunks that make a waiting source worth waking

    std::atomic<bool> taken{false};     // a reader thread has taken it from the queue
    std::atomic<bool> abandoned{false}; // the source is gone
    // Counts the reader's news for the source (TellSource), so that a source
    // that spins looks at it without the mutex.
    std::atomic<unsigned> news{0};
};

// What the reader threads share. Never deleted: a reader stuck in a call may
// outlive main().
struct Readers {
    std::mutex mutex;
    std::condition_variable work;
    std::deque<std::shared_ptr<Ring>> queue;
    std::atomic<int> queued{0}; // the queue's length, for a reader that spins
    int threads = 0;            // alive
    int idle = 0;               // waiting for a file
    bool stalled = false;       // a file has waited in the queue in vain: the readers are stuck
    std::vector<unsigned char *> spareChunks;
};

Readers &Shared()
{
    static Readers *readers = new Readers;
    return *readers;
}

// A chunk of `bytes` bytes: ChunkBytes, or fewer for the first chunk of a
// small file (FirstChunkBytes); only the full ones are kept for reuse.
unsigned char *TakeChunk(qint64 bytes = ChunkBytes)
{
    if (bytes != ChunkBytes)
        return static_cast<unsigned char *>(std::aligned_alloc(PageBytes, static_cast<size_t>(bytes)));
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

void GiveChunk(unsigned char *chunk, qint64 bytes = ChunkBytes)
{
    if (!chunk)
        return;
    if (bytes != ChunkBytes) {
        std::free(chunk);
        return;
    }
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
    // A file that was opened is closed by the reader thread, never by the
    // source's thread (a close may wait on a network share).
    Q_ASSERT(!reader || opening == Opening::Opening);
    for (int slot = 0; slot < RingChunks; ++slot)
        GiveChunk(chunks[slot], capacities[slot]);
}

// Whether a waiting source has its answer: the open's, or `wants` chunks,
// the last ones, or the file to copy in turn; the mutex is held.
bool Answered(const Ring &ring, int wants)
{
    if (ring.opening == Opening::Opening)
        return false;
    return ring.opening == Opening::CannotOpen || ring.ended || (ring.parked && !ring.keeping) || ring.full >= wants;
}

// Wakes the source when it waits and has its answer; the mutex is held.
void TellSource(Ring &ring)
{
    ring.news.fetch_add(1, std::memory_order_release);
    if (ring.sourceWaiting && Answered(ring, ring.sourceWants)) {
        ring.sourceWaiting = false;
        ring.sourceWake.notify_one();
    }
}

// Whether the reader thread may read its next chunk; the mutex is held.
bool MayRead(const Ring &ring)
{
    if (ring.full == RingChunks)
        return false;
    // A source that copies in turn is given the first chunk only, unless it
    // asks for the rest.
    return ring.keeping || ring.nextOffset == 0;
}

// The first chunk of a file measured small holds just the file and one byte
// more, which tells at once whether it has grown: a run opens small files
// ahead of their jobs (OpensAhead), and each holds its chunk until its job
// has passed it.
qint64 FirstChunkBytes(qint64 size)
{
    if (size >= ChunkBytes / 2)
        return ChunkBytes;
    return (size + 1 + qint64(PageBytes) - 1) / qint64(PageBytes) * qint64(PageBytes);
}

enum class Fill { Full, End, Error, Abandoned };

// Reads the file from `offset` into the chunk until it is full, so that every
// chunk is full until the last one; `filled` says how far it got.
Fill FillChunk(Ring &ring, unsigned char *chunk, qint64 capacity, qint64 offset, qint64 &filled)
{
    if (!chunk)
        return Fill::Error;
    while (filled < capacity) {
        if (ring.abandoned.load(std::memory_order_relaxed))
            return Fill::Abandoned;
        const qint64 wanted = capacity - filled;
        const qint64 got = ring.reader->Read(chunk + filled, wanted, offset + filled);
        if (got < 0)
            return Fill::Error;
        if (got == 0)
            return Fill::End;
        filled += got;
        // A read that comes short exactly at the length measured when the
        // file was opened has reached the end: one more read, only to be told
        // so, would cost a run over many small files a call for every file.
        if (got < wanted && offset + filled == ring.size)
            return Fill::End;
    }
    return Fill::Full;
}

// A reader thread's work on one file: opens it, reads until it ends, a read
// fails or the source is gone, and closes it.
void Serve(Ring &ring)
{
    std::unique_lock<std::mutex> lock(ring.mutex);
    if (!ring.abandoned && ring.opening == Opening::Opening) {
        lock.unlock();
        const qint64 size = ring.reader->Open();
        lock.lock();
        ring.size = qMax<qint64>(size, 0);
        ring.opening = size >= 0 ? Opening::Open : Opening::CannotOpen;
        // After an abort nothing is read but a file measured empty.
        ring.ended = size < 0 || (ring.aborted && size > 0);
        TellSource(ring);
    }
    while (!ring.ended && !ring.abandoned) {
        while (!ring.abandoned && !MayRead(ring)) {
            ring.parked = !ring.keeping;
            if (ring.parked)
                TellSource(ring);
            ring.readerWaiting = true;
            ring.readerWake.wait(lock);
            ring.readerWaiting = false;
        }
        ring.parked = false;
        if (ring.abandoned)
            break;
        // The slot after the full ones stays the same while the source gives
        // chunks back, and the source never looks at it.
        const int slot = (ring.first + ring.full) % RingChunks;
        unsigned char *into = ring.chunks[slot];
        qint64 capacity = ring.capacities[slot];
        const qint64 offset = ring.nextOffset;
        lock.unlock();
        if (!into) {
            capacity = offset == 0 ? FirstChunkBytes(ring.size) : ChunkBytes;
            into = TakeChunk(capacity);
        }
        qint64 filled = 0;
        const Fill outcome = FillChunk(ring, into, capacity, offset, filled);
        lock.lock();
        Q_ASSERT(slot == (ring.first + ring.full) % RingChunks);
        ring.chunks[slot] = into;
        ring.capacities[slot] = capacity;
        if (outcome == Fill::Abandoned)
            break;
        if (filled > 0) {
            ring.offsets[slot] = offset;
            ring.lengths[slot] = filled;
            ++ring.full;
        }
        ring.nextOffset = offset + filled;
        ring.ended = outcome != Fill::Full;
        ring.failed = outcome == Fill::Error;
        TellSource(ring);
    }
    ring.parked = false;
    std::unique_ptr<ChunkReader> closing = std::move(ring.reader);
    lock.unlock();
    closing.reset(); // closes the file, here
}

void ReaderLoop();

// Starts one more reader thread; the readers' mutex is held. When none can
// be started and none is alive, the queued files are answered as not opened.
void StartThread(Readers &readers)
{
    ++readers.threads;
    try {
        std::thread(ReaderLoop).detach();
        return;
    } catch (const std::system_error &) {
        --readers.threads;
    }
    if (readers.threads > 0)
        return;
    for (const std::shared_ptr<Ring> &ring : readers.queue) {
        std::lock_guard<std::mutex> lock(ring->mutex);
        if (ring->opening == Opening::Opening) {
            ring->reader.reset(); // never opened: nothing to close
            ring->opening = Opening::CannotOpen;
            ring->ended = true;
            TellSource(*ring);
        }
    }
}

void ReaderLoop()
{
    Readers &readers = Shared();
    std::unique_lock<std::mutex> lock(readers.mutex);
    for (;;) {
        ++readers.idle;
        if (readers.queue.empty()) {
            lock.unlock();
            SpinUntil([&readers] { return readers.queued.load(std::memory_order_acquire) > 0; }, ReaderSpin);
            lock.lock();
            readers.work.wait(lock, [&readers] { return !readers.queue.empty(); });
        }
        --readers.idle;
        std::shared_ptr<Ring> ring = std::move(readers.queue.front());
        readers.queue.pop_front();
        --readers.queued;
        readers.stalled = false;
        ring->taken = true;
        lock.unlock();
        Serve(*ring);
        ring.reset();
        lock.lock();
        // One thread is kept: a second one, left from a call that was stuck
        // for a while, ends here.
        if (readers.idle > 0) {
            --readers.threads;
            return;
        }
    }
}

// Queues the ring for a reader thread. Returns false, queueing nothing, when
// after an abort no reader could take it: they are stuck.
bool Enqueue(const std::shared_ptr<Ring> &ring, bool aborted)
{
    Readers &readers = Shared();
    std::lock_guard<std::mutex> lock(readers.mutex);
    if (aborted && readers.idle == 0 && readers.threads > 0 && readers.stalled)
        return false;
    readers.queue.push_back(ring);
    ++readers.queued;
    if (readers.idle > 0)
        readers.work.notify_one();
    else if (readers.threads == 0 || (readers.stalled && !aborted))
        StartThread(readers);
    // Otherwise the reader is still closing the last file, or is stuck in
    // it: the source finds out which while it waits (Rescue).
    return true;
}

// A queued ring that no reader thread has taken while its source waited:
// the readers are stuck. Unless the run is aborted, one more is started.
void Rescue(const Ring &ring, bool aborted)
{
    Readers &readers = Shared();
    std::lock_guard<std::mutex> lock(readers.mutex);
    if (ring.taken)
        return;
    readers.stalled = true;
    if (!aborted)
        StartThread(readers);
}

class ReadAheadSourceImpl final : public ByteSource {
public:
    explicit ReadAheadSourceImpl(std::shared_ptr<Ring> ring) : ring(std::move(ring)) {}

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

    void Start(Copying copying, bool abortedRun) override
    {
        if (started)
            return; // started ahead of its job
        started = true;
        aborted = abortedRun;
        copyInTurn = copying == Copying::InTurn && !aborted;
        {
            std::lock_guard<std::mutex> lock(ring->mutex);
            ring->aborted = aborted;
            ring->keeping = !copyInTurn;
        }
        queued = Enqueue(ring, aborted);
    }

    Opening Opened() override
    {
        if (opening == Opening::Opening) {
            std::lock_guard<std::mutex> lock(ring->mutex);
            opening = ring->opening;
            size = ring->size;
        }
        return opening;
    }

    qint64 Size() const override { return size; }
    qint64 Position() const override { return position; }

    qint64 Next(const unsigned char **out, qint64 maxBytes) override
    {
        Q_ASSERT(opening == Opening::Open);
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
        Q_ASSERT(started);
        if (offset < filled)
            return true;
        if (!queued)
            return false; // after an abort, with the readers stuck: no answer will come
        std::unique_lock<std::mutex> lock(ring->mutex);
        if (Answered(*ring, 1))
            return true;
        // The open and the first chunk come within microseconds from a local
        // disk; look for them before sleeping.
        if (opening == Opening::Opening || position == 0) {
            const auto end = std::chrono::steady_clock::now() + SourceSpin;
            while (!Answered(*ring, 1)) {
                const unsigned before = ring->news.load(std::memory_order_relaxed); // news come under the mutex
                lock.unlock();
                const auto left = std::chrono::duration_cast<std::chrono::microseconds>(end - std::chrono::steady_clock::now());
                const bool news = SpinUntil([this, before] { return ring->news.load(std::memory_order_acquire) != before; }, left);
                lock.lock();
                if (!news)
                    break;
            }
        }
        // Once bytes flow, woken for several chunks at a time.
        ring->sourceWants = ring->keeping && position > 0 ? RefillChunks : 1;
        ring->sourceWaiting = true;
        bool answered = ring->sourceWake.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                                  [this] { return Answered(*ring, ring->sourceWants); });
        ring->sourceWaiting = false;
        if (!answered)
            answered = Answered(*ring, 1);
        lock.unlock();
        if (!answered && !ring->taken)
            Rescue(*ring, aborted);
        return answered;
    }

private:
    // Gives the chunk that the job has passed back to the ring; the mutex is
    // held.
    void GiveBackHeld()
    {
        if (!holding)
            return;
        Q_ASSERT(ring->full > 0 && ring->chunks[ring->first] == data);
        ring->lengths[ring->first] = 0;
        ring->first = (ring->first + 1) % RingChunks;
        --ring->full;
        holding = false;
        if (ring->readerWaiting && RingChunks - ring->full >= RefillChunks)
            ring->readerWake.notify_one();
    }

    // Makes the next bytes readable at data: a chunk the reader thread has
    // filled, or bytes the source copies from the page cache itself. Returns
    // 1 when there are some, otherwise what Next answers.
    qint64 Advance()
    {
        {
            std::lock_guard<std::mutex> lock(ring->mutex);
            GiveBackHeld();
            if (ring->full > 0) {
                // The chunks follow one another from where the job is.
                Q_ASSERT(ring->offsets[ring->first] == position);
                data = ring->chunks[ring->first];
                filled = ring->lengths[ring->first];
                offset = 0;
                holding = true;
                return 1;
            }
            if (ring->ended)
                return ring->failed ? -1 : 0;
            if (!copyInTurn || ring->keeping || !ring->parked)
                return NotReady;
            // The reader thread is parked after the first chunk: it reads
            // nothing until told, so the file is the source's to read.
            Q_ASSERT(ring->reader && ring->nextOffset <= position);
        }
        if (!own)
            own = TakeChunk();
        const qint64 got = own ? ring->reader->ReadWithoutWaiting(own, ChunkBytes, position) : ChunkReader::WouldWait;
        if (got >= 0) {
            data = own;
            filled = got;
            offset = 0;
            return got > 0 ? 1 : 0;
        }
        // A read that would wait, or a file system that cannot tell: the
        // reader thread reads the rest, from here on, once.
        std::lock_guard<std::mutex> lock(ring->mutex);
        ring->keeping = true;
        ring->nextOffset = position;
        if (ring->readerWaiting)
            ring->readerWake.notify_one();
        return NotReady;
    }

    const std::shared_ptr<Ring> ring;
    bool started = false;
    bool aborted = false;
    bool queued = false;
    bool copyInTurn = false;
    Opening opening = Opening::Opening;
    qint64 size = 0;
    qint64 position = 0;
    // The bytes being handed out: in `own` or in the ring's first chunk.
    const unsigned char *data = nullptr;
    qint64 filled = 0;
    qint64 offset = 0;
    bool holding = false;         // data is the ring's first chunk
    unsigned char *own = nullptr; // this source's chunk, for bytes it copies itself
};

} // namespace

std::unique_ptr<ByteSource> ReadAheadSource(std::unique_ptr<ChunkReader> reader)
{
    return std::make_unique<ReadAheadSourceImpl>(std::make_shared<Ring>(std::move(reader)));
}

int ReaderThreads()
{
    Readers &readers = Shared();
    std::lock_guard<std::mutex> lock(readers.mutex);
    return readers.threads;
}
