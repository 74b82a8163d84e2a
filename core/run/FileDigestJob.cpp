#include "FileDigestJob.h"

#include "ByteSource.h"
#include "Crc32.h"
#include "DigestHost.h"
#include "FileNameBytes.h"
#include "HexText.h"
#include "Md5.h"
#include "PathParts.h"
#include "EvpDigest.h"
#include "Blake3Digest.h"
#include "Xxh128Digest.h"

#include <algorithm>
#include <iterator>

namespace {

// What sets the kinds of job apart, one row each (the table is at the end):
// the block size, which is also how often the window is looked after, and
// the job procedure run with their checksum. The tag of their lines and the
// length of their digest are the kind's own (DigestKind.h).
struct KindRow {
    DigestKind kind;
    qint64 blockBytes;
    JobOutcome (*run)(DigestHost &host, const KindRow &kind, const QString &path, ByteSource *source);
};

QString HexDigest(const unsigned char *bytes, size_t count)
{
    return QString::fromLatin1(BytesToHex(bytes, count));
}

// The checksums behind the one job procedure, each fed the file's bytes in
// order.
struct Md5Engine {
    Md5Context context;
    void Start() { Md5Start(context); }
    void Feed(const unsigned char *data, qint64 n) { Md5Feed(context, data, static_cast<uint32_t>(n)); }
    QString Finish()
    {
        unsigned char digest[16];
        Md5Finish(digest, context);
        return HexDigest(digest, sizeof digest);
    }
};

struct Crc32Engine {
    uint32_t reg = 0;
    void Start() { reg = Crc32Start(); }
    void Feed(const unsigned char *data, qint64 n) { reg = Crc32Feed(reg, data, static_cast<size_t>(n)); }
    // Written most significant byte first, as SFV files record it.
    QString Finish()
    {
        const uint32_t crc = Crc32Finish(reg);
        const unsigned char bytes[4] = {static_cast<unsigned char>(crc >> 24), static_cast<unsigned char>(crc >> 16),
                                        static_cast<unsigned char>(crc >> 8), static_cast<unsigned char>(crc)};
        return HexDigest(bytes, sizeof bytes);
    }
};

template <EvpAlgorithm algorithm>
struct EvpEngine {
    EvpDigest context{algorithm};
    void Start() { context.Start(); }
    void Feed(const unsigned char *data, qint64 n) { context.Feed(data, static_cast<size_t>(n)); }
    QString Finish()
    {
        unsigned char digest[EvpDigest::MaxDigestBytes];
        context.Finish(digest);
        return HexDigest(digest, EvpDigest::DigestBytes(algorithm));
    }
};

// An engine object with Start, Feed and Finish into DigestBytes bytes.
template <class Digest>
struct ObjectEngine {
    Digest context;
    void Start() { context.Start(); }
    void Feed(const unsigned char *data, qint64 n) { context.Feed(data, static_cast<size_t>(n)); }
    QString Finish()
    {
        unsigned char digest[Digest::DigestBytes];
        context.Finish(digest);
        return HexDigest(digest, sizeof digest);
    }
};

// While the open or a block has not answered, the job waits for it in
// slices of this length, with an event pass between two slices, so that the
// window answers within a few of them whatever the file system does.
constexpr int WaitSliceMs = 20;
// After an abort, how long a job gives its file's open (and, for a file
// measured empty, its one read) to answer before it writes the abort line. A
// reader that has just finished the last file answers in microseconds; this
// is paid only when the readers are stuck, and then once for the run.
constexpr int AbortedWaitMs = 100;
const QString AbortReason = QStringLiteral("計算中斷");
const QString ReadErrorReason = QStringLiteral("讀取錯誤");

// The job's own answer beside those of ByteSource::Next: the abort flag was
// found set, while a block was awaited or after one arrived.
constexpr qint64 Aborted = -3;

// The answer of the file's open, waited for while the window's events still
// run; Opening when the run was aborted first. After an abort (`aborted`) the
// open is given one wait without events.
ByteSource::Opening AwaitOpen(DigestHost &host, ByteSource &source, bool aborted)
{
    for (;;) {
        const ByteSource::Opening opening = source.Opened();
        if (opening != ByteSource::Opening::Opening)
            return opening;
        if (source.WaitReady(aborted ? AbortedWaitMs : WaitSliceMs))
            continue;
        if (aborted)
            return opening;
        host.ProcessMessages();
        if (host.AbortRequested())
            return opening;
    }
}

// The next block, waited for while the window's events still run. Returns
// its length, 0 at the end, -1 on a read error, or Aborted. After an abort
// (`aborted`) only a file measured empty is read, once, to show that it is
// empty; any byte it yields, or no answer within one wait, is an abort.
qint64 AwaitBlock(DigestHost &host, ByteSource &source, qint64 maxBytes, const unsigned char *&block, bool aborted)
{
    for (;;) {
        const qint64 got = source.Next(&block, maxBytes);
        if (got != ByteSource::NotReady)
            return aborted && got > 0 ? Aborted : got;
        if (source.WaitReady(aborted ? AbortedWaitMs : WaitSliceMs))
            continue;
        if (aborted)
            return Aborted;
        host.ProcessMessages();
        if (host.AbortRequested())
            return Aborted;
    }
}

// Whole percent of the file read, truncated; never divides by zero and stays
// in range when the file grew after its size was measured.
int Percent(qint64 position, qint64 size)
{
    if (size <= 0)
        return 100;
    const double percent = static_cast<double>(position) / static_cast<double>(size) * 100.0;
    if (!(percent < 100.0))
        return 100;
    return percent <= 0.0 ? 0 : static_cast<int>(percent);
}

QString ElapsedText(qint64 seconds)
{
    return QStringLiteral("歷時：%1秒").arg(seconds);
}

void ResetProgress(DigestHost &host)
{
    host.SetProgressPosition(0);
    host.SetPercentCaption(QString());
    host.ClearByteCounts();
}

// The lines of a job that ends without a digest: the file could not be
// opened, or the job stopped before its last block (an abort, a read error).
QString OpenFailureLine(const QString &name)
{
    return QStringLiteral("檔案(%1)無法開啟，可能不存在或為目錄").arg(name);
}

QString StopLine(const QString &tag, const QString &name, const QString &why)
{
    return tag + QStringLiteral(" (") + name + QStringLiteral(") ==> ") + why + u' ';
}

QString ResultLine(const QString &tag, const QString &name, const QString &digest)
{
    return tag + QStringLiteral(" (") + name + QStringLiteral(") = ") + digest;
}

template <class Engine>
JobOutcome Run(DigestHost &host, const KindRow &kind, const QString &path, ByteSource *source)
{
    const QString name = ResultName(host, path);
    const QString tag = DigestTag(kind.kind);
    // Once a run is aborted, every later file gets its line without being
    // read: the abort line, but the failure line for a file that cannot be
    // opened and the result line for an empty one.
    const bool afterAbort = host.AbortRequested();
    if (source && afterAbort)
        source->Abort();
    const ByteSource::Opening opening = source ? AwaitOpen(host, *source, afterAbort) : ByteSource::Opening::CannotOpen;
    if (opening == ByteSource::Opening::CannotOpen) {
        host.AppendResult(OpenFailureLine(name));
        return {JobOutcome::End::OpenFailed, QString(), QString()};
    }
    if (opening == ByteSource::Opening::Opening) { // aborted before the open answered
        source->Abort();
        ResetProgress(host);
        host.AppendResult(StopLine(tag, name, AbortReason));
        return {JobOutcome::End::Aborted, QString(), QString()};
    }

    JobProgress progress(host);
    const qint64 size = source->Size();
    Engine engine;
    engine.Start();
    for (;;) {
        const unsigned char *block = nullptr;
        qint64 got = afterAbort && size > 0 ? Aborted : AwaitBlock(host, *source, kind.blockBytes, block, afterAbort);
        // A file that ends short of the size measured at its opening was cut
        // while it was read: its digest would be that of bytes that never
        // were a file.
        if (got == 0 && source->Position() < size)
            got = -1;
        if (got == 0)
            break;
        if (got > 0) {
            host.ProcessMessages();
            if (host.AbortRequested())
                got = Aborted;
        }
        if (got < 0) {
            ResetProgress(host);
            const bool aborted = got == Aborted;
            if (aborted)
                source->Abort();
            host.AppendResult(StopLine(tag, name, aborted ? AbortReason : ReadErrorReason));
            return {aborted ? JobOutcome::End::Aborted : JobOutcome::End::ReadError, QString(), QString()};
        }
        engine.Feed(block, got);
        progress.Show(source->Position(), size);
    }

    const QString digest = engine.Finish();
    host.AppendResult(ResultLine(tag, name, digest));
    ResetProgress(host);
    return {JobOutcome::End::Digest, digest, QString()};
}

// BLAKE3 is fed 64 KiB at a time, so that its vector code hashes many 1 KiB
// chunks side by side, and XXH128 256 KiB: at their speed that still looks
// after the window every 20 to 40 µs.
constexpr KindRow Kinds[] = {
    {DigestKind::Md5, 1024, Run<Md5Engine>},
    {DigestKind::Crc32, 16384, Run<Crc32Engine>},
    {DigestKind::Sha256, 16384, Run<EvpEngine<EvpAlgorithm::Sha256>>},
    {DigestKind::Sha1, 16384, Run<EvpEngine<EvpAlgorithm::Sha1>>},
    {DigestKind::Sha512, 16384, Run<EvpEngine<EvpAlgorithm::Sha512>>},
    {DigestKind::Blake3, 65536, Run<ObjectEngine<Blake3Digest>>},
    {DigestKind::Xxh128, 262144, Run<ObjectEngine<Xxh128Digest>>},
    {DigestKind::Sha3_256, 16384, Run<EvpEngine<EvpAlgorithm::Sha3_256>>},
};

const KindRow &RowOf(DigestKind kind)
{
    return *std::find_if(std::begin(Kinds), std::end(Kinds), [kind](const KindRow &r) { return r.kind == kind; });
}

} // namespace

QString ByteCountsText(qint64 position, qint64 size)
{
    return QString::number(position) + QStringLiteral(" / ") + QString::number(size);
}

JobProgress::JobProgress(DigestHost &host) : host(host)
{
    static const QString NoTimeYet = ElapsedText(0); // composed once, not for every file
    host.SetElapsedText(NoTimeYet);
    host.SetJobStartTime(host.Clock());
    host.SetPercentColor(PercentColor::Red);
}

// Texts are composed only when their value changes; the per-block path
// otherwise formats nothing.
void JobProgress::Show(qint64 position, qint64 size)
{
    host.SetProgressPosition(Percent(position, size));
    const int shown = host.ProgressPosition();
    if (shown > 50 && !yellow) {
        host.SetPercentColor(PercentColor::Yellow);
        yellow = true;
    }
    if (shown != shownPercent) {
        host.SetPercentCaption(QString::number(shown) + u'%');
        shownPercent = shown;
    }
    const qint64 seconds = host.Clock() - host.JobStartTime();
    if (seconds != shownSeconds) {
        host.SetElapsedText(ElapsedText(seconds));
        shownSeconds = seconds;
    }
    host.SetByteCounts(position, size);
}

JobOutcome ShowOutcome(DigestHost &host, DigestKind kind, const QString &path, const JobOutcome &outcome)
{
    const QString name = ResultName(host, path);
    switch (outcome.end) {
    case JobOutcome::End::OpenFailed:
        host.AppendResult(OpenFailureLine(name));
        return {JobOutcome::End::OpenFailed, QString(), QString()};
    case JobOutcome::End::Digest:
        host.AppendResult(ResultLine(DigestTag(kind), name, outcome.digest));
        ResetProgress(host);
        return outcome;
    case JobOutcome::End::ReadError:
    case JobOutcome::End::Aborted:
        break;
    }
    const bool aborted = outcome.end == JobOutcome::End::Aborted;
    ResetProgress(host);
    host.AppendResult(StopLine(DigestTag(kind), name, aborted ? AbortReason : ReadErrorReason));
    return {outcome.end, QString(), outcome.OpenedPath};
}

QString ResultName(const DigestHost &host, const QString &path)
{
    return ReadableFileName(host.ResultShowPath() ? path : ExtractFileName(path));
}

JobOutcome RunDigestJob(DigestHost &host, DigestKind kind, const QString &path, ByteSource *source)
{
    const KindRow &row = RowOf(kind);
    JobOutcome outcome = row.run(host, row, path, source);
    if (source && outcome.end != JobOutcome::End::OpenFailed)
        outcome.OpenedPath = source->OpenedPath();
    return outcome;
}

JobOutcome DigestFile(DigestHost &host, DigestKind kind, const QString &path)
{
    const auto source = host.OpenSource(path);
    return RunDigestJob(host, kind, path, source.get());
}

void DigestFileMD5(DigestHost &host, const QString &path)
{
    DigestFile(host, DigestKind::Md5, path);
}

void DigestFileSFV(DigestHost &host, const QString &path)
{
    DigestFile(host, DigestKind::Crc32, path);
}

void DigestFileSHA256(DigestHost &host, const QString &path)
{
    DigestFile(host, DigestKind::Sha256, path);
}
