/*
 * Digests one file with MD5, CRC-32 or SHA-256 through a single templated loop. The DigestFile
 * entries open a source and hand it to RunDigestJob, which picks the engine for the kind; Run then
 * pulls blocks from the source, feeds them to the engine and reports to the host. Start time,
 * abort request and progress position live in the host, and the loop reads them back from there.
 * Each way out of Run appends one result line.
 */
#include "FileDigestJob.h"

#include "ByteSource.h"
#include "Crc32.h"
#include "DigestHost.h"
#include "Md5.h"
#include "PathParts.h"
#include "Sha256.h"

namespace {

// The three checksums behind one job procedure.
struct Md5Engine {
    static constexpr qint64 BlockBytes = 1024;
    static QString Tag() { return QStringLiteral("MD5"); }
    Md5Context context;
    void Start() { Md5Start(context); }
    // The length fits 32 bits because a block holds at most BlockBytes.
    void Feed(const unsigned char *data, qint64 n) { Md5Feed(context, data, static_cast<uint32_t>(n)); }
    QString Finish()
    {
        unsigned char digest[16];
        Md5Finish(digest, context);
        return QString::fromLatin1(DigestToHex(digest));
    }
};

struct Crc32Engine {
    static constexpr qint64 BlockBytes = 16384;
    static QString Tag() { return QStringLiteral("SFV"); }
    uint32_t reg = 0;
    void Start() { reg = Crc32Start(); }
    void Feed(const unsigned char *data, qint64 n) { reg = Crc32Feed(reg, data, static_cast<size_t>(n)); }
    // The width of 8 keeps leading zeros and toUpper is needed because QString writes hexadecimal
    // in lower case: 0xABC becomes 00000ABC.
    QString Finish() { return QStringLiteral("%1").arg(uint(Crc32Finish(reg)), 8, 16, QChar(u'0')).toUpper(); }
};

struct Sha256Engine {
    static constexpr qint64 BlockBytes = 16384;
    static QString Tag() { return QStringLiteral("SHA256"); }
    Sha256 context;
    void Start() { context.Start(); }
    void Feed(const unsigned char *data, qint64 n) { context.Feed(data, static_cast<size_t>(n)); }
    QString Finish()
    {
        unsigned char digest[Sha256::DigestBytes];
        context.Finish(digest);
        return QString::fromLatin1(Sha256ToHex(digest));
    }
};

// Whole percent of the file read, truncated; never divides by zero and stays
// in range when the file grew after its size was measured.
int Percent(qint64 position, qint64 size)
{
    if (size <= 0)
        return 100;
    // For example, 1 of 3 bytes gives 33, 999 of 1000 gives 99, and 150 of 100, after the file
    // grew, gives 100.
    const double percent = static_cast<double>(position) / static_cast<double>(size) * 100.0;
    if (!(percent < 100.0))
        return 100;
    return percent <= 0.0 ? 0 : static_cast<int>(percent);
}

QString ElapsedText(qint64 seconds)
{
    return QStringLiteral("歷時：%1秒").arg(seconds);
}

// Leaves the elapsed text and the percent colour alone, so the time taken stays set after the job.
void ResetProgress(DigestHost &host)
{
    host.SetProgressPosition(0);
    host.SetPercentCaption(QString());
    host.ClearByteCounts();
}

// Ends a job that stops before its last block: an abort or a read error.
QString StopLine(const QString &tag, const QString &name, const QString &why)
{
    return tag + QStringLiteral(" (") + name + QStringLiteral(") ==> ") + why + u' ';
}

// An Engine supplies BlockBytes, Tag, Start, Feed and Finish; Start must come before the first
// Feed, and Finish is called once, after the last block.
template <class Engine>
void Run(DigestHost &host, const QString &path, ByteSource *source)
{
    const QString name = ResultName(host, path);
    // Without a source the job writes its line and touches neither progress, start time nor
    // colour.
    if (!source) {
        host.AppendResult(QStringLiteral("檔案(%1)無法開啟，可能不存在或為目錄").arg(name));
        return;
    }

    host.SetElapsedText(ElapsedText(0));
    host.SetJobStartTime(host.Clock());
    const qint64 size = source->Size();
    Engine engine;
    engine.Start();
    host.SetPercentColor(PercentColor::Red);

    // Texts are composed only when their value changes; the per-block path
    // otherwise formats nothing.
    int shownPercent = -1;
    // Zero matches the elapsed text already set above, while shownPercent starts at -1 so that a
    // first block at 0 percent still gets its caption.
    qint64 shownSeconds = 0;
    bool yellow = false;
    for (;;) {
        const unsigned char *block = nullptr;
        const qint64 got = source->Next(&block, Engine::BlockBytes);
        if (got == 0)
            break;
        if (got < 0) {
            ResetProgress(host);
            host.AppendResult(StopLine(Engine::Tag(), name, QStringLiteral("讀取錯誤")));
            return;
        }
        // Messages are processed before the abort is checked, so an abort raised by one of them
        // stops the job before this block is digested.
        host.ProcessMessages();
        if (host.AbortRequested()) {
            ResetProgress(host);
            host.AppendResult(StopLine(Engine::Tag(), name, QStringLiteral("計算中斷")));
            return;
        }
        engine.Feed(block, got);

        const qint64 position = source->Position();
        host.SetProgressPosition(Percent(position, size));
        const int shown = host.ProgressPosition();
        // The flag makes the change to yellow happen once, at the first position of 51 or more.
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

    // Reached only at the end of the file, so an abort or a read error shows no partial digest. An
    // empty file comes here with nothing fed and gets the digest of an empty message.
    const QString digest = engine.Finish();
    host.AppendResult(Engine::Tag() + QStringLiteral(" (") + name + QStringLiteral(") = ")
                      + digest);
    ResetProgress(host);
}

} // namespace

QString ByteCountsText(qint64 position, qint64 size)
{
    return QString::number(position) + QStringLiteral(" / ") + QString::number(size);
}

QString ResultName(const DigestHost &host, const QString &path)
{
    return host.ResultShowPath() ? path : ExtractFileName(path);
}

void RunDigestJob(DigestHost &host, DigestKind kind, const QString &path, ByteSource *source)
{
    // A new kind needs an engine and a case here; without the case nothing runs and no line is
    // appended.
    switch (kind) {
    case DigestKind::Md5:
        Run<Md5Engine>(host, path, source);
        break;
    case DigestKind::Crc32:
        Run<Crc32Engine>(host, path, source);
        break;
    case DigestKind::Sha256:
        Run<Sha256Engine>(host, path, source);
        break;
    }
}

void DigestFileMD5(DigestHost &host, const QString &path)
{
    // This local owns the source until the job returns; the job only borrows the pointer.
    const auto source = OpenFileSource(path);
    RunDigestJob(host, DigestKind::Md5, path, source.get());
}

void DigestFileSFV(DigestHost &host, const QString &path)
{
    const auto source = OpenFileSource(path);
    RunDigestJob(host, DigestKind::Crc32, path, source.get());
}

void DigestFileSHA256(DigestHost &host, const QString &path)
{
    const auto source = OpenFileSource(path);
    RunDigestJob(host, DigestKind::Sha256, path, source.get());
}
