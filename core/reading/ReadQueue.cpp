// The run's reader thread and its queue (see ReadQueue.h).
#include "Check.h"
#include "ReadQueue.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

// Reads land in page-aligned buffers (the kernel copies into one a few bytes
// past a page boundary several times more slowly), in chunks. The reader waits
// once the items hold QueueBytes, until half is taken; an item counts ItemBytes
// besides its buffer, so that empty files count too.
constexpr qint64 PageBytes = 4096, ChunkBytes = 1 << 18, QueueBytes = 16 << 20, ItemBytes = 256;
// A job that waits for its file to open is woken once WakeItems items have
// come, or the reader waits or leaves: one hand-over for many small files,
// not two a file. One that waits inside its open file is woken by each chunk:
// should the reader then stall on the disk, the job has digested all it was
// given, so that the burst after the stall never fills the queue and holds
// the reader up (on a cached file of the fastest kinds this costs about a
// tenth, more hand-overs). A reader that waits for offers is woken for
// OfferBatch of them. A reader held by a file before the one a job waits for,
// that takes no step for StuckMs, is taken over from.
constexpr int WakeItems = 64, StuckMs = 100;
constexpr size_t OfferBatch = 64, SpareBuffers = 128;

// Lock order: `mutex` is the one lock of the reading layer; no ChunkReader
// call (the file system) is made and no other lock is taken while it is held.
// Every member function but Produce runs with it held.
struct ReadQueue::State : std::enable_shared_from_this<ReadQueue::State> {
    struct Item {
        enum class Kind { Opened, Chunk, Ended } kind = Kind::Ended;
        size_t file = 0;
        qint64 length = 0;   // Opened: measured, -1 when not; Chunk: its bytes; Ended: 0, -1 on a read error
        QString path;        // Opened: the path that opened
        qint64 capacity = 0; // of its buffer
        std::unique_ptr<unsigned char, decltype(&std::free)> bytes{nullptr, &std::free};
    };
    using Kind = Item::Kind;
    using Lock = std::unique_lock<std::mutex>;
    enum class Run { Reading, Aborted, GaveUp, NoReader }; // GaveUp: aborted, and a job waited for the reader in vain
    enum class ReaderWait { No, ForRoom, ForOffers };
    std::mutex mutex;
    std::condition_variable produced; // items for the job that waits
    std::condition_variable consumed; // room, an offer, a drop or an abort for the reader
    ChunkOpener opener = OpenDiskFile; // set before the reader starts
    Run run = Run::Reading;
    bool closed = false, jobWaits = false; // closed: no more offers will come
    std::deque<std::pair<QString, QString>> offers; // path, otherwise
    size_t firstOffer = 0, taken = 0, dropped = 0; // of offers.front(); files taken; none before it is wanted
    std::deque<Item> items;           // in file order
    qint64 held = 0;                  // what the items and the buffer in work count
    std::vector<Item> spare;          // buffers of a page or a chunk, for the next reads
    int generation = 0;               // of the reader in work; an older one stops at its next look
    bool replacedAlive = false;       // a reader taken over from is still in a call
    size_t reading = 0;               // the file the reader is at
    quint64 steps = 0, wakeAt = 0;    // the reader's steps (to tell one that is stuck); the waiting job's
    ReaderWait readerWaits = ReaderWait::No;
    size_t OffersEnd() const { return firstOffer + offers.size(); }
    bool Wanted(int gen, size_t file) const { return gen == generation && file >= dropped && file < OffersEnd(); }
    void Release(Item &item) // what the item counted is free again
    {
        held -= ItemBytes + item.capacity;
        SUMCROW_CHECK(held >= 0);
        if ((item.capacity == ChunkBytes || item.capacity == PageBytes) && spare.size() < SpareBuffers)
            spare.push_back(std::move(item));
        item = Item();
        if (readerWaits == ReaderWait::ForRoom && held <= QueueBytes / 2)
            consumed.notify_all();
    }
    void Drop(size_t file) // the files before `file`
    {
        for (dropped = qMax(dropped, file); !items.empty() && items.front().file < dropped; items.pop_front())
            Release(items.front());
    }
    // Waits for the next file offered from `file` on (room 0) or for room for a buffer
    // of it; false when there is nothing more to do there: another reader took over, the file
    // was dropped, no more files will come, or the run is aborted (but for the one read
    // that tells whether a file measured empty is).
    bool Await(Lock &lock, int gen, size_t &file, qint64 room, bool firstOfEmpty = false)
    {
        for (;;) {
            if (gen != generation || run == Run::GaveUp)
                return false;
            if (room == 0) {
                if ((file = qMax(file, dropped)) < OffersEnd() || closed)
                    return file < OffersEnd();
            } else if (!Wanted(gen, file) || (run == Run::Aborted && !firstOfEmpty)) {
                return false;
            } else if (held == 0 || held + room <= QueueBytes) {
                held += room;
                return true;
            }
            readerWaits = room == 0 ? ReaderWait::ForOffers : ReaderWait::ForRoom;
            if (jobWaits)
                produced.notify_one(); // what has come is all there is for a while
            consumed.wait(lock);
            readerWaits = ReaderWait::No;
        }
    }
    bool Push(int gen, Item item) // false when the item's file is wanted no more
    {
        held += ItemBytes;
        if (!Wanted(gen, item.file)) {
            Release(item);
            return false;
        }
        SUMCROW_CHECK(items.empty() || items.back().file <= item.file);
        items.push_back(std::move(item));
        if (++steps >= wakeAt && jobWaits)
            produced.notify_one();
        return true;
    }
    // The reader: opens, reads and closes each file offered, from `file` on.
    // A small file takes one read of its own length; a read that comes short
    // of what it asked, at the length measured, is the end.
    void Produce(int gen, size_t file)
    {
        Lock lock(mutex);
        for (; Await(lock, gen, file, 0); ++file, ++steps) {
            const auto offer = offers.at(file - firstOffer);
            reading = file;
            lock.unlock();
            QString path = offer.first;
            std::unique_ptr<ChunkReader> reader = opener(path);
            qint64 size = reader ? reader->Open() : -1;
            if (size < 0 && !offer.second.isEmpty())
                size = (reader = opener(path = offer.second)) ? reader->Open() : -1;
            lock.lock();
            bool more = Push(gen, Item{Kind::Opened, file, size, size < 0 ? QString() : path}) && size >= 0;
            for (qint64 offset = 0, got = 0; more; offset += got) {
                const qint64 room = offset == 0 && size < ChunkBytes ? (size + PageBytes) / PageBytes * PageBytes : ChunkBytes;
                if (!Await(lock, gen, file, room, offset == 0 && size == 0))
                    break;
                Item chunk{Kind::Chunk, file, 0, QString(), room};
                const auto it = std::find_if(spare.rbegin(), spare.rend(), [room](const Item &b) { return b.capacity == room; });
                if (it != spare.rend()) {
                    chunk.bytes = std::move(it->bytes);
                    spare.erase((it + 1).base());
                }
                lock.unlock();
                if (!chunk.bytes)
                    chunk.bytes.reset(static_cast<unsigned char *>(std::aligned_alloc(PageBytes, size_t(room))));
                SUMCROW_CHECK(chunk.bytes != nullptr);
                got = chunk.length = reader->Read(chunk.bytes.get(), room, offset);
                const bool end = got <= 0 || (got < room && offset + got == size);
                chunk.kind = got <= 0 ? Kind::Ended : Kind::Chunk; // its buffer goes back with it
                lock.lock();
                const bool pushed = Push(gen, std::move(chunk));
                if (pushed && end && got > 0)
                    Push(gen, Item{Kind::Ended, file, 0, QString()});
                more = pushed && !end;
            }
            lock.unlock();
            reader.reset(); // closes the file, on this thread
            lock.lock();
        }
        if (gen != generation)
            replacedAlive = false;
        if (jobWaits)
            produced.notify_one(); // what has come is all that will
    }
    // Starts a reader from `file` on; the one in work, if any, stops at its
    // next look. Without a thread the files answer as not opened.
    void Start(size_t file)
    {
        try {
            std::thread([self = shared_from_this(), gen = generation + 1, file] { self->Produce(gen, file); }).detach();
        } catch (const std::system_error &) {
            run = generation == 0 ? Run::NoReader : run;
            return;
        }
        replacedAlive = generation++ > 0;
        reading = file;
        Drop(file);
        consumed.notify_all(); // the reader taken over from stops
    }
};

namespace {

using State = ReadQueue::State;
using Kind = State::Kind;
using Run = State::Run;
class QueuedSource final : public ByteSource {
public:
    QueuedSource(std::shared_ptr<State> state, size_t file) : s(std::move(state)), file(file) {}
    ~QueuedSource() override
    {
        const State::Lock lock(s->mutex);
        if (current.bytes)
            s->Release(current);
        s->Drop(file + 1);
    }
    void Abort() override
    {
        const State::Lock lock(s->mutex);
        s->run = s->run == Run::Reading ? Run::Aborted : s->run;
        s->consumed.notify_all();
    }
    Opening Opened() override
    {
        const State::Lock lock(s->mutex);
        if (opening == Opening::Opening && !TakeItem() && (s->run == Run::NoReader || file < s->dropped))
            opening = Opening::CannotOpen;
        return opening;
    }
    qint64 Size() const override { return size; }
    qint64 Position() const override { return position; }
    QString OpenedPath() const override { return opened; }
    qint64 Next(const unsigned char **data, qint64 maxBytes) override
    {
        SUMCROW_CHECK(opening == Opening::Open && maxBytes > 0);
        if (handed == current.length && end == NotReady) {
            const State::Lock lock(s->mutex);
            if (current.bytes)
                s->Release(current);
            handed = 0;
            if (!TakeItem())
                return file < s->dropped ? -1 : NotReady;
        }
        if (handed == current.length)
            return end;
        const qint64 n = qMin(maxBytes, current.length - handed);
        *data = current.bytes.get() + handed;
        handed += n;
        position += n;
        return n;
    }
    bool WaitReady(int milliseconds) override
    {
        State::Lock lock(s->mutex);
        if (Ready())
            return true;
        if (s->run == Run::GaveUp)
            return false; // the reader is held: no answer will come
        s->wakeAt = s->steps + (opening == Opening::Open ? 1 : WakeItems);
        s->jobWaits = true;
        if (s->readerWaits == State::ReaderWait::ForOffers)
            s->consumed.notify_all(); // it finds this file
        const quint64 steps = s->steps;
        const bool ready = s->produced.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return Ready(); });
        s->jobWaits = false;
        if (!ready && s->run == Run::Aborted)
            s->run = Run::GaveUp;
        if (ready || s->run != Run::Reading)
            return ready;
        // A reader held by a file before this one (by its close, say) is
        // taken over from; never while one taken over from is still held.
        quietMs = s->steps == steps ? quietMs + milliseconds : 0;
        if (quietMs >= StuckMs && s->reading < file && !s->replacedAlive && s->run == Run::Reading) {
            quietMs = 0;
            s->Start(file);
        }
        return false;
    }

private:
    bool Has() const { return !s->items.empty() && s->items.front().file == file; }
    bool Ready() const { return Has() || file < s->dropped || s->run == Run::NoReader; }
    // Takes the file's next item, when it has come: its opening while that
    // has not answered, then its chunks and its end.
    bool TakeItem()
    {
        if (!Has())
            return false;
        State::Item &item = s->items.front();
        SUMCROW_CHECK((item.kind == Kind::Opened) == (opening == Opening::Opening));
        if (item.kind == Kind::Opened) {
            opening = item.length >= 0 ? Opening::Open : Opening::CannotOpen;
            size = item.length;
            opened = item.path;
        }
        end = item.kind == Kind::Ended ? item.length : end;
        if (item.kind == Kind::Chunk)
            current = std::move(item);
        else
            s->Release(item);
        s->items.pop_front();
        return true;
    }

    const std::shared_ptr<State> s;
    const size_t file;
    Opening opening = Opening::Opening;
    qint64 size = 0, position = 0, handed = 0; // handed: of `current`, the chunk handed out
    qint64 end = NotReady; // 0 or -1 once the file's end was handed out
    State::Item current;
    QString opened;
    int quietMs = 0;
};

} // namespace

ReadQueue::ReadQueue(ChunkOpener given) : state(std::make_shared<State>()) { if (given) state->opener = std::move(given); }

ReadQueue::~ReadQueue()
{
    State &s = *state;
    const State::Lock lock(s.mutex);
    s.closed = true;
    for (; !s.items.empty() && s.items.back().file >= s.taken; s.items.pop_back())
        s.Release(s.items.back());
    s.offers.resize(qMax(s.firstOffer, s.taken) - s.firstOffer);
    s.consumed.notify_all();
}

void ReadQueue::Offer(const QString &path, const QString &otherwise)
{
    State &s = *state;
    const State::Lock lock(s.mutex);
    s.offers.emplace_back(path, otherwise);
    if (s.generation == 0 && s.run != Run::NoReader)
        s.Start(s.OffersEnd() - 1);
    else if (s.readerWaits == State::ReaderWait::ForOffers && (s.OffersEnd() >= s.reading + OfferBatch || s.jobWaits))
        s.consumed.notify_all();
}

std::unique_ptr<ByteSource> ReadQueue::Take(const QString &path, const QString &otherwise)
{
    State &s = *state;
    const State::Lock lock(s.mutex);
    const size_t file = s.taken;
    if (file >= s.OffersEnd() || s.offers.at(file - s.firstOffer) != std::make_pair(path, otherwise)) {
        s.Drop(s.taken = s.OffersEnd()); // the run went another way
        return nullptr;
    }
    s.taken = file + 1;
    s.Drop(file);
    for (; s.firstOffer < file && s.firstOffer < s.reading; ++s.firstOffer)
        s.offers.pop_front(); // passed by the reader and the jobs
    return std::make_unique<QueuedSource>(state, file);
}

// One file in a queue of its own.
std::unique_ptr<ByteSource> OpenFileSource(const QString &path, const QString &otherwise)
{
    ReadQueue queue;
    queue.Offer(path, otherwise);
    return queue.Take(path, otherwise);
}
