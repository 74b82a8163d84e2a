#include "DigestAhead.h"

#include "AnyDigest.h"
#include "Check.h"
#include "HexText.h"
#include "Md5Lanes.h"
#include "SpinningDisk.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

constexpr qint64 PageBytes = 4096, MaxChunkBytes = 1 << 20, MinChunkBytes = 64 << 10;
// Every thread holds a buffer per lane.
constexpr int Lanes = Md5Lanes::LaneCount;
constexpr int MaxThreads = int(DigestAhead::BudgetBytes / (Lanes * MinChunkBytes));
// Threads that wait for files are woken once this many are offered, or at
// once when all of them wait or the loop waits for one: a hand-off per file
// would cost more than a small file.
constexpr size_t OfferBatch = 16;
// How long deleting waits for the threads to end: one that does not within
// this time is held in a call, and ends on its own.
constexpr int StopWaitMs = 200;

using Buffer = std::unique_ptr<unsigned char, decltype(&std::free)>;

} // namespace

// Lock order: `mutex` is the one lock; no file is opened, read or closed and
// nothing is digested while it is held.
struct DigestAhead::State {
    struct File {
        QString path, otherwise;
        DigestKind kind = DigestKind::Md5;
        bool done = false;
        qint64 position = 0, size = -1;
        JobOutcome outcome;
    };
    using Lock = std::unique_lock<std::mutex>;

    std::mutex mutex;
    std::condition_variable work;  // for the threads: an offer, a release, the stop
    std::condition_variable ready; // for the loop: the oldest file's outcome; a thread's end
    ChunkOpener opener;
    qint64 chunkBytes = MaxChunkBytes;
    std::deque<File> files; // offered and not taken, in run order
    size_t first = 0;       // the number of files.front() in the run
    size_t next = 0;        // the first file no thread has taken
    bool stopped = false, held = false, loopWaits = false;
    bool spinning = false;  // the files lie on a spinning disk
    bool diskTaken = false; // a file not in memory is being read from it
    int alive = 0;          // threads not yet ended
    int idle = 0;           // threads waiting for files

    File *At(size_t file) { return file >= first && file - first < files.size() ? &files[file - first] : nullptr; }
    size_t End() const { return first + files.size(); }
};

namespace {

using State = DigestAhead::State;

// One thread's work: the files it takes, MD5 ones in lanes, the others one
// at a time in the buffer of a free lane.
class Worker {
public:
    explicit Worker(std::shared_ptr<State> state) : s(std::move(state)) {}

    void Run()
    {
        for (;;) {
            const int free = FreeLane();
            bool busy = false;
            for (int i = 0; i < Lanes && !busy; ++i)
                busy = lanes[i].reader != nullptr;
            Claim claim;
            bool claimed = false;
            {
                State::Lock lock(s->mutex);
                ++s->idle;
                s->work.wait(lock, [&] { return s->stopped || (!s->held && (busy || s->next < s->End())); });
                --s->idle;
                if (s->stopped)
                    break;
                if (free >= 0 && !holdsDisk && s->next < s->End()) {
                    const State::File &file = *s->At(s->next);
                    claim = {s->next++, file.path, file.otherwise, file.kind};
                    claimed = true;
                }
            }
            if (claimed)
                Begin(claim, free);
            else
                Round();
        }
        for (Lane &lane : lanes)
            Close(lane);
        State::Lock lock(s->mutex);
        --s->alive;
        s->ready.notify_all();
    }

private:
    struct Claim {
        size_t file = 0;
        QString path, otherwise;
        DigestKind kind = DigestKind::Md5;
    };
    struct Lane {
        size_t file = 0;
        std::unique_ptr<ChunkReader> reader; // set while the lane holds a file
        Buffer bytes{nullptr, &std::free};
        qint64 offset = 0, size = 0;
        bool ends = false;   // the bytes fed last were the file's last
        bool fromDisk = false; // holds the spinning disk
        QString opened;
    };

    int FreeLane() const
    {
        for (int i = 0; i < Lanes; ++i) {
            if (!lanes[i].reader)
                return i;
        }
        return -1;
    }

    // Opens the file (or the one to open instead) and starts it in the lane.
    void Begin(const Claim &claim, int index)
    {
        Lane &lane = lanes[index];
        qint64 size = -1;
        const auto open = [&](const QString &name) {
            lane.reader = s->opener(lane.opened = name);
            return lane.reader ? lane.reader->Open() : -1;
        };
        size = open(claim.path);
        if (size < 0 && !claim.otherwise.isEmpty())
            size = open(claim.otherwise);
        if (size < 0) {
            lane.reader.reset();
            Done(claim.file, {JobOutcome::End::OpenFailed, QString(), QString()});
            return;
        }
        if (!lane.bytes) {
            lane.bytes.reset(static_cast<unsigned char *>(std::aligned_alloc(PageBytes, size_t(s->chunkBytes))));
            SUMCROW_CHECK(lane.bytes != nullptr);
        }
        lane.file = claim.file;
        lane.offset = 0;
        lane.size = size;
        lane.ends = false;
        lane.fromDisk = false;
        // A file read in one request costs a spinning disk no seek between
        // files: only longer ones wait for the disk, unless already in memory.
        if (s->spinning && size > s->chunkBytes && !InMemory(lane.opened) && !TakeDisk(lane)) {
            Close(lane);
            return;
        }
        if (!Report(lane.file, 0, size)) {
            Close(lane);
            return;
        }
        if (claim.kind != DigestKind::Md5) {
            DigestAlone(lane, claim.kind);
            return;
        }
        md5.Start(index);
        Refill(index);
    }

    // The next chunk of a lane's file, and the end of the file: a read that
    // comes short of a chunk at the length measured, or that yields nothing.
    // Returns its length, 0 at the end, -1 on a read error or when the file
    // ended short of the length measured at its open (it was cut while read).
    qint64 Read(Lane &lane)
    {
        if (lane.ends)
            return 0;
        const qint64 got = lane.reader->Read(lane.bytes.get(), s->chunkBytes, lane.offset);
        if (got < 0 || (got == 0 && lane.offset < lane.size))
            return -1;
        lane.offset += got;
        lane.ends = got > 0 && got < s->chunkBytes && lane.offset == lane.size;
        return got;
    }

    // A hungry MD5 lane: fed its next chunk, or finished.
    void Refill(int index)
    {
        Lane &lane = lanes[index];
        const qint64 got = Read(lane);
        if (got > 0) {
            md5.Feed(index, lane.bytes.get(), size_t(got));
            Report(lane.file, lane.offset, lane.size);
            return;
        }
        unsigned char digest[Md5Lanes::DigestBytes];
        md5.Finish(index, digest);
        End(lane, got, got == 0 ? QString::fromLatin1(BytesToHex(digest, sizeof digest)) : QString());
    }

    // A file of another checksum, whole, in the lane's buffer.
    void DigestAlone(Lane &lane, DigestKind kind)
    {
        std::unique_ptr<AnyDigest> made;
        try {
            made = std::make_unique<AnyDigest>(kind);
        } catch (const std::exception &) {
            // The engine cannot be had here (the library lacks it): the
            // file's own job meets the same failure, on the loop's thread.
            Close(lane);
            Done(lane.file, {JobOutcome::End::Aborted, QString(), QString()});
            return;
        }
        AnyDigest &digest = *made;
        qint64 got;
        while ((got = Read(lane)) > 0) {
            digest.Feed(lane.bytes.get(), size_t(got));
            if (!Report(lane.file, lane.offset, lane.size)) {
                Close(lane);
                return;
            }
        }
        End(lane, got, got == 0 ? digest.Finish() : QString());
    }

    // Compresses the MD5 lanes until one is hungry, and feeds or finishes
    // every hungry one.
    void Round()
    {
        md5.Compress();
        for (int i = 0; i < Lanes; ++i) {
            if (lanes[i].reader && md5.Hungry(i))
                Refill(i);
        }
    }

    void End(Lane &lane, qint64 got, const QString &digest)
    {
        JobOutcome outcome{got == 0 ? JobOutcome::End::Digest : JobOutcome::End::ReadError, digest, lane.opened};
        Close(lane);
        Done(lane.file, std::move(outcome));
    }

    // Waits until no other file is read from the spinning disk; false once
    // stopped. A thread that holds the disk takes no other file meanwhile.
    bool TakeDisk(Lane &lane)
    {
        State::Lock lock(s->mutex);
        s->work.wait(lock, [this] { return s->stopped || !s->diskTaken; });
        if (s->stopped)
            return false;
        s->diskTaken = holdsDisk = lane.fromDisk = true;
        return true;
    }

    // Closes the lane's file, with no lock held, and lets the disk go.
    void Close(Lane &lane)
    {
        lane.reader.reset();
        if (!lane.fromDisk)
            return;
        lane.fromDisk = holdsDisk = false;
        State::Lock lock(s->mutex);
        s->diskTaken = false;
        s->work.notify_all();
    }

    // How far a file is; waits while the work is held. False once stopped.
    bool Report(size_t file, qint64 position, qint64 size)
    {
        State::Lock lock(s->mutex);
        if (State::File *f = s->At(file)) {
            f->position = position;
            f->size = size;
        }
        s->work.wait(lock, [this] { return s->stopped || !s->held; });
        return !s->stopped;
    }

    void Done(size_t file, JobOutcome outcome)
    {
        State::Lock lock(s->mutex);
        if (State::File *f = s->At(file)) {
            f->outcome = std::move(outcome);
            f->done = true;
            if (s->loopWaits && file == s->first)
                s->ready.notify_one();
        }
    }

    const std::shared_ptr<State> s;
    bool holdsDisk = false;
    Md5Lanes md5;
    Lane lanes[Lanes];
};

} // namespace

DigestAhead::DigestAhead(ChunkOpener opener, bool spinning, int threads) : state(std::make_shared<State>())
{
    state->opener = opener ? std::move(opener) : ChunkOpener(OpenDiskFile);
    state->spinning = spinning;
    if (threads <= 0)
        threads = int(std::max(1u, std::thread::hardware_concurrency()));
    threads = std::min(threads, MaxThreads);
    const qint64 share = BudgetBytes / (qint64(threads) * Lanes) / PageBytes * PageBytes;
    state->chunkBytes = std::clamp(share, MinChunkBytes, MaxChunkBytes);
    SUMCROW_CHECK(state->chunkBytes * threads * Lanes <= BudgetBytes);
    State::Lock lock(state->mutex);
    for (int i = 0; i < threads; ++i) {
        try {
            std::thread([s = state] { Worker(s).Run(); }).detach();
            ++state->alive;
        } catch (const std::system_error &) {
            break;
        }
    }
}

DigestAhead::~DigestAhead()
{
    State::Lock lock(state->mutex);
    state->stopped = true;
    state->files.clear();
    state->work.notify_all();
    state->ready.wait_for(lock, std::chrono::milliseconds(StopWaitMs), [this] { return state->alive == 0; });
}

bool DigestAhead::Working() const
{
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->alive > 0;
}

void DigestAhead::Offer(const QString &path, const QString &otherwise, DigestKind kind)
{
    std::lock_guard<std::mutex> lock(state->mutex);
    State::File file;
    file.path = path;
    file.otherwise = otherwise;
    file.kind = kind;
    state->files.push_back(std::move(file));
    if (state->idle > 0 && (state->idle == state->alive || state->End() - state->next >= OfferBatch))
        state->work.notify_one();
}

bool DigestAhead::WaitOldest(int milliseconds)
{
    State::Lock lock(state->mutex);
    SUMCROW_CHECK(!state->files.empty());
    if (state->files.front().done)
        return true;
    if (state->idle > 0 && state->next < state->End())
        state->work.notify_all();
    if (milliseconds <= 0)
        return false;
    state->loopWaits = true;
    const bool done = state->ready.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                            [this] { return state->files.front().done; });
    state->loopWaits = false;
    return done;
}

void DigestAhead::OldestProgress(qint64 &position, qint64 &size) const
{
    std::lock_guard<std::mutex> lock(state->mutex);
    SUMCROW_CHECK(!state->files.empty());
    position = state->files.front().position;
    size = state->files.front().size;
}

JobOutcome DigestAhead::TakeOldest(const QString &path, DigestKind kind)
{
    std::lock_guard<std::mutex> lock(state->mutex);
    SUMCROW_CHECK(!state->files.empty());
    State::File &file = state->files.front();
    SUMCROW_CHECK(file.done && file.path == path && file.kind == kind);
    JobOutcome outcome = std::move(file.outcome);
    state->files.pop_front();
    ++state->first;
    state->next = std::max(state->next, state->first);
    return outcome;
}

void DigestAhead::Hold(bool held)
{
    std::lock_guard<std::mutex> lock(state->mutex);
    state->held = held;
    state->work.notify_all();
}
