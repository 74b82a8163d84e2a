#include "FilePool.h"

#include "AnyDigest.h"
#include "Blake3Tree.h"
#include "Check.h"
#include "HexText.h"
#include "Md5Lanes.h"
#include "SpinningDisk.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

namespace {

constexpr qint64 PageBytes = 4096, MaxChunkBytes = 1 << 20, MinChunkBytes = 64 << 10;
// Every thread holds a buffer per lane: with sixteen lanes, the budget holds
// half the threads of eight, or chunks of half the length.
constexpr int MaxThreads(int lanes) { return int(FilePool::BudgetBytes / (lanes * MinChunkBytes)); }
// Threads that wait for files are woken once this many are submitted, or at
// once when all of them wait or the loop waits for one: a hand-off per file
// would cost more than a small file.
constexpr size_t SubmitBatch = 16;

using Buffer = std::unique_ptr<unsigned char, decltype(&std::free)>;
using Clock = std::chrono::steady_clock;

bool OutOfHandles(int error) { return error == EMFILE || error == ENFILE; }

} // namespace

// Lock order: `mutex` is the one lock; no file is opened, read or closed and
// nothing is digested while it is held.
struct FilePool::State {
    struct File {
        FileWork work;
        bool done = false;
        qint64 position = 0, size = -1;
        FileResult result;
    };
    using Lock = std::unique_lock<std::mutex>;

    // A BLAKE3 file cut into pieces that any worker takes: the one that
    // opened it (its owner) and idle ones. Every piece is read with its own
    // reads at its offsets; the owner joins the values once all are done.
    struct Split {
        size_t file = 0;
        ChunkReader *reader = nullptr; // the owner's, open until every piece taken is done
        std::vector<Blake3Piece> pieces;
        std::vector<Blake3PieceValue> values;
        size_t next = 0;      // the first piece no worker has taken
        int working = 0;      // pieces taken and not done
        qint64 fed = 0;       // bytes of all pieces digested
        bool failed = false;  // a read failed, or the file ended short of a piece
        bool stopped = false; // a piece stopped: an abort, or the pool deleted
    };

    std::mutex mutex;
    std::condition_variable work;  // for the threads: a file, a release, the stop
    std::condition_variable ready; // for the loop: the oldest file opened or done
    ChunkOpener opener;
    qint64 chunkBytes = MaxChunkBytes;
    std::deque<File> files; // submitted and not taken, in run order
    size_t first = 0;       // the number of files.front() in the run
    size_t next = 0;        // the first file no thread has taken
    bool stopped = false, held = false, loopWaits = false;
    bool aborted = false;
    Clock::time_point deadline;
    int deadlineMs = 500;
    bool spinning = false;  // the files lie on a spinning disk
    bool diskTaken = false; // a file not in memory is being read from it
    int alive = 0;          // threads not yet ended
    int idle = 0;           // threads waiting for files
    int holding = 0;        // threads held with a file before its next chunk
    std::deque<std::shared_ptr<Split>> splits; // with pieces no worker has taken
    qint64 splitFrom = 0, smallestPiece = 0;

    File *At(size_t file) { return file >= first && file - first < files.size() ? &files[file - first] : nullptr; }
    size_t End() const { return first + files.size(); }
    bool Past() const { return aborted && Clock::now() >= deadline; }
};

namespace {

using State = FilePool::State;
using End = FileResult::End;

// One thread's work: the files it takes, MD5 ones in its Lanes lanes while
// more files wait, the others alone in the buffer of a free lane.
template <int Lanes>
class Worker {
public:
    // On the path named (tests force each one), or the fastest when none is.
    Worker(std::shared_ptr<State> state, const std::string &path)
        : s(std::move(state)), md5(path.empty() ? Md5LanesOf<Lanes>() : Md5LanesOf<Lanes>(PathNamed(path)))
    {
    }

    void Run()
    {
        for (;;) {
            const int free = FreeLane();
            bool anyBusy = false;
            for (const Lane &lane : lanes)
                anyBusy = anyBusy || lane.reader != nullptr;
            std::optional<Claim> claim;
            std::shared_ptr<State::Split> piece;
            size_t pieceIndex = 0;
            bool more = false;
            {
                State::Lock lock(s->mutex);
                ++s->idle;
                s->work.wait(lock, [&] {
                    return s->stopped || (!s->held && (anyBusy || retry || s->next < s->End() || !s->splits.empty()));
                });
                --s->idle;
                if (s->stopped)
                    break;
                if (!anyBusy && !retry && !s->splits.empty()) {
                    // A piece of a split file before a file of its own: the
                    // oldest file's line waits for it.
                    piece = s->splits.front();
                    pieceIndex = TakePiece(*piece);
                } else if (retry && !anyBusy) {
                    claim = std::move(retry);
                    retry.reset();
                    claim->retried = true;
                } else if (!retry && free >= 0 && !holdsDisk && s->next < s->End()) {
                    const State::File &file = *s->At(s->next);
                    claim = Claim{s->next++, file.work, false};
                    more = s->next < s->End();
                }
            }
            if (piece)
                HashPiece(*piece, pieceIndex, BufferOf(lanes[0]));
            else if (claim)
                Begin(*claim, free, more || anyBusy);
            else
                Round();
        }
        for (Lane &lane : lanes)
            Close(lane);
        State::Lock lock(s->mutex);
        --s->alive;
    }

private:
    static Md5LanesPathOf<Lanes> PathNamed(const std::string &name)
    {
        Md5LanesPathOf<Lanes> paths[Md5LanesMostPaths];
        const int count = Md5LanesUsablePaths(paths);
        for (int i = 0; i < count; ++i) {
            if (name == paths[i].Name)
                return paths[i];
        }
        SUMCROW_CHECK(!"no such MD5 lanes path on this processor");
        return paths[0];
    }

    struct Claim {
        size_t file = 0;
        FileWork work;
        bool retried = false; // opened again after running out of file handles
    };
    struct Lane {
        size_t file = 0;
        std::unique_ptr<ChunkReader> reader; // set while the lane holds a file
        Buffer bytes{nullptr, &std::free};
        qint64 offset = 0, size = 0;
        bool real = true;      // the length measured is the file's own
        bool ends = false;     // the bytes fed last were the file's last
        bool fromDisk = false; // holds the spinning disk
        QString opened;
    };

    // How a file is read. A file read in one request costs a spinning disk
    // no seek between files: only longer ones, not already in memory, are
    // read from it one at a time.
    // WithoutSeeks: a disk that does not seek, or a file read in one request.
    enum class ReadingMode { InMemory, FromSeekingDisk, WithoutSeeks };
    ReadingMode ModeOf(const Lane &lane) const
    {
        if (!s->spinning || lane.size <= s->chunkBytes)
            return ReadingMode::WithoutSeeks;
        return InMemory(lane.opened) ? ReadingMode::InMemory : ReadingMode::FromSeekingDisk;
    }

    int FreeLane() const
    {
        for (int i = 0; i < Lanes; ++i) {
            if (!lanes[i].reader)
                return i;
        }
        return -1;
    }

    // Opens the file (or the one to open instead) and digests it, or starts
    // it in an MD5 lane when `lanesPay` (other files are at hand).
    void Begin(Claim &claim, int index, bool lanesPay)
    {
        Lane &lane = lanes[index];
        bool aborted;
        {
            State::Lock lock(s->mutex);
            aborted = s->aborted;
            if (s->Past()) {
                lock.unlock();
                Done(claim.file, Unopened(End::Aborted));
                return;
            }
        }
        qint64 size = -1;
        int error = 0;
        const auto open = [&](const QString &name) {
            lane.reader = s->opener(lane.opened = name);
            const qint64 got = lane.reader ? lane.reader->Open() : -1;
            if (got < 0 && lane.reader)
                error = lane.reader->OpenError();
            return got;
        };
        size = open(claim.work.path);
        if (size < 0 && !claim.work.otherwise.isEmpty() && !OutOfHandles(error))
            size = open(claim.work.otherwise);
        if (size < 0) {
            lane.reader.reset();
            // Out of file handles: tried again once this thread has closed
            // the files it holds; a second time, the line says why.
            if (OutOfHandles(error) && !claim.retried) {
                retry = std::move(claim);
                return;
            }
            FileResult result = Unopened(End::OpenFailed);
            result.openError = error;
            Done(claim.file, std::move(result));
            return;
        }
        BufferOf(lane);
        lane.file = claim.file;
        lane.offset = 0;
        lane.size = size;
        lane.real = lane.reader->LengthIsReal();
        lane.ends = false;
        lane.fromDisk = false;
        if (aborted) {
            TellAfterAbort(lane, claim.work.kinds);
            return;
        }
        if (ModeOf(lane) == ReadingMode::FromSeekingDisk && !TakeDisk(lane)) {
            Close(lane);
            return;
        }
        // An abort that came since the look above: the file is told as after
        // an abort, so that an empty one still gets its digests.
        if (!Report(lane.file, 0, size)) {
            TellAfterAbort(lane, claim.work.kinds);
            return;
        }
        const bool lone = claim.work.kinds.size() == 1;
        if (lone && claim.work.kinds.first() == DigestKind::Blake3 && !s->spinning && lane.real
            && lane.size >= s->splitFrom) {
            int workers;
            {
                State::Lock lock(s->mutex);
                workers = s->alive;
            }
            if (workers > 1) {
                DigestSplit(lane, workers);
                return;
            }
        }
        if (lone && claim.work.kinds.first() == DigestKind::Md5 && lanesPay) {
            md5.Start(index);
            Refill(index);
            return;
        }
        DigestAlone(lane, claim.work.kinds);
    }

    unsigned char *BufferOf(Lane &lane)
    {
        if (!lane.bytes) {
            lane.bytes.reset(static_cast<unsigned char *>(std::aligned_alloc(PageBytes, size_t(s->chunkBytes))));
            SUMCROW_CHECK(lane.bytes != nullptr);
        }
        return lane.bytes.get();
    }

    // The next piece of the split, with the lock held: counted as in work,
    // and the split no longer offered once none is left.
    size_t TakePiece(State::Split &split)
    {
        const size_t index = split.next++;
        ++split.working;
        if (split.next == split.pieces.size())
            Withdraw(split);
        return index;
    }

    // No more pieces of the split are offered; with the lock held.
    void Withdraw(State::Split &split)
    {
        const auto at = std::find_if(s->splits.begin(), s->splits.end(),
                                     [&](const std::shared_ptr<State::Split> &p) { return p.get() == &split; });
        if (at != s->splits.end())
            s->splits.erase(at);
    }

    // A BLAKE3 file cut into pieces: offered to the other workers, hashed
    // here too until none is left, then joined once every piece taken is
    // done. Its line is as for a file read whole.
    void DigestSplit(Lane &lane, int workers)
    {
        auto split = std::make_shared<State::Split>();
        split->file = lane.file;
        split->reader = lane.reader.get();
        split->pieces = Blake3SplitPieces(uint64_t(lane.size), workers, uint64_t(s->smallestPiece));
        split->values.resize(split->pieces.size());
        State::Lock lock(s->mutex);
        s->splits.push_back(split);
        s->work.notify_all();
        while (split->next < split->pieces.size() && !split->failed && !split->stopped) {
            const size_t index = TakePiece(*split);
            lock.unlock();
            HashPiece(*split, index, lane.bytes.get());
            lock.lock();
        }
        Withdraw(*split);
        // The reader stays open until no other worker reads it.
        s->work.wait(lock, [&] { return split->working == 0; });
        lane.offset = split->fed;
        const bool stopped = split->stopped, failed = split->failed;
        lock.unlock();
        if (stopped) {
            Stop(lane);
            return;
        }
        if (failed) {
            EndWith(lane, End::ReadError, {});
            return;
        }
        if (lane.reader->ChangedSinceOpen()) {
            EndWith(lane, End::Changed, {});
            return;
        }
        unsigned char digest[Blake3DigestBytes];
        Blake3JoinPieces(split->pieces.data(), split->values.data(), split->pieces.size(), digest);
        EndWith(lane, End::Digest, {QString::fromLatin1(BytesToHex(digest, sizeof digest))});
    }

    // One piece of a split file, read in chunks into `buffer`; its value, or
    // the failure or stop that ends the split.
    void HashPiece(State::Split &split, size_t index, unsigned char *buffer)
    {
        const Blake3Piece piece = split.pieces[index];
        Blake3PieceHasher hasher(piece);
        uint64_t done = 0;
        bool failed = false, stopped = false;
        while (done < piece.Length) {
            const qint64 want = qint64(std::min<uint64_t>(uint64_t(s->chunkBytes), piece.Length - done));
            const qint64 got = split.reader->Read(buffer, want, qint64(piece.Offset + done));
            if (got <= 0 || got > want) {
                failed = true; // a read error, or the file ended short of its length
                break;
            }
            hasher.Feed(buffer, size_t(got));
            done += uint64_t(got);
            if (!ReportPiece(split, got)) {
                stopped = true;
                break;
            }
        }
        Blake3PieceValue value;
        if (!failed && !stopped)
            value = hasher.Finish();
        State::Lock lock(s->mutex);
        if (!failed && !stopped)
            split.values[index] = value;
        split.failed = split.failed || failed;
        split.stopped = split.stopped || stopped;
        if (failed || stopped)
            Withdraw(split);
        --split.working;
        s->work.notify_all();
    }

    // After an abort a file is opened only to tell its line: one measured
    // empty is read once and, empty indeed, gets its digests; any other gets
    // the abort's line.
    void TellAfterAbort(Lane &lane, const QVector<DigestKind> &kinds)
    {
        if (lane.size != 0 || !lane.real) {
            Stop(lane);
            return;
        }
        const qint64 got = Read(lane);
        if (got != 0) {
            Stop(lane);
            return;
        }
        Engines engines = MakeEngines(kinds);
        if (engines.empty()) {
            EndWith(lane, End::ReadError, {});
            return;
        }
        QVector<QString> digests;
        for (auto &engine : engines)
            digests.append(engine->Finish());
        EndWith(lane, End::Digest, digests);
    }

    // The next chunk of a lane's file, and the end of the file: a read that
    // comes short of a chunk at the length measured, or that yields nothing.
    // Returns its length, 0 at the end, -1 on a read error or when the file
    // ended short of the length measured at its open (it was cut while
    // read). A file whose length is a guess is read to its end.
    qint64 Read(Lane &lane)
    {
        if (lane.ends)
            return 0;
        const qint64 got = lane.reader->Read(lane.bytes.get(), s->chunkBytes, lane.offset);
        if (got < 0 || (got == 0 && lane.real && lane.offset < lane.size))
            return -1;
        lane.offset += got;
        lane.ends = lane.real && got > 0 && got < s->chunkBytes && lane.offset == lane.size;
        return got;
    }

    // The end of a file read whole: a read error, a change of its status
    // while read, or its digests.
    End EndOf(Lane &lane, qint64 got)
    {
        if (got != 0)
            return End::ReadError;
        return lane.reader->ChangedSinceOpen() ? End::Changed : End::Digest;
    }

    // A hungry MD5 lane: fed its next chunk, or finished.
    void Refill(int index)
    {
        Lane &lane = lanes[index];
        const qint64 got = Read(lane);
        if (got > 0) {
            md5.Feed(index, lane.bytes.get(), size_t(got));
            if (!Report(lane.file, lane.offset, lane.size)) {
                unsigned char dropped[Md5LanesOf<Lanes>::DigestBytes];
                md5.Finish(index, dropped);
                Stop(lane);
            }
            return;
        }
        unsigned char digest[Md5LanesOf<Lanes>::DigestBytes];
        md5.Finish(index, digest);
        const End end = EndOf(lane, got);
        EndWith(lane, end, {end == End::Digest ? QString::fromLatin1(BytesToHex(digest, sizeof digest)) : QString()});
    }

    using Engines = std::vector<std::unique_ptr<AnyDigest>>;

    // One engine per kind; none when one cannot be had (the library lacks it).
    static Engines MakeEngines(const QVector<DigestKind> &kinds)
    {
        Engines engines;
        try {
            for (const DigestKind kind : kinds)
                engines.push_back(std::make_unique<AnyDigest>(kind));
        } catch (const std::exception &) {
            engines.clear();
        }
        return engines;
    }

    // A file whole, in the lane's buffer, each chunk fed to every engine.
    void DigestAlone(Lane &lane, const QVector<DigestKind> &kinds)
    {
        Engines engines = MakeEngines(kinds);
        if (engines.empty()) {
            EndWith(lane, End::ReadError, {});
            return;
        }
        qint64 got;
        while ((got = Read(lane)) > 0) {
            for (auto &engine : engines)
                engine->Feed(lane.bytes.get(), size_t(got));
            if (!Report(lane.file, lane.offset, lane.size)) {
                Stop(lane);
                return;
            }
        }
        const End end = EndOf(lane, got);
        QVector<QString> digests;
        if (end == End::Digest) {
            for (auto &engine : engines)
                digests.append(engine->Finish());
        }
        EndWith(lane, end, digests);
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

    static FileResult Unopened(End end)
    {
        FileResult result;
        result.end = end;
        return result;
    }

    // The file's result, published before its close: a close that hangs
    // costs no line.
    void EndWith(Lane &lane, End end, QVector<QString> digests)
    {
        FileResult result;
        result.end = end;
        result.opened = true;
        result.digests = std::move(digests);
        result.openedPath = lane.opened;
        result.position = lane.offset;
        result.size = lane.real ? lane.size : lane.offset;
        Done(lane.file, std::move(result));
        Close(lane);
    }

    // The file stops where it is: the run was aborted (or the pool deleted).
    void Stop(Lane &lane) { EndWith(lane, End::Aborted, {}); }

    // Waits until no other file is read from the spinning disk; false once
    // stopped. A thread that holds the disk takes no other file meanwhile.
    bool TakeDisk(Lane &lane)
    {
        State::Lock lock(s->mutex);
        s->work.wait(lock, [this] { return s->stopped || s->aborted || !s->diskTaken; });
        if (s->stopped || s->aborted)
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

    // How far a file is; waits while the work is held. False once aborted
    // or stopped.
    bool Report(size_t file, qint64 position, qint64 size)
    {
        State::Lock lock(s->mutex);
        if (State::File *f = s->At(file)) {
            const bool opens = f->size < 0;
            f->position = position;
            f->size = size;
            if (opens && s->loopWaits && file == s->first)
                s->ready.notify_one();
        }
        return HoldHere(lock);
    }

    // The bytes of a piece digested: the split file's progress is the sum
    // of its pieces'. Waits while the work is held; false once aborted or
    // stopped.
    bool ReportPiece(State::Split &split, qint64 bytes)
    {
        State::Lock lock(s->mutex);
        split.fed += bytes;
        if (State::File *f = s->At(split.file))
            f->position = split.fed;
        return HoldHere(lock);
    }

    // Waits while the work is held; false once aborted or stopped.
    bool HoldHere(State::Lock &lock)
    {
        if (s->held && !s->stopped && !s->aborted) {
            ++s->holding;
            s->work.wait(lock, [this] { return s->stopped || s->aborted || !s->held; });
            --s->holding;
        }
        return !s->stopped && !s->aborted;
    }

    void Done(size_t file, FileResult result)
    {
        State::Lock lock(s->mutex);
        if (State::File *f = s->At(file)) {
            f->result = std::move(result);
            f->done = true;
            if (s->loopWaits && file == s->first)
                s->ready.notify_one();
        }
    }

    const std::shared_ptr<State> s;
    bool holdsDisk = false;
    std::optional<Claim> retry; // a file to open again once this thread holds none
    Md5LanesOf<Lanes> md5;
    Lane lanes[Lanes];
};

} // namespace

FilePool::FilePool(PoolOptions options) : state(std::make_shared<State>())
{
    state->opener = options.opener ? std::move(options.opener) : ChunkOpener(OpenDiskFile);
    state->spinning = options.spinning;
    state->deadlineMs = options.abortDeadlineMs;
    state->splitFrom = options.blake3SplitFrom;
    state->smallestPiece = options.blake3SmallestPiece;
    const int lanes = options.md5Lanes > 0 ? options.md5Lanes : Md5LanesBestCount();
    SUMCROW_CHECK(lanes == 8 || lanes == 16);
    int threads = options.threads;
    if (threads <= 0)
        threads = int(std::max(1u, std::thread::hardware_concurrency()));
    threads = std::min(threads, MaxThreads(lanes));
    const qint64 share = BudgetBytes / (qint64(threads) * lanes) / PageBytes * PageBytes;
    state->chunkBytes = std::clamp(share, MinChunkBytes, MaxChunkBytes);
    SUMCROW_CHECK(state->chunkBytes * threads * lanes <= BudgetBytes);
    State::Lock lock(state->mutex);
    for (int i = 0; i < threads; ++i) {
        // A thread that cannot be started leaves the run to those that did.
        if (options.startFails && options.startFails(i))
            continue;
        try {
            if (lanes == 16)
                std::thread([s = state, path = options.md5Path] { Worker<16>(s, path).Run(); }).detach();
            else
                std::thread([s = state, path = options.md5Path] { Worker<8>(s, path).Run(); }).detach();
            ++state->alive;
        } catch (const std::system_error &) {
        }
    }
}

FilePool::~FilePool()
{
    std::lock_guard<std::mutex> lock(state->mutex);
    state->stopped = true;
    state->files.clear();
    state->work.notify_all();
}

int FilePool::Workers() const
{
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->alive;
}

void FilePool::Submit(FileWork work)
{
    std::lock_guard<std::mutex> lock(state->mutex);
    State::File file;
    file.work = std::move(work);
    state->files.push_back(std::move(file));
    if (state->idle > 0 && (state->idle == state->alive || state->End() - state->next >= SubmitBatch))
        state->work.notify_one();
}

bool FilePool::WaitOldest(int milliseconds)
{
    State::Lock lock(state->mutex);
    SUMCROW_CHECK(!state->files.empty());
    if (state->files.front().done || state->alive == 0)
        return true;
    if (state->idle > 0 && state->next < state->End())
        state->work.notify_all();
    if (milliseconds <= 0)
        return false;
    state->loopWaits = true;
    const bool opened = state->files.front().size >= 0;
    const bool done = state->ready.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] {
        return state->files.front().done || (!opened && state->files.front().size >= 0);
    });
    state->loopWaits = false;
    return done && state->files.front().done;
}

void FilePool::OldestProgress(qint64 &position, qint64 &size) const
{
    std::lock_guard<std::mutex> lock(state->mutex);
    SUMCROW_CHECK(!state->files.empty());
    position = state->files.front().position;
    size = state->files.front().size;
}

FileResult FilePool::TakeOldest()
{
    std::lock_guard<std::mutex> lock(state->mutex);
    SUMCROW_CHECK(!state->files.empty());
    State::File &file = state->files.front();
    FileResult result;
    if (file.done)
        result = std::move(file.result);
    else
        result.end = state->alive == 0 ? End::NoWorker : End::Aborted;
    state->files.pop_front();
    ++state->first;
    state->next = std::max(state->next, state->first);
    return result;
}

void FilePool::Hold(bool held)
{
    std::lock_guard<std::mutex> lock(state->mutex);
    state->held = held;
    state->work.notify_all();
}

void FilePool::Abort()
{
    std::lock_guard<std::mutex> lock(state->mutex);
    if (state->aborted)
        return;
    state->aborted = true;
    state->deadline = Clock::now() + std::chrono::milliseconds(state->deadlineMs);
    state->work.notify_all();
}

bool FilePool::PastDeadline() const
{
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->Past();
}

int FilePool::HoldingWorkers() const
{
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->holding;
}
