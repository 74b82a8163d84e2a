#include "ReadQueue.h"

#include "Check.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <iterator>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Reads land in page-aligned buffers: the kernel copies into a buffer that
// starts a few bytes past a page boundary several times more slowly.
constexpr qint64 PageBytes = 4096;
// A file is read in chunks of this length; a smaller one whole, by one read
// of its length and a byte more, which finds its end at once (see ReadFile).
constexpr qint64 ChunkBytes = 1 << 18;
// What the items may hold. The reader waits once they hold this much, until
// the jobs have taken half of it.
constexpr qint64 QueueBytes = 16 << 20;
// What an item counts besides its bytes, so that files without bytes count.
constexpr qint64 ItemBytes = 256;
// A job that waits for more of a file whose bytes flow is woken once this
// many chunks have come (or its end): fewer, larger hand-overs.
constexpr int WakeChunks = 8;
// How long the reader may go without a step, held by a file before the one
// a job waits for, before another reader takes over from that file on.
constexpr int StuckMs = 100;
// A reader waiting for offers is woken once this many more have come.
constexpr size_t OfferBatch = 64;
// Buffers kept for the next reads.
constexpr size_t SpareBuffers = 64;

struct FreeBytes {
    void operator()(unsigned char *bytes) const { std::free(bytes); }
};
using Bytes = std::unique_ptr<unsigned char, FreeBytes>;

struct Item {
    enum class Kind { Opened, CannotOpen, Chunk, Ended, ReadError };
    Kind kind = Kind::Ended;
    size_t file = 0;
    qint64 length = 0; // Opened: the length measured; Chunk: the bytes in it
    QString path;      // Opened: the path that opened
    Bytes bytes;       // Chunk: its buffer, of `capacity` bytes
    qint64 capacity = 0;
};

struct Offered {
    QString path, otherwise;
};

} // namespace

// Lock order: `mutex` is the one lock of the reading layer. It is never held
// during a call on a ChunkReader (the file system), and no other lock is
// taken while it is held.
struct ReadQueue::State : std::enable_shared_from_this<ReadQueue::State> {
    enum class Run { Reading, Aborted, NoReader };

    std::mutex mutex;
    std::condition_variable produced; // an item for the job that waits
    std::condition_variable consumed; // room, an offer, a drop or an abort for the reader
    ChunkOpener opener;               // set before the reader starts, then only read
    Run run = Run::Reading;
    bool closed = false;       // no more offers will come
    std::deque<Offered> offers;
    size_t firstOffer = 0;     // the file of offers.front()
    size_t taken = 0;          // files handed to jobs
    size_t dropped = 0;        // the files before it are wanted no more
    std::deque<Item> items;    // in file order
    qint64 held = 0;           // what the items and the buffer being read count
    std::vector<Item> spare;   // items whose buffers are kept for the next reads
    // The reader thread.
    bool started = false;
    int generation = 0;        // of the reader in work: an older one stops at its next look
    bool replacedAlive = false; // a reader taken over from is still in a call
    size_t reading = 0;        // the file the reader is at
    unsigned steps = 0;        // counts its steps, to tell one that is stuck
    bool readerWaits = false;
    // The job that waits.
    bool jobWaits = false;
    int jobWants = 1;          // pushes that make it worth waking
    int arrived = 0;           // pushes since it began to wait
    bool gaveUp = false;       // after an abort a job waited for the reader in vain

    size_t OffersEnd() const { return firstOffer + offers.size(); }
    bool Wanted(int gen, size_t file) const
    {
        return gen == generation && file >= dropped && file < OffersEnd() && run != Run::NoReader;
    }
    // Gives the item's count and buffer back; the mutex is held.
    void Release(Item &item)
    {
        held -= ItemBytes + item.capacity;
        SUMCROW_CHECK(held >= 0);
        if (item.bytes && spare.size() < SpareBuffers)
            spare.push_back(std::move(item));
        item = Item();
        if (readerWaits && held <= QueueBytes / 2)
            consumed.notify_all();
    }
    // Drops the files before `file`; the mutex is held.
    void Drop(size_t file)
    {
        dropped = qMax(dropped, file);
        while (!items.empty() && items.front().file < dropped) {
            Release(items.front());
            items.pop_front();
        }
        consumed.notify_all();
    }
    void Start(size_t file);
};

namespace {

using State = ReadQueue::State;
using Run = State::Run;

// The next file for the reader from `file` on, waiting for its offer; false
// when it has nothing more to do: no more offers, or another reader took over.
bool NextFile(State &s, int generation, size_t &file, Offered &offered)
{
    std::unique_lock<std::mutex> lock(s.mutex);
    for (;;) {
        if (generation != s.generation || (s.run == Run::Aborted && s.gaveUp))
            return false;
        file = qMax(file, s.dropped);
        if (file < s.OffersEnd()) {
            offered = s.offers.at(file - s.firstOffer);
            s.reading = file;
            ++s.steps;
            return true;
        }
        if (s.closed)
            return false;
        s.readerWaits = true;
        s.consumed.wait(lock);
        s.readerWaits = false;
    }
}

// Counts a buffer for the next read of the file, waiting for room; null when
// the file is wanted no more, or after an abort but for the one read that
// tells a file measured empty from one that is not (`firstOfEmpty`).
Item Reserve(State &s, int generation, size_t file, qint64 capacity, bool firstOfEmpty)
{
    std::unique_lock<std::mutex> lock(s.mutex);
    for (;;) {
        if (!s.Wanted(generation, file) || (s.run == Run::Aborted && !firstOfEmpty))
            return Item();
        if (s.held == 0 || s.held + capacity <= QueueBytes)
            break;
        s.readerWaits = true;
        s.consumed.wait(lock);
        s.readerWaits = false;
    }
    s.held += capacity;
    Item chunk;
    chunk.kind = Item::Kind::Chunk;
    chunk.file = file;
    chunk.capacity = capacity;
    for (auto it = s.spare.rbegin(); it != s.spare.rend(); ++it) {
        if (it->capacity == capacity) {
            chunk.bytes = std::move(it->bytes);
            s.spare.erase(std::next(it).base());
            return chunk;
        }
    }
    lock.unlock();
    chunk.bytes.reset(static_cast<unsigned char *>(std::aligned_alloc(PageBytes, size_t(capacity))));
    SUMCROW_CHECK(chunk.bytes != nullptr);
    return chunk;
}

// Queues the item, and the file's end after it when `thenEnd`; false when
// the file is wanted no more.
bool Push(State &s, int generation, Item item, bool thenEnd = false)
{
    std::lock_guard<std::mutex> lock(s.mutex);
    s.held += ItemBytes;
    if (!s.Wanted(generation, item.file)) {
        s.Release(item);
        return false;
    }
    SUMCROW_CHECK(s.items.empty() || s.items.back().file <= item.file);
    const bool end = thenEnd || item.kind != Item::Kind::Chunk;
    const size_t file = item.file;
    s.items.push_back(std::move(item));
    if (thenEnd) {
        s.held += ItemBytes;
        s.items.emplace_back();
        s.items.back().file = file;
    }
    ++s.steps;
    if (s.jobWaits && (++s.arrived >= s.jobWants || end))
        s.produced.notify_one();
    return true;
}

// Reads the open file into the queue, up to its end, a read error, an abort
// or its drop. A read that comes short of what it asked, ending at the
// measured length, is the end: a small file then costs one read.
void ReadFile(State &s, int generation, size_t file, ChunkReader &reader, qint64 size)
{
    for (qint64 offset = 0;;) {
        const qint64 capacity = offset == 0 && size < ChunkBytes ? (size + PageBytes) / PageBytes * PageBytes : ChunkBytes;
        Item chunk = Reserve(s, generation, file, capacity, offset == 0 && size == 0);
        if (!chunk.bytes)
            return;
        const qint64 got = reader.Read(chunk.bytes.get(), capacity, offset);
        const bool end = got <= 0 || (got < capacity && offset + got == size);
        chunk.length = qMax<qint64>(got, 0);
        if (got <= 0) {
            std::lock_guard<std::mutex> lock(s.mutex);
            s.held += ItemBytes; // Release takes the item's count with the buffer's
            s.Release(chunk);
            chunk.kind = got == 0 ? Item::Kind::Ended : Item::Kind::ReadError;
            chunk.file = file;
        }
        if (!Push(s, generation, std::move(chunk), end && got > 0) || end)
            return;
        offset += got;
    }
}

void Produce(const std::shared_ptr<State> &s, int generation, size_t file)
{
    for (Offered offered; NextFile(*s, generation, file, offered); ++file) {
        QString path = offered.path;
        std::unique_ptr<ChunkReader> reader = s->opener(path);
        qint64 size = reader ? reader->Open() : -1;
        if (size < 0 && !offered.otherwise.isEmpty()) {
            path = offered.otherwise;
            reader = s->opener(path);
            size = reader ? reader->Open() : -1;
        }
        Item opened;
        opened.kind = size < 0 ? Item::Kind::CannotOpen : Item::Kind::Opened;
        opened.file = file;
        opened.length = size;
        opened.path = size < 0 ? QString() : path;
        if (Push(*s, generation, std::move(opened)) && size >= 0)
            ReadFile(*s, generation, file, *reader, size);
        reader.reset(); // closes the file, on this thread
    }
    std::lock_guard<std::mutex> lock(s->mutex);
    if (generation != s->generation)
        s->replacedAlive = false;
}

} // namespace

// Starts a reader from `file` on; the mutex is held. An older reader stops
// at its next look. When no thread can be started, the files answer as not
// opened.
void State::Start(size_t file)
{
    const std::shared_ptr<State> self(shared_from_this());
    ++generation;
    try {
        std::thread(Produce, self, generation, file).detach();
    } catch (const std::system_error &) {
        --generation;
        if (!started)
            run = Run::NoReader;
        return;
    }
    replacedAlive = started;
    started = true;
    reading = file;
    Drop(file);
}

namespace {

class QueuedSource final : public ByteSource {
public:
    QueuedSource(std::shared_ptr<State> state, size_t file) : s(std::move(state)), file(file) {}
    ~QueuedSource() override
    {
        std::lock_guard<std::mutex> lock(s->mutex);
        if (holding)
            s->Release(current);
        s->Drop(file + 1);
    }

    void Abort() override
    {
        std::lock_guard<std::mutex> lock(s->mutex);
        aborted = true;
        if (s->run == Run::Reading)
            s->run = Run::Aborted;
        s->consumed.notify_all();
    }

    Opening Opened() override
    {
        if (opening != Opening::Opening)
            return opening;
        std::lock_guard<std::mutex> lock(s->mutex);
        if (Item *item = Front()) {
            SUMCROW_CHECK(item->kind == Item::Kind::Opened || item->kind == Item::Kind::CannotOpen);
            opening = item->kind == Item::Kind::Opened ? Opening::Open : Opening::CannotOpen;
            size = item->length;
            opened = item->path;
            Pop();
        } else if (s->run == Run::NoReader || file < s->dropped) {
            opening = Opening::CannotOpen;
        }
        return opening;
    }

    qint64 Size() const override { return size; }
    qint64 Position() const override { return position; }
    QString OpenedPath() const override { return opened; }

    qint64 Next(const unsigned char **data, qint64 maxBytes) override
    {
        SUMCROW_CHECK(opening == Opening::Open && maxBytes > 0);
        if (!holding || handed == current.length) {
            if (end != NotReady)
                return end;
            std::lock_guard<std::mutex> lock(s->mutex);
            if (holding)
                s->Release(current);
            holding = false;
            Item *item = Front();
            if (!item)
                return file < s->dropped ? -1 : NotReady;
            if (item->kind != Item::Kind::Chunk) {
                SUMCROW_CHECK(item->kind == Item::Kind::Ended || item->kind == Item::Kind::ReadError);
                end = item->kind == Item::Kind::Ended ? 0 : -1;
                Pop();
                return end;
            }
            current = std::move(*item);
            s->items.pop_front();
            holding = true;
            handed = 0;
        }
        const qint64 n = qMin(maxBytes, current.length - handed);
        *data = current.bytes.get() + handed;
        handed += n;
        position += n;
        return n;
    }

    bool WaitReady(int milliseconds) override
    {
        std::unique_lock<std::mutex> lock(s->mutex);
        if (Ready())
            return true;
        if (aborted && s->gaveUp)
            return false; // the reader is stuck: no answer will come
        s->jobWants = position > 0 ? WakeChunks : 1;
        s->arrived = 0;
        s->jobWaits = true;
        if (s->readerWaits)
            s->consumed.notify_all(); // a reader that waits for offers finds this file
        const unsigned steps = s->steps;
        const bool ready = s->produced.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return Ready(); });
        s->jobWaits = false;
        if (ready)
            return true;
        if (aborted) {
            s->gaveUp = true;
            s->consumed.notify_all();
            return false;
        }
        // A reader held by a file before this one (its close, say) is
        // taken over from this file on; never while another one it took
        // over from is still held.
        quietMs = s->steps == steps ? quietMs + milliseconds : 0;
        if (quietMs >= StuckMs && s->reading < file && !s->replacedAlive && s->run == Run::Reading) {
            quietMs = 0;
            s->Start(file);
        }
        return false;
    }

private:
    // The first item when it is of this file; the mutex is held.
    Item *Front() { return !s->items.empty() && s->items.front().file == file ? &s->items.front() : nullptr; }
    void Pop()
    {
        s->Release(s->items.front());
        s->items.pop_front();
    }
    bool Ready() { return Front() || file < s->dropped || s->run == Run::NoReader; }

    const std::shared_ptr<State> s;
    const size_t file;
    Opening opening = Opening::Opening;
    qint64 size = 0;
    qint64 position = 0;
    QString opened;
    bool aborted = false;
    int quietMs = 0;
    Item current; // the chunk being handed out, when holding
    bool holding = false;
    qint64 handed = 0;
    qint64 end = NotReady; // 0 or -1 once the file's end has been handed out
};

} // namespace

ReadQueue::ReadQueue(ChunkOpener opener) : state(std::make_shared<State>())
{
    state->opener = opener ? std::move(opener) : ChunkOpener(OpenDiskFile);
}

ReadQueue::~ReadQueue()
{
    std::lock_guard<std::mutex> lock(state->mutex);
    state->closed = true;
    // The files not taken are dropped; the sources taken are read on.
    while (!state->items.empty() && state->items.back().file >= state->taken) {
        state->Release(state->items.back());
        state->items.pop_back();
    }
    state->offers.resize(qMax(state->firstOffer, state->taken) - state->firstOffer);
    state->consumed.notify_all();
}

void ReadQueue::Offer(const QString &path, const QString &otherwise)
{
    std::lock_guard<std::mutex> lock(state->mutex);
    state->offers.push_back({path, otherwise});
    if (!state->started)
        state->Start(state->OffersEnd() - 1);
    else if (state->readerWaits && (state->OffersEnd() >= state->reading + OfferBatch || state->jobWaits))
        state->consumed.notify_all();
}

std::unique_ptr<ByteSource> ReadQueue::Take(const QString &path, const QString &otherwise)
{
    std::lock_guard<std::mutex> lock(state->mutex);
    const size_t file = state->taken;
    if (file >= state->OffersEnd() || state->offers.at(file - state->firstOffer).path != path
        || state->offers.at(file - state->firstOffer).otherwise != otherwise) {
        state->taken = state->OffersEnd();
        state->Drop(state->taken);
        return nullptr;
    }
    state->taken = file + 1;
    state->Drop(file);
    // The offers that both the reader and the jobs have passed.
    while (state->firstOffer < file && state->firstOffer < state->reading) {
        state->offers.pop_front();
        ++state->firstOffer;
    }
    return std::make_unique<QueuedSource>(state, file);
}

std::unique_ptr<ByteSource> ReadAheadSource(std::unique_ptr<ChunkReader> reader)
{
    auto given = std::make_shared<std::unique_ptr<ChunkReader>>(std::move(reader));
    ReadQueue queue([given](const QString &) { return std::move(*given); });
    queue.Offer(QString());
    return queue.Take(QString());
}

std::unique_ptr<ByteSource> OpenFileSource(const QString &path, const QString &otherwise)
{
    ReadQueue queue;
    queue.Offer(path, otherwise);
    return queue.Take(path, otherwise);
}
