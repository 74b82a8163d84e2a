#include "RunController.h"

#include "ChecksumKinds.h"
#include "EntryVerdict.h"
#include "FilePool.h"
#include "ListKindRule.h"
#include "NameLimits.h"
#include "RunSource.h"
#include "SpinningDisk.h"

#include <QFileInfo>

#include <ctime>
#include <deque>
#include <optional>
#include <system_error>

namespace {

// How long the loop waits for its source's next item or the oldest file's
// result before it looks at the requests and the progress again.
constexpr int WaitSliceMs = 20;
// Items taken from the source ahead of the oldest without its line.
constexpr size_t Depth = 1024;

} // namespace

// The run's own thread: takes the items from the source, hands each file to
// the pool, and gives every item its line in run order.
struct RunController::Loop {
    // One item taken from the source and not yet given its line.
    struct Pending {
        RunItem item;
        bool file = false;        // read by the pool; else its line needs no file
        QVector<DigestKind> kinds; // the kinds it is digested under
        bool inWorkAtAbort = false; // the file shown when the run was aborted
    };
    // What a verification gathers while its entries run, to judge at its end.
    // Each entry is judged by what was computed, never by reading its line
    // back: a folder or name holding ')' or a line break would misread.
    struct Verification {
        QVector<JudgedEntry> judged;
        // Which checksum judges each entry: the run asks it for the kinds of
        // an entry's file ahead, and for its judgement in list order; it
        // never tries an entry again on its own.
        std::optional<ListKindRule> rule;
    };

    RunController &run;
    const RunInput input;
    const DigestKind kind;
    const bool showPath;
    std::shared_ptr<FilePool> pool;
    Verification verification;
    // The abort has been seen: the file in work then was marked, and only it
    // keeps the progress it showed.
    bool abortSeen = false;

    void Run()
    {
        // A check file known by its extension sets its mode before it is
        // read; one of any name once its entries are known (Finish).
        if (input.kind == RunInput::Kind::CheckFile && input.checkKind)
            SetMode(*input.checkKind);
        if (input.kind == RunInput::Kind::CheckFile)
            verification.rule.emplace(KindOfListName(input.paths.value(0)));
        const std::unique_ptr<RunSource> source = MakeRunSource(input, kind);
        PoolOptions options;
        options.opener = run.hooks.ReadFile;
        options.spinning = AnyOnSpinningDisk(input.paths, run.hooks.SysRoot);
        options.threads = run.hooks.Workers;
        options.startFails = run.hooks.WorkerStartFails;
        options.abortDeadlineMs = run.hooks.AbortDeadlineMs;
        options.md5Lanes = run.hooks.Md5Lanes;
        pool = std::make_shared<FilePool>(std::move(options));
        {
            std::lock_guard<std::mutex> lock(run.mutex);
            run.pool = pool;
            if (run.request == Request::Pause)
                pool->Hold(true);
            if (run.request >= Request::Abort)
                pool->Abort();
        }

        std::deque<Pending> pending;
        bool ended = false, captioned = false;
        for (;;) {
            const Request request = run.Requested();
            const bool aborted = request >= Request::Abort, closed = request == Request::Close;
            // Only the file in work when the abort came keeps the progress it
            // showed; every later one gets its line as if it had not begun,
            // however far a worker had read it meanwhile.
            if (aborted && !abortSeen) {
                abortSeen = true;
                if (!pending.empty())
                    pending.front().inWorkAtAbort = true;
            }
            // The item in work (captioned) gets its line whatever comes; the
            // source says whether the run takes another after it.
            if (!captioned && !source->TakesMore(aborted, closed))
                break;
            qint64 foundBytes = 0;
            int found = 0;
            while (!ended && pending.size() < Depth) {
                Pending next;
                const RunSource::Step step = source->Next(next.item, pending.empty() ? WaitSliceMs : 0);
                ended = step == RunSource::Step::End;
                if (step != RunSource::Step::Item)
                    break;
                Submit(next);
                // Measured once the pool has it, so that no file waits on
                // the measuring of those after it.
                if (next.file)
                    foundBytes += SizeOf(next.item);
                ++found;
                pending.push_back(std::move(next));
            }
            if (found > 0 || ended) {
                std::lock_guard<std::mutex> lock(run.mutex);
                run.totals.bytesTotal += foundBytes;
                run.totals.filesTotal += found;
                run.totals.totalIsFloor = !ended;
            }
            if (pending.empty()) {
                if (ended || aborted)
                    break;
                continue;
            }
            Pending &front = pending.front();
            const bool unrecognized = front.item.isEntry && front.item.entry.Unrecognized;
            if (!captioned && !unrecognized) {
                std::lock_guard<std::mutex> lock(run.mutex);
                run.report.caption = front.item.path;
                captioned = true;
            }
            if (front.file && !pool->WaitOldest(aborted && pool->PastDeadline() ? 0 : WaitSliceMs)) {
                if (!aborted || front.inWorkAtAbort)
                    ShowOldest();
                if (!pool->PastDeadline())
                    continue;
            }
            if (front.file)
                GiveLine(front, pool->TakeOldest());
            else
                GiveLineWithoutFile(front);
            pending.pop_front();
            captioned = false;
        }
        if (input.kind == RunInput::Kind::CheckFile && run.Requested() != Request::Close)
            Finish(*source, ended);
        std::lock_guard<std::mutex> lock(run.mutex);
        run.pool.reset();
        run.shownOpen = false;
        run.report.ended = true;
    }

    // Files are read by the pool; a line in no form and a name that can name
    // no file get their lines without one.
    void Submit(Pending &next)
    {
        const RunItem &item = next.item;
        next.file = !(item.isEntry && item.entry.Unrecognized) && !CanNameNoFile(item.path);
        if (!next.file)
            return;
        next.kinds = item.isEntry ? verification.rule->Candidates(item.entry) : QVector<DigestKind>{item.kind};
        if (next.kinds.isEmpty())
            next.kinds = {item.kind};
        pool->Submit({item.path, item.instead, next.kinds});
    }

    // A file's size for the run's total: zero for one that is missing or is
    // no regular file.
    static qint64 SizeOf(const RunItem &item)
    {
        QFileInfo info(item.path);
        if (!info.isFile() && !item.instead.isEmpty())
            info = QFileInfo(item.instead);
        return info.isFile() ? info.size() : 0;
    }

    // The oldest file's progress, its seconds counted from the first time it
    // is seen open.
    void ShowOldest()
    {
        qint64 position = 0, size = -1;
        pool->OldestProgress(position, size);
        if (size < 0)
            return;
        std::lock_guard<std::mutex> lock(run.mutex);
        if (!run.shownOpen) {
            run.shownOpen = true;
            run.shownStart = run.Clock();
            run.shownPausedBase = run.PausedSeconds();
        }
        run.shown.position = position;
        run.shown.size = size;
    }

    void Append(const QString &line)
    {
        // Under run.mutex.
        if (run.report.lines.isEmpty())
            run.report.firstLine = run.linesGiven;
        run.report.lines.append(line);
        ++run.linesGiven;
    }

    void SetMode(DigestKind mode)
    {
        std::lock_guard<std::mutex> lock(run.mutex);
        run.report.mode = mode;
    }

    void GiveLineWithoutFile(const Pending &front)
    {
        const RunItem &item = front.item;
        std::lock_guard<std::mutex> lock(run.mutex);
        const int line = run.linesGiven;
        if (item.isEntry && item.entry.Unrecognized) {
            // A line in no form is no file checked: it says so, and the run
            // is no pass.
            Append(UnrecognizedLine(item.entry.Line, item.entry.Digest));
            verification.judged.append({line, Verdict::Unreadable, QString()});
            ++run.totals.filesDone;
            return;
        }
        // A name that can name no file is not opened: its failure line holds
        // the name as the line shows it, shortened.
        Append(OpenFailureLine(ShortenedLineName(item.path, showPath)));
        ++run.totals.filesDone;
        DigestKind kind = item.kind;
        if (item.isEntry) {
            QVector<DigestKind> kinds = verification.rule->Candidates(item.entry);
            if (kinds.isEmpty())
                kinds = {item.kind};
            kind = verification.rule->Judge(item.entry, kinds, QVector<QString>(kinds.size())).kind;
            verification.judged.append({line, Verdict::Unreadable, item.entry.Digest});
        }
        run.entries.append({item.path, kind, JobOutcome()});
    }

    // The line of a file, for the kind its result chose, and what it shows of
    // the status panels.
    void GiveLine(const Pending &front, const FileResult &result)
    {
        const RunItem &item = front.item;
        const QString name = ResultName(showPath, item.path);
        // A check file's entry is judged by the list's rule, which names the
        // kind its line shows.
        DigestKind chosen = front.kinds.first();
        std::optional<Verdict> verdict;
        if (item.isEntry) {
            const bool read = result.end == FileResult::End::Digest && !run.AbortRequested();
            // A list that records sizes (hashdeep's) fails a file whose size
            // as read differs, whatever its digest.
            const ListKindRule::Judgement judgement = verification.rule->Judge(
                item.entry, front.kinds, read ? result.digests : QVector<QString>(front.kinds.size()),
                read ? std::optional<qint64>(result.position) : std::nullopt);
            chosen = judgement.kind;
            verdict = judgement.verdict;
        }
        // Once the run is aborted, a file that has bytes gets the abort's
        // line, however far its work came: the one an empty file's result
        // line, one that could not be opened its failure line.
        FileResult::End end = result.end;
        qint64 position = result.position;
        if (run.AbortRequested() && result.opened && result.size != 0 && end != FileResult::End::Aborted) {
            end = FileResult::End::Aborted;
            position = 0;
        }
        // The abort came while this file was awaited: it is the file in work.
        bool inWork = front.inWorkAtAbort;
        if (run.AbortRequested() && !abortSeen) {
            abortSeen = true;
            inWork = true;
        }
        if (end == FileResult::End::Aborted && run.AbortRequested() && !inWork)
            position = 0;
        JobOutcome outcome;
        QString text;
        switch (end) {
        case FileResult::End::Digest: {
            const qsizetype at = front.kinds.indexOf(chosen);
            outcome = {JobOutcome::End::Digest, result.digests.at(at),
                       result.openedPath.isEmpty() ? item.path : result.openedPath, result.position};
            text = ResultLine(chosen, name, outcome.digest);
            break;
        }
        case FileResult::End::OpenFailed:
            outcome = {JobOutcome::End::OpenFailed, QString(), QString()};
            text = OpenFailureLine(name, result.openError);
            break;
        case FileResult::End::ReadError:
        case FileResult::End::Changed:
        case FileResult::End::NoWorker:
            outcome = {JobOutcome::End::ReadError, QString(), result.openedPath};
            text = StopLine(chosen, name, end == FileResult::End::Changed ? ChangedReason
                                          : end == FileResult::End::NoWorker ? NoWorkerReason
                                                                               : ReadErrorReason);
            break;
        case FileResult::End::Aborted:
            outcome = {JobOutcome::End::Aborted, QString(), result.openedPath};
            text = StopLine(chosen, name, AbortReason);
            break;
        }
        std::lock_guard<std::mutex> lock(run.mutex);
        const int line = run.linesGiven;
        Append(text);
        if (result.opened) {
            FileProgress ended{position, result.size, 0};
            if (run.shownOpen)
                ended.seconds = run.Clock() - run.shownStart - (run.PausedSeconds() - run.shownPausedBase);
            run.report.lastEnded = ended;
        } else if (end != FileResult::End::OpenFailed) {
            run.report.clearProgress = true;
        }
        run.shownOpen = false;
        run.totals.bytesDone += result.position;
        ++run.totals.filesDone;
        run.entries.append({item.path, chosen, outcome});
        if (verdict)
            verification.judged.append({line, outcome.HasDigest() ? *verdict : Verdict::Unreadable, item.entry.Digest});
    }

    // The end of a verification: the check file's own failure, the mode its
    // entries share, the verdicts, and the box.
    void Finish(RunSource &source, bool ended)
    {
        const RunSummary failure = ended ? source.Failure() : RunSummary();
        std::lock_guard<std::mutex> lock(run.mutex);
        RunSnapshot &report = run.report;
        if (failure.box != RunSummary::Box::None) {
            report.summary = failure;
            return;
        }
        const std::optional<DigestKind> shared = verification.rule->SharedKind();
        if (!input.checkKind && shared)
            report.mode = *shared;
        // Every untagged 32-digit entry differed as MD5: the list may be of
        // XXH128, which such a line is never taken for.
        if (verification.rule->MayBeXxh128())
            Append(ListKindRule::Xxh128Advice());
        // Aborted before the reader had anything: nothing was checked, and
        // nothing is said of the file.
        if (!ended && verification.judged.isEmpty())
            return;
        // A check file without entries is no pass: an empty or cut-off
        // download of one would otherwise read as "all files intact".
        if (verification.judged.isEmpty()) {
            report.summary = {RunSummary::Box::Information, CheckReportCaption, NoEntriesText};
            return;
        }
        report.verdicts = verification.judged;
        bool allMatched = true;
        for (const JudgedEntry &entry : verification.judged)
            allMatched = allMatched && entry.verdict == Verdict::Match;
        // An abort while the list was still being read leaves its later
        // entries unchecked: no pass, however well the checked ones matched.
        if (allMatched && ended)
            report.summary = {RunSummary::Box::Information, CheckReportCaption, AllMatchedText};
    }
};

RunController::RunController(RunHooks hooks) : hooks(std::move(hooks)) {}

RunController::~RunController()
{
    if (thread.joinable()) {
        RequestClose();
        thread.join();
    }
}

qint64 RunController::Clock() const
{
    return hooks.Clock ? hooks.Clock() : static_cast<qint64>(std::time(nullptr));
}

void RunController::Start(const RunInput &input, DigestKind kind, bool showPath, std::function<void()> ended)
{
    if (running)
        return;
    if (thread.joinable())
        thread.join();
    running = true;
    entries.clear();
    {
        std::lock_guard<std::mutex> lock(mutex);
        report = RunSnapshot();
        linesGiven = 0;
        pausedTotal = 0;
        shownOpen = false;
        shown = FileProgress();
        totals = RunTotals();
    }
    auto loop = std::make_shared<Loop>(Loop{*this, input, kind, showPath, nullptr, {}});
    try {
        thread = std::thread([loop, ended = std::move(ended)] {
            loop->Run();
            if (ended)
                ended();
        });
    } catch (const std::system_error &) {
        // No thread for the run: it ends at once, with nothing done.
        std::lock_guard<std::mutex> lock(mutex);
        report.ended = true;
        if (ended)
            ended();
    }
}

RunSnapshot RunController::Take()
{
    RunSnapshot taken;
    {
        std::lock_guard<std::mutex> lock(mutex);
        taken = std::move(report);
        report = RunSnapshot();
        taken.totals = totals;
        if (shownOpen) {
            FileProgress now = shown;
            now.seconds = Clock() - shownStart - (PausedSeconds() - shownPausedBase);
            taken.shown = now;
            taken.totals.bytesDone += shown.position;
        }
    }
    if (taken.ended) {
        if (thread.joinable())
            thread.join();
        running = false;
    }
    return taken;
}

// Under `mutex`: the seconds paused so far, the pause in progress included.
qint64 RunController::PausedSeconds() const
{
    return pausedTotal + (request == Request::Pause ? Clock() - pausedAt : 0);
}

void RunController::ClearRequests()
{
    std::lock_guard<std::mutex> lock(mutex);
    request = Request::None;
}

RunController::Request RunController::Requested() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return request;
}

void RunController::Pause()
{
    if (!running)
        return;
    std::lock_guard<std::mutex> lock(mutex);
    if (request != Request::None)
        return;
    request = Request::Pause;
    pausedAt = Clock();
    if (pool)
        pool->Hold(true);
}

void RunController::Resume()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (request != Request::Pause)
        return;
    pausedTotal += Clock() - pausedAt;
    request = Request::None;
    if (pool)
        pool->Hold(false);
}

void RunController::RequestAbort() { Raise(Request::Abort); }
void RunController::RequestClose() { Raise(Request::Close); }

void RunController::Raise(Request raised)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (request == Request::Pause) {
        pausedTotal += Clock() - pausedAt;
        if (pool)
            pool->Hold(false);
    }
    if (request < raised)
        request = raised;
    if (pool)
        pool->Abort();
}
