#include "ReadAhead.h"

#include "Crc32.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <limits>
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
// What the first chunks of the files alive may hold, files opened ahead of
// their jobs included (see CountAhead).
constexpr qint64 AheadBytes = 16 << 20;
// First chunks of a page kept between files (Readers::sparePages).
constexpr size_t SparePages = 1024;
// Chunks kept between files, so that a run over many files maps none anew.
constexpr size_t SpareChunks = RingChunks + 2;
// Copying::SharedCrc32 cuts the file after its first chunk into pieces of
// this length, each claimed whole, in file order, by whichever thread is
// free first: the job, or the reader thread, which digests its piece itself.
// Each copies a chunk at a time into a chunk of its own, which stays in its
// core's cache while it is digested. Claiming by turns keeps both busy
// whatever the window's events take from the job.
constexpr qint64 PieceBytes = 4 * ChunkBytes;
// Registers of pieces the reader thread may have digested ahead of the job.
constexpr int DigestedSlots = 16;
// Pieces the reader thread may have read ahead for the job to digest (the
// file comes from the disk); the job, which copies and digests faster than a
// disk reads, is woken once half of them have arrived. They cost no memory of
// ours, only page cache, and 16 MiB keep the disk reading through a pause of
// the job of a few milliseconds (an event pass) where 4 MiB did not.
constexpr int PulledSlots = 16;
static_assert(PulledSlots <= DigestedSlots, "pulled pieces are kept among the digested ones");
// Pieces, or rests of them, that the job gave back to the reader thread: its
// first piece that would wait, and pieces read for it that left the page
// cache before it read them. At most every piece read ahead, and the job's.
constexpr int ReturnedSlots = PulledSlots + 2;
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
    bool sharing = false; // Copying::SharedCrc32

    Opening opening = Opening::Opening;
    qint64 size = 0;
    QString openedPath; // ChunkReader::OpenedPath, once the open has answered
    unsigned char *chunks[RingChunks] = {};
    qint64 aheadCounted = 0; // its first chunk's bytes, in Readers::aheadBytes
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

    // Sharing: the pieces from the end of the first chunk up to the measured
    // size. The reader thread leaves the registers of the ones it digested
    // in `digested`, from digestedFirst on; or, once the job's reads would
    // wait (the file comes from the disk), it only reads the pieces, so that
    // they are in the page cache for the job to copy and digest: the reader
    // thread then keeps the disk as busy as a plain read loop, and the two
    // threads still share the work.
    struct Digested {
        qint64 offset;
        qint64 length;
        uint32_t crc;
        bool pulled; // only read, not digested
    };
    qint64 claimed = 0;          // the pieces before it are claimed; set after the first chunk
    bool readerTakesAll = false; // the job's reads would wait: the reader thread claims the rest
    bool jobCannotRead = false;  // ... as the file system cannot tell: it digests them too
    qint64 returnedFrom[ReturnedSlots] = {}; // the job's pieces given back to the reader thread
    qint64 returnedTo[ReturnedSlots] = {};
    int returnedCount = 0;
    int readerPieces = 0; // being digested by the reader thread
    Digested digested[DigestedSlots] = {};
    int digestedFirst = 0;
    int digestedCount = 0;
    bool pieceFailed = false; // a read failed, or the file ended short of its measured size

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
    // The bytes of the first chunks that files alive hold (FirstChunkBytes):
    // a run opens files ahead of their jobs, and these bound its memory.
    qint64 aheadBytes = 0;
    std::condition_variable aheadRoom;
    // First chunks of a page, the commonest, kept for the next files: the
    // reader thread takes them and the job's thread mostly gives them back,
    // and memory freed on another thread than the one that took it costs
    // the allocator a lock of its own.
    std::vector<unsigned char *> sparePages;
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
    if (aheadCounted > 0) {
        Readers &readers = Shared();
        std::lock_guard<std::mutex> lock(readers.mutex);
        readers.aheadBytes -= aheadCounted;
        readers.aheadRoom.notify_all();
        if (capacities[0] == qint64(PageBytes) && readers.sparePages.size() < SparePages) {
            readers.sparePages.push_back(chunks[0]);
            chunks[0] = nullptr;
        }
    }
    for (int slot = 0; slot < RingChunks; ++slot)
        GiveChunk(chunks[slot], capacities[slot]);
}

// Counts the first chunk of the ring's file before the reader thread reads
// it, waiting while the files alive hold AheadBytes already: files opened
// ahead of their jobs then wait to be read until earlier jobs are done.
// Those are all ahead of this file in the queue, so the file of the job
// that runs never waits here for long. Returns the chunk, or null when the
// source is gone.
unsigned char *TakeFirstChunk(Ring &ring, qint64 bytes)
{
    Readers &readers = Shared();
    std::unique_lock<std::mutex> lock(readers.mutex);
    for (;;) {
        if (ring.abandoned.load(std::memory_order_relaxed))
            return nullptr;
        if (readers.aheadBytes == 0 || readers.aheadBytes + bytes <= AheadBytes)
            break;
        // A source that goes away does not wake this wait: look again now and then.
        readers.aheadRoom.wait_for(lock, std::chrono::milliseconds(50));
    }
    readers.aheadBytes += bytes;
    ring.aheadCounted = bytes; // until the ring is gone, chunk or not
    unsigned char *chunk = nullptr;
    if (bytes == qint64(PageBytes) && !readers.sparePages.empty()) {
        chunk = readers.sparePages.back();
        readers.sparePages.pop_back();
    }
    lock.unlock();
    return chunk ? chunk : TakeChunk(bytes);
}

// Whether a waiting source has its answer: the open's, or `wants` chunks or
// digested pieces, the last ones, a failed piece, or the file to copy in
// turn; the mutex is held.
bool Answered(const Ring &ring, int wants)
{
    if (ring.opening == Opening::Opening)
        return false;
    return ring.opening == Opening::CannotOpen || ring.ended || (ring.parked && !ring.keeping) || ring.full >= wants
        || ring.digestedCount >= wants || ring.pieceFailed;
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

// Whether the reader thread only reads the pieces it claims, for the job to
// copy and digest from the page cache; the mutex is held.
bool ReaderPulls(const Ring &ring)
{
    return ring.readerTakesAll && !ring.jobCannotRead;
}

// Whether the reader thread may digest a piece; the mutex is held. It keeps
// to DigestedSlots pieces ahead of the job, PulledSlots when it pulls them.
bool MayDigest(const Ring &ring)
{
    return ring.sharing && !ring.keeping && ring.claimed > 0 && !ring.pieceFailed
        && ring.digestedCount < (ReaderPulls(ring) ? PulledSlots : DigestedSlots)
        && (ring.returnedCount > 0 || ring.claimed < ring.size);
}

// Claims the piece the job returned, or else the next one, reads it a chunk
// at a time into the reader thread's own chunk and digests it; the mutex is
// held, and released meanwhile.
void DigestPiece(Ring &ring, std::unique_lock<std::mutex> &lock, unsigned char *&chunk)
{
    qint64 from = 0;
    qint64 to = 0;
    const bool returned = ring.returnedCount > 0;
    if (returned) {
        --ring.returnedCount;
        from = ring.returnedFrom[ring.returnedCount];
        to = ring.returnedTo[ring.returnedCount];
    } else {
        from = ring.claimed;
        to = qMin(ring.size, from + PieceBytes);
        ring.claimed = to;
    }
    const bool pull = ReaderPulls(ring) && !returned;
    ++ring.readerPieces;
    lock.unlock();
    if (!chunk)
        chunk = TakeChunk();
    bool failed = !chunk;
    uint32_t crc = 0;
    qint64 at = from;
    while (!failed && at < to && !ring.abandoned.load(std::memory_order_relaxed)) {
        const qint64 got = ring.reader->Read(chunk, qMin(ChunkBytes, to - at), at);
        failed = got <= 0; // an error, or the end of a file cut short
        if (!failed) {
            if (!pull)
                crc = Crc32Feed(crc, chunk, size_t(got));
            at += got;
        }
    }
    lock.lock();
    --ring.readerPieces;
    if (failed) {
        ring.pieceFailed = true;
    } else if (at == to) {
        ring.digested[(ring.digestedFirst + ring.digestedCount) % DigestedSlots] = {from, to - from, crc, pull};
        ++ring.digestedCount;
    }
    TellSource(ring);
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
        if (size >= 0)
            ring.openedPath = ring.reader->OpenedPath();
        // After an abort nothing is read but a file measured empty.
        ring.ended = size < 0 || (ring.aborted && size > 0);
        TellSource(ring);
    }
    unsigned char *pieceChunk = nullptr; // the reader thread's own, for the pieces it digests
    while (!ring.ended && !ring.abandoned) {
        while (!ring.abandoned && !MayRead(ring) && !MayDigest(ring)) {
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
        if (!MayRead(ring)) {
            DigestPiece(ring, lock, pieceChunk);
            continue;
        }
        // The slot after the full ones stays the same while the source gives
        // chunks back, and the source never looks at it.
        const int slot = (ring.first + ring.full) % RingChunks;
        unsigned char *into = ring.chunks[slot];
        qint64 capacity = ring.capacities[slot];
        const qint64 offset = ring.nextOffset;
        lock.unlock();
        if (!into) {
            capacity = offset == 0 ? FirstChunkBytes(ring.size) : ChunkBytes;
            into = offset == 0 ? TakeFirstChunk(ring, capacity) : TakeChunk(capacity);
            if (!into && ring.abandoned.load(std::memory_order_relaxed)) {
                lock.lock();
                break;
            }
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
        if (ring.sharing && offset == 0)
            ring.claimed = ring.nextOffset; // the pieces start after the first chunk
        TellSource(ring);
    }
    ring.parked = false;
    std::unique_ptr<ChunkReader> closing = std::move(ring.reader);
    lock.unlock();
    GiveChunk(pieceChunk);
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
        copyInTurn = copying != Copying::Beside && !aborted;
        sharing = copying == Copying::SharedCrc32 && !aborted;
        {
            std::lock_guard<std::mutex> lock(ring->mutex);
            ring->aborted = aborted;
            ring->keeping = !copyInTurn;
            ring->sharing = sharing;
        }
        queued = Enqueue(ring, aborted);
    }

    Opening Opened() override
    {
        if (opening == Opening::Opening) {
            std::lock_guard<std::mutex> lock(ring->mutex);
            opening = ring->opening;
            size = ring->size;
            openedPath = ring->openedPath;
        }
        return opening;
    }

    QString OpenedPath() const override { return openedPath; }

    qint64 Size() const override { return size; }
    qint64 Position() const override { return position; }

    qint64 Next(const unsigned char **out, qint64 maxBytes) override
    {
        Q_ASSERT(!sharing);
        Part part;
        const qint64 n = NextPart(part, maxBytes);
        *out = part.data;
        return n;
    }

    qint64 NextPart(Part &part, qint64 maxBytes) override
    {
        Q_ASSERT(opening == Opening::Open);
        if (offset == filled) {
            const qint64 status = Advance();
            if (status <= 0)
                return status;
        }
        if (digestedLength > 0) {
            part.offset = dataOffset;
            part.data = nullptr;
            part.crc = digestedCrc;
            const qint64 n = digestedLength;
            digestedLength = 0;
            position += n;
            return n;
        }
        const qint64 n = qMin(maxBytes, filled - offset);
        part.offset = dataOffset + offset;
        part.data = data + offset;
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
        // Once bytes flow, woken for several chunks, or pulled pieces, at a
        // time.
        ring->sourceWants = 1;
        if (position > 0 && ring->keeping)
            ring->sourceWants = RefillChunks;
        else if (position > 0 && ReaderPulls(*ring))
            ring->sourceWants = PulledSlots / 2;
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
    // filled, or bytes the source copies from the page cache itself; or, when
    // sharing, takes a piece the reader thread has digested (digestedLength).
    // Returns 1 when there are some, otherwise what Next answers.
    qint64 Advance()
    {
        {
            std::lock_guard<std::mutex> lock(ring->mutex);
            GiveBackHeld();
            if (ring->full > 0) {
                // The chunks follow one another from where the job is.
                Q_ASSERT(ring->offsets[ring->first] == position);
                data = ring->chunks[ring->first];
                dataOffset = ring->offsets[ring->first];
                filled = ring->lengths[ring->first];
                offset = 0;
                holding = true;
                return 1;
            }
            if (ring->digestedCount > 0 && (ownFrom == ownTo || !ring->digested[ring->digestedFirst].pulled)) {
                const Ring::Digested &piece = ring->digested[ring->digestedFirst];
                ring->digestedFirst = (ring->digestedFirst + 1) % DigestedSlots;
                --ring->digestedCount;
                if (ring->readerWaiting && ring->digestedCount <= DigestedSlots / 2)
                    ring->readerWake.notify_one();
                if (piece.pulled) {
                    // In the page cache now: the job's to copy and digest.
                    ownFrom = piece.offset;
                    ownTo = piece.offset + piece.length;
                } else {
                    dataOffset = piece.offset;
                    digestedLength = piece.length;
                    digestedCrc = piece.crc;
                    return 1;
                }
            }
            if (ring->pieceFailed)
                return -1;
            if (ring->ended)
                return ring->failed ? -1 : 0;
            if (ownFrom == ownTo && sharing && !ring->readerTakesAll && ring->claimed > 0
                && ring->claimed < ring->size) {
                ownFrom = ring->claimed;
                ownTo = qMin(ring->size, ownFrom + PieceBytes);
                ring->claimed = ownTo;
            }
            if (ownFrom == ownTo) {
                // The pieces left are the reader thread's.
                if (sharing && (ring->claimed == 0 || ring->claimed < ring->size || ring->readerPieces > 0
                                || ring->returnedCount > 0))
                    return NotReady;
                if (!copyInTurn || ring->keeping || !ring->parked)
                    return NotReady;
                // The reader thread is parked after the first chunk, or after
                // the last piece: it reads nothing until told, so the rest of
                // the file is the source's to read.
                Q_ASSERT(ring->reader && ring->nextOffset <= position);
                ownFrom = position;
                ownTo = Unbounded;
            }
        }
        if (!own)
            own = TakeChunk();
        const qint64 got = own ? ring->reader->ReadWithoutWaiting(own, qMin(ChunkBytes, ownTo - ownFrom), ownFrom)
                               : ChunkReader::WouldWait;
        if (got > 0) {
            data = own;
            dataOffset = ownFrom;
            filled = got;
            offset = 0;
            ownFrom += got;
            return 1;
        }
        const bool rest = ownTo == Unbounded;
        if (got == 0) {
            // The end of the file; inside a piece, before its measured size.
            ownFrom = ownTo = 0;
            return rest ? 0 : -1;
        }
        // A read that would wait, or a file system that cannot tell: the
        // reader thread reads the rest, from here on, once.
        std::lock_guard<std::mutex> lock(ring->mutex);
        if (rest) {
            ring->keeping = true;
            ring->nextOffset = ownFrom;
        } else {
            // The rest of the job's piece goes back to the reader thread,
            // which reads and digests it. From the first piece on that would
            // wait, the reader thread claims every piece, and reads it for
            // the job to digest; once one of those would wait as well, the
            // reader thread digests everything itself.
            ring->jobCannotRead = ring->jobCannotRead || ring->readerTakesAll || got == ChunkReader::Unsupported;
            ring->readerTakesAll = true;
            Q_ASSERT(ring->returnedCount < ReturnedSlots);
            ring->returnedFrom[ring->returnedCount] = ownFrom;
            ring->returnedTo[ring->returnedCount] = ownTo;
            ++ring->returnedCount;
        }
        ownFrom = ownTo = 0;
        if (ring->readerWaiting)
            ring->readerWake.notify_one();
        return NotReady;
    }

    const std::shared_ptr<Ring> ring;
    bool started = false;
    bool aborted = false;
    bool queued = false;
    bool copyInTurn = false;
    bool sharing = false;
    Opening opening = Opening::Opening;
    QString openedPath;
    qint64 size = 0;
    qint64 position = 0;
    // The bytes being handed out: in `own` or in the ring's first chunk,
    // from the file's byte dataOffset on.
    const unsigned char *data = nullptr;
    qint64 dataOffset = 0;
    qint64 filled = 0;
    qint64 offset = 0;
    // A piece the reader thread digested, to be handed out: its length and
    // register (sharing).
    qint64 digestedLength = 0;
    uint32_t digestedCrc = 0;
    // What the source copies itself, from the page cache: [ownFrom, ownTo),
    // its piece when sharing, or the rest of the file (ownTo Unbounded).
    static constexpr qint64 Unbounded = std::numeric_limits<qint64>::max();
    qint64 ownFrom = 0;
    qint64 ownTo = 0;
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
