#include "RunController.h"

#include "CheckFile.h"
#include "DigestAhead.h"
#include "ChecksumKinds.h"
#include "EntryVerdict.h"
#include "ListKindRule.h"
#include "NameLimits.h"
#include "RunSource.h"
#include "SpinningDisk.h"

#include <QScopeGuard>

#include <ctime>
#include <optional>

namespace {

// How long the run waits for its source's next item (the walk of a slow
// file system, the reader of a check file) before it lets pending events
// run, as the job does while a block is awaited.
constexpr int SourceWaitSliceMs = 20;

} // namespace

// The host of the run's jobs: what they show goes to the window, what they
// ask of the run (the abort, the clock, the file) is answered here.
class RunController::JobHost final : public DigestHost {
public:
    explicit JobHost(RunController &run) : run(run), host(run.host) {}

    void ProcessMessages() override { host.ProcessMessages(); }
    bool ResultShowPath() const override { return host.ResultShowPath(); }
    void AppendResult(const QString &line) override
    {
        if (run.holdLines)
            run.heldLines.append(line);
        else
            host.AppendResult(line);
    }
    void SetProgressPosition(int position) override { host.SetProgressPosition(position); }
    int ProgressPosition() const override { return host.ProgressPosition(); }
    void SetPercentCaption(const QString &caption) override { host.SetPercentCaption(caption); }
    void SetPercentColor(PercentColor color) override { host.SetPercentColor(color); }
    void SetElapsedText(const QString &text) override { host.SetElapsedText(text); }
    void SetByteCounts(qint64 position, qint64 size) override { host.SetByteCounts(position, size); }
    void ClearByteCounts() override { host.ClearByteCounts(); }

    bool AbortRequested() const override { return run.abortRequested; }
    void SetJobStartTime(qint64 seconds) override { run.startTime = seconds; }
    qint64 JobStartTime() const override { return run.startTime; }
    qint64 Clock() const override { return run.Clock(); }
    std::unique_ptr<ByteSource> OpenSource(const QString &path) override { return run.Open(path); }

private:
    RunController &run;
    RunHost &host;
};

// What a verification gathers while its entries run, to judge at its end.
struct RunController::Verification {
    explicit Verification(std::optional<DigestKind> named) : rule(named) {}
    // Each entry is judged by what its job computed, never by reading its
    // line back: a folder or name holding ')' or a line break would misread.
    QVector<JudgedEntry> judged;
    // Which checksum judges each entry; it also knows the checksum every
    // entry shared.
    ListKindRule rule;
};

RunController::RunController(RunHost &host, RunHooks hooks)
    : host(host), hooks(std::move(hooks)), jobHost(std::make_unique<JobHost>(*this))
{
}

RunController::~RunController() = default;

void RunController::ClearRequests()
{
    abortRequested = false;
    closeRequested = false;
}

qint64 RunController::Clock() const
{
    return hooks.Clock ? hooks.Clock() : static_cast<qint64>(std::time(nullptr));
}

void RunController::Pause(const std::function<bool()> &askAbort)
{
    if (!running)
        return;
    const qint64 t0 = Clock();
    // The files digested ahead wait too.
    if (ahead)
        ahead->Hold(true);
    const auto release = qScopeGuard([this] {
        if (ahead)
            ahead->Hold(false);
    });
    if (askAbort())
        abortRequested = true;
    const qint64 t1 = Clock();
    startTime += t1 - t0;
}

void RunController::Run(const RunInput &input, DigestKind kind)
{
    if (running)
        return;
    running = true;
    host.SetRunFrame(true);
    // The items taken from the source and offered ahead, oldest first: a ring
    // of fixed size, so that a run over many small files allocates nothing
    // per file for it.
    std::vector<RunItem> ring(size_t(ReadQueue::Depth) + 1);
    const auto end = qScopeGuard([this] {
        // Each run has a reader of its own; at its end the files it did not
        // take are dropped.
        readQueue.reset();
        ahead.reset();
        current = nullptr;
        holdLines = false;
        heldLines.clear();
        digestingAgain = false;
        running = false;
        host.SetRunFrame(false);
    });
    entries.clear();
    digestedAhead = 0;
    if (!hooks.OpenSource)
        readQueue = std::make_unique<ReadQueue>(hooks.ReadFile);
    sideBySide = !hooks.OpenSource && !hooks.OneAtATime;
    spinning = sideBySide && AnyOnSpinningDisk(input.paths, hooks.SysRoot);
    // A check file known by its extension sets its mode before it is read;
    // one of any name once its entries are known (Finish).
    if (input.kind == RunInput::Kind::CheckFile && input.checkKind)
        host.SetModeByKind(*input.checkKind);
    const std::unique_ptr<RunSource> source = MakeRunSource(input, kind);

    Verification verification(input.kind == RunInput::Kind::CheckFile ? KindOfListName(input.paths.value(0))
                                                                      : std::nullopt);
    size_t head = 0, count = 0;
    bool ended = false;
    while (source->TakesMore(abortRequested, closeRequested)) {
        // Whatever the source has at once is offered ahead, as far as that
        // goes; it is waited for only when nothing is at hand.
        while (!ended && count < ring.size()) {
            RunItem &slot = ring[(head + count) % ring.size()];
            const RunSource::Step step = source->Next(slot, count == 0 ? SourceWaitSliceMs : 0);
            ended = step == RunSource::Step::End;
            if (step != RunSource::Step::Item)
                break;
            // An entry's file is read ahead for the first checksum that may
            // judge it, as far as the list has decided by now.
            if (slot.isEntry && !slot.entry.Unrecognized)
                slot.kind = verification.rule.Candidates(slot.entry).value(0, slot.kind);
            Offer(slot, count > 0);
            ++count;
        }
        if (count == 0) {
            if (ended)
                break;
            // While the source has nothing yet (a slow or stuck file system),
            // the window answers, and an abort or a close ends the wait.
            host.ProcessMessages();
            if (abortRequested)
                break;
            continue;
        }
        RunItem &item = ring[head];
        head = (head + 1) % ring.size();
        --count;
        RunItemOf(item, verification);
    }
    if (input.kind == RunInput::Kind::CheckFile && !closeRequested)
        Finish(input, *source, ended, verification);
}

// One item: a file's job, or a check file's line judged.
void RunController::RunItemOf(RunItem &item, Verification &verification)
{
    current = &item;
    const auto done = qScopeGuard([this] { current = nullptr; });
    if (!item.isEntry) {
        DigestOne(item.kind, item.path);
        return;
    }
    // Each entry's mark covers the pane lines its result line took.
    const int first = host.NextResultLine();
    if (item.entry.Unrecognized) {
        // A line in no form is no file checked: it says so, and the run is
        // no pass.
        host.AppendResult(QStringLiteral("第 %1 行無法辨識：%2")
                              .arg(item.entry.Line)
                              .arg(ShortenedLineName(item.entry.Digest, true)));
        host.ProcessMessages();
        verification.judged.append({first, host.NextResultLine() - first, Verdict::Unreadable, QString()});
        return;
    }
    const Verdict verdict = DigestEntry(item, verification.rule);
    verification.judged.append({first, host.NextResultLine() - first, verdict, item.entry.Digest});
}

// One file of a run: its name in the caption, its job, its line on screen,
// and what it computed, kept with the run.
JobOutcome RunController::DigestOne(DigestKind kind, const QString &path)
{
    host.SetCaptionFor(path);
    // A name that can name no file is not opened: the job is given no file,
    // and for its failure line the name as the line shows it, shortened.
    // A file digested ahead is taken from there the first time it is asked
    // for; digested again with another checksum it is read anew.
    JobOutcome outcome = CanNameNoFile(path)
        ? RunDigestJob(*jobHost, kind, ShortenedLineName(path, host.ResultShowPath()), nullptr)
        : current && current->ahead && ahead && !digestingAgain ? TakeAhead(kind, path)
        : DigestFile(*jobHost, kind, path);
    // A source of a test's own cannot tell which name opened: the one asked for.
    if (outcome.HasDigest() && outcome.OpenedPath.isEmpty())
        outcome.OpenedPath = path;
    entries.append({path, kind, outcome});
    // The new line and the reset progress go on screen, through the same
    // spaced-out event pass the jobs use.
    host.ProcessMessages();
    return outcome;
}

// An entry is digested under each checksum the list's rule names for it,
// and judged by the rule. The file read ahead for it (under item.kind) is
// digested first; when the list has decided on another checksum since, that
// digest is dropped. Only the lines of the checksum the rule judges by go to
// the pane and into the run; the others are dropped unseen. Once a checksum
// matches, those after it in the table's order are not computed: the first
// match is the one the rule takes.
Verdict RunController::DigestEntry(const RunItem &item, ListKindRule &rule)
{
    const QVector<DigestKind> kinds = rule.Candidates(item.entry);
    QVector<DigestKind> order = kinds;
    order.removeOne(item.kind);
    order.prepend(item.kind);
    QVector<QString> digests(kinds.size());
    QVector<QStringList> lines(kinds.size());
    QVector<std::optional<RunEntry>> done(kinds.size());
    const auto release = qScopeGuard([this] { holdLines = false; digestingAgain = false; });
    for (qsizetype i = 0; i < order.size(); ++i) {
        heldLines.clear();
        holdLines = true;
        digestingAgain = i > 0;
        const JobOutcome outcome = DigestOne(order.at(i), item.path);
        holdLines = false;
        const RunEntry entry = entries.takeLast();
        const qsizetype at = kinds.indexOf(order.at(i));
        if (at >= 0) {
            digests[at] = outcome.HasDigest() ? outcome.digest : QString();
            lines[at] = heldLines;
            done[at] = entry;
        }
        // An abort leaves the entry the line its job gave under a checksum
        // that may judge it.
        if ((abortRequested || closeRequested) && at >= 0)
            break;
        // The first match in the table's order settles the entry.
        bool settled = false;
        for (qsizetype k = 0; k < kinds.size() && done[k]; ++k)
            if (JudgeOutcome(done[k]->Outcome, item.entry.Digest) == Verdict::Match) {
                settled = true;
                break;
            }
        if (settled)
            break;
    }
    heldLines.clear();
    const ListKindRule::Judgement judgement = rule.Judge(item.entry, kinds, digests);
    const qsizetype shown = kinds.indexOf(judgement.kind);
    if (done[shown]) {
        for (const QString &line : std::as_const(lines[shown]))
            host.AppendResult(line);
        entries.append(*done[shown]);
    }
    host.ProcessMessages();
    return judgement.verdict;
}

// Files a test opens itself, lines in no form and names that can name no
// file are not offered. Every kind reads its files the same way. A file
// offered while another is at hand (`more`) starts the side-by-side digests,
// and every file after it goes there too: a run of one file runs as it
// always did.
void RunController::Offer(RunItem &item, bool more)
{
    item.ahead = false;
    if (!readQueue || (item.isEntry && item.entry.Unrecognized) || CanNameNoFile(item.path))
        return;
    if (sideBySide && more && !ahead && !abortRequested) {
        ahead = std::make_unique<DigestAhead>(hooks.ReadFile, spinning);
        sideBySide = ahead->Working();
        if (!sideBySide)
            ahead.reset();
    }
    if (ahead) {
        item.ahead = true;
        ahead->Offer(item.path, item.instead, item.kind);
        return;
    }
    readQueue->Offer(item.path, item.instead);
}

// The outcome of a file digested ahead, shown as its job would show it;
// until it is there, the file's progress, with the window's events running.
// An abort drops what was digested ahead: this file and every later one get
// the lines that an abort gives, through their jobs.
JobOutcome RunController::TakeAhead(DigestKind kind, const QString &path)
{
    if (!abortRequested && !ahead->WaitOldest(0)) {
        JobProgress progress(*jobHost);
        while (!abortRequested && !ahead->WaitOldest(SourceWaitSliceMs)) {
            qint64 position = 0, size = -1;
            ahead->OldestProgress(position, size);
            if (size >= 0)
                progress.Show(position, size);
            host.ProcessMessages();
        }
    }
    if (abortRequested) {
        ahead.reset();
        sideBySide = false;
        return DigestFile(*jobHost, kind, path);
    }
    const JobOutcome outcome = ahead->TakeOldest(path, kind);
    if (outcome.end == JobOutcome::End::Aborted)
        return DigestFile(*jobHost, kind, path);
    ++digestedAhead;
    return ShowOutcome(*jobHost, kind, path, outcome);
}

std::unique_ptr<ByteSource> RunController::Open(const QString &path)
{
    const bool fallback = current && !current->instead.isEmpty() && path == current->path;
    const QString instead = fallback ? current->instead : QString();
    if (hooks.OpenSource) {
        std::unique_ptr<ByteSource> source = hooks.OpenSource(path);
        return source || !fallback ? std::move(source) : hooks.OpenSource(instead);
    }
    // The run's reader has the file when it was offered; after an abort it
    // only opens the files left, for their lines.
    if (readQueue && !digestingAgain)
        if (std::unique_ptr<ByteSource> source = readQueue->Take(path, instead))
            return source;
    if (hooks.ReadFile) {
        ReadQueue alone(hooks.ReadFile);
        alone.Offer(path, instead);
        return alone.Take(path, instead);
    }
    return OpenFileSource(path, instead);
}

// The end of a verification: the check file's own failure, the mode its
// entries share, the verdicts, and the box.
void RunController::Finish(const RunInput &input, RunSource &source, bool ended, const Verification &verification)
{
    const RunSummary failure = ended ? source.Failure() : RunSummary();
    if (failure.box != RunSummary::Box::None) {
        host.ShowSummary(failure);
        return;
    }
    if (!input.checkKind)
        if (const std::optional<DigestKind> shared = verification.rule.SharedKind())
            host.SetModeByKind(*shared);

    // Aborted before the reader had anything: nothing was checked, and
    // nothing is said of the file.
    if (!ended && verification.judged.isEmpty())
        return;
    const QString caption = QStringLiteral("檢查結果報告");
    // A check file without entries is no pass: an empty or cut-off download
    // of one would otherwise read as "all files intact".
    if (verification.judged.isEmpty()) {
        host.ShowSummary({RunSummary::Box::Information, caption, QStringLiteral("檢查檔中沒有列出任何檔案")});
        return;
    }
    // A list of 32-digit values none of which matched as MD5 may be an
    // XXH128 list, which only its name or its tags may make it.
    if (verification.rule.MayBeXxh128())
        host.AppendResult(ListKindRule::Xxh128Advice());
    host.ShowVerdicts(verification.judged);
    bool allMatched = true;
    for (const JudgedEntry &entry : verification.judged)
        allMatched = allMatched && entry.verdict == Verdict::Match;
    // An abort while the list was still being read leaves its later entries
    // unchecked: no pass, however well the checked ones matched.
    if (allMatched && ended)
        host.ShowSummary({RunSummary::Box::Information, caption, QStringLiteral("完成檢查, 完全吻合")});
}
