// The file digest job: its lines, its refresh sequence, aborts, read errors,
// files that cannot be opened and files larger than 4 GiB.
#include "ByteSource.h"
#include "Crc32.h"
#include "FileDigestJob.h"
#include "RecordingHost.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace {

const QString EmptyMd5 = QStringLiteral("D41D8CD98F00B204E9800998ECF8427E");

// Bytes from memory that can fail after a given count and misreport its size.
class MemorySource : public ByteSource {
public:
    // A negative failAfter means that reads do not fail, and a negative reportedSize means the
    // true size. The size is taken from the member data, not from the parameter, which has been
    // moved from by then; this needs data to be declared before size.
    MemorySource(QByteArray bytes, qint64 failAfter = -1, qint64 reportedSize = -1)
        : data(std::move(bytes)), failAfter(failAfter),
          size(reportedSize < 0 ? data.size() : reportedSize) {}
    qint64 Size() const override { return size; }
    qint64 Position() const override { return pos; }
    // Hands out a pointer into the source's own bytes, good for as long as the source lives, and
    // returns the count. The count is 0 at the end of the data and -1 on failure; a failure leaves
    // both the pointer and the position as they were.
    qint64 Next(const unsigned char **out, qint64 max) override
    {
        qint64 n = qMin(max, qint64(data.size()) - pos);
        if (failAfter >= 0) {
            // Bytes before the failure point are still delivered. With failAfter 40000 and
            // requests of 16384, the calls give 16384, 16384 and 7232 bytes, then -1. With
            // failAfter 0 the first call fails.
            if (pos >= failAfter)
                return -1;
            n = qMin(n, failAfter - pos);
        }
        *out = reinterpret_cast<const unsigned char *>(data.constData()) + pos;
        pos += n;
        return n;
    }

private:
    QByteArray data;
    qint64 pos = 0;
    qint64 failAfter;
    // What Size tells the job; it may differ from the number of bytes Next delivers.
    qint64 size;
};

// Each test gets a fixture of its own and so a fresh directory, which is removed with its files
// when the test ends.
class FileDigestJobTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Creates or overwrites a file and returns its full path. The file is closed on return, so a
    // job can open it at once. The check is an EXPECT because an ASSERT cannot be used in a
    // function that returns a value.
    QString Write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Picks one kind of refresh in its original order and strips the prefix. A reset such as
    // "caption=" becomes an empty string, which is why expected lists end in QString().
    static QStringList Only(const QStringList &all, const QString &prefix)
    {
        QStringList out;
        for (const QString &s : all)
            if (s.startsWith(prefix))
                out << s.mid(prefix.size());
        return out;
    }
};

// The jobs side by side: the same procedure with its own block size,
// tag and digest. Each case reads two and a half blocks of 'x'.
struct JobCase {
    DigestKind kind;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*job)(DigestHost &, const QString &);
    QString tag;
    // Bytes between two refreshes of the display, which the test uses to work out the file size
    // and the expected counts.
    qint64 block;
    QString digest;      // of 2.5 blocks of 'x'
    QString emptyDigest; // of no bytes at all
};

// A new kind needs its own entry here to be covered, with digests for both 2.5 blocks and no
// input. The tag is what the job prints, so CRC-32 appears as SFV.
const JobCase JobCases[] = {
    {DigestKind::Md5, DigestFileMD5, QStringLiteral("MD5"), 1024,
     QStringLiteral("A1249280690ABFBD3D9FFEC0B0EE1A7E"), EmptyMd5},
    {DigestKind::Crc32, DigestFileSFV, QStringLiteral("SFV"), 16384, QStringLiteral("00765A2A"),
     QStringLiteral("00000000")},
    {DigestKind::Sha256, DigestFileSHA256, QStringLiteral("SHA256"), 16384,
     QStringLiteral("672F5349216F25C12860319716042FC0D86695DEBB77E7B144D26F7CA4BC7286"),
     QStringLiteral("E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855")},
    {DigestKind::Sha1, [](DigestHost &h, const QString &p) { DigestFile(h, DigestKind::Sha1, p); },
     QStringLiteral("SHA1"), 16384, QStringLiteral("9E6F74F4DB279439526DE4A5DD4A00910A2C505E"),
     QStringLiteral("DA39A3EE5E6B4B0D3255BFEF95601890AFD80709")},
    {DigestKind::Sha512, [](DigestHost &h, const QString &p) { DigestFile(h, DigestKind::Sha512, p); },
     QStringLiteral("SHA512"), 16384,
     QStringLiteral("3E0C58CDE64A97F283276D053FB38095C3BE297B47B42CA12428B5724283BE11"
                    "9AB13ADA1D306EDF8E5AB3C3095E554FCF42361264DB23E44866257B90A8552E"),
     QStringLiteral("CF83E1357EEFB8BDF1542850D66D8007D620E4050B5715DC83F4A921D36CE9CE"
                    "47D0D13C5D85F2B0FF8318D2877EEC2F63B931BD47417A81A538327AF927DA3E")},
    {DigestKind::Blake3, [](DigestHost &h, const QString &p) { DigestFile(h, DigestKind::Blake3, p); },
     QStringLiteral("BLAKE3"), 65536, QStringLiteral("336936D19EAD09F39326415D3EBB4338995BB6BDF286E3ABF5ED7D847A0BF02A"),
     QStringLiteral("AF1349B9F5F9A1A6A0404DEA36DCC9499BCB25C9ADC112B7CC9A93CAE41F3262")},
    {DigestKind::Xxh128, [](DigestHost &h, const QString &p) { DigestFile(h, DigestKind::Xxh128, p); },
     QStringLiteral("XXH128"), 262144, QStringLiteral("0ABB28E473ADC283313A4944C82B0DB1"),
     QStringLiteral("99AA06D3014798D86001C324468D497F")},
    {DigestKind::Sha3_256, [](DigestHost &h, const QString &p) { DigestFile(h, DigestKind::Sha3_256, p); },
     QStringLiteral("SHA3-256"), 16384,
     QStringLiteral("D59149944DA523AEA3BA3D386C526C1194875CCC1A9ECE626110D688CA49D111"),
     QStringLiteral("A7FFC6F8BF1ED76651C14756A061D662F580FF4DE43B49FA82D80A4B80F8434A")},
};

TEST_F(FileDigestJobTest, EveryJobWritesItsLinesAndRefreshesPerBlock)
{
    for (const JobCase &c : JobCases) {
        SCOPED_TRACE(c.tag.toStdString());
        EXPECT_EQ(DigestTag(c.kind), c.tag);
        // The empty digest doubles as the reference for the digit count.
        EXPECT_EQ(DigestHexDigits(c.kind), c.emptyDigest.size());
        // Two and a half blocks give 40, 80 and 100 percent. For MD5 that is 2560 bytes, shown
        // after 1024, 2048 and 2560.
        const qint64 size = c.block * 5 / 2;
        const QString sz = QString::number(size);
        RecordingHost host;
        // With the path hidden, the result line carries the bare file name, so the expected text
        // does not depend on the temporary directory.
        host.showPath = false;
        c.job(host, Write(QStringLiteral("x.bin"), QByteArray(size, 'x')));
        EXPECT_EQ(host.lines, QStringList(c.tag + QStringLiteral(" (x.bin) = ") + c.digest));
        // A pass a block; a reader thread slower than the job's wait slice
        // (a loaded machine) adds passes while the job waits for it.
        EXPECT_GE(host.passes, 3);
        // The order is part of the check: the bar moves first, then the colour if it changes, then
        // the caption and the counts. Yellow comes once, at 80 percent, and the last three entries
        // clear the display. The elapsed text appears once because this test does not move the
        // host's clock.
        EXPECT_EQ(host.refreshes,
                  QStringList({QStringLiteral("panel0=歷時：0秒"), QStringLiteral("color=red"),
                               QStringLiteral("bar=40"), QStringLiteral("caption=40%"),
                               QStringLiteral("panel2=%1 / %2").arg(c.block).arg(sz),
                               QStringLiteral("bar=80"), QStringLiteral("color=yellow"),
                               QStringLiteral("caption=80%"),
                               QStringLiteral("panel2=%1 / %2").arg(2 * c.block).arg(sz),
                               QStringLiteral("bar=100"), QStringLiteral("caption=100%"),
                               QStringLiteral("panel2=%1 / %1").arg(sz), QStringLiteral("bar=0"),
                               QStringLiteral("caption="), QStringLiteral("panel2=")}));

        // An empty file, abort already set: the result line all the same.
        host.lines.clear();
        host.abort = true;
        c.job(host, Write(QStringLiteral("a.iso"), QByteArray()));
        // A file that is not empty: the abort line, without a read.
        c.job(host, dir.filePath(QStringLiteral("x.bin")));
        // A file that is not there: the failure line.
        c.job(host, dir.filePath(QStringLiteral("missing.iso")));
        // The missing file gives its failure line although abort is set, so failing to open comes
        // before the abort. The space at the end of the abort line belongs to the text.
        EXPECT_EQ(host.lines, QStringList({c.tag + QStringLiteral(" (a.iso) = ") + c.emptyDigest,
                                           c.tag + QStringLiteral(" (x.bin) ==> 計算中斷 "),
                                           QStringLiteral("檔案(missing.iso)無法開啟，可能不存在或為目錄")}));

        // A read error after the first block: the read-error line.
        host.lines.clear();
        // Abort must be cleared first, or the job would end with the abort line before it met the
        // read error.
        host.abort = false;
        MemorySource failing(QByteArray(size, 'r'), c.block);
        // The source is handed in, so the path need not exist; it supplies the name for the line.
        RunDigestJob(host, c.kind, QStringLiteral("/x/r.iso"), &failing);
        EXPECT_EQ(host.lines, QStringList(c.tag + QStringLiteral(" (r.iso) ==> 讀取錯誤 ")));
    }
}

TEST_F(FileDigestJobTest, Md5OfThreeBlocksShowsTruncatedPercentages)
{
    RecordingHost host;
    const QString path = Write(QStringLiteral("a.bin"), QByteArray(3072, 'x'));
    DigestFileMD5(host, path);

    // Percentages are cut off, not rounded: 2048 of 3072 is 66.67 percent and shows as 66%.
    EXPECT_EQ(Only(host.refreshes, QStringLiteral("caption=")),
              QStringList({QStringLiteral("33%"), QStringLiteral("66%"), QStringLiteral("100%"),
                           QString()}));
    EXPECT_EQ(Only(host.refreshes, QStringLiteral("panel2=")),
              QStringList({QStringLiteral("1024 / 3072"), QStringLiteral("2048 / 3072"),
                           QStringLiteral("3072 / 3072"), QString()}));
    EXPECT_EQ(Only(host.refreshes, QStringLiteral("bar=")),
              QStringList({QStringLiteral("33"), QStringLiteral("66"), QStringLiteral("100"),
                           QStringLiteral("0")}));
    EXPECT_GE(host.passes, 3); // a pass a block, and any while the reader is awaited
    ASSERT_EQ(host.lines.size(), 1);
    // The path is not switched off in this test, so the line holds it in full.
    EXPECT_EQ(host.lines[0], QStringLiteral("MD5 (") + path
                                 + QStringLiteral(") = F199D18102E503E83C40236A45E84DEA"));
    // The bar, caption and counts are cleared at the end of the job, so nothing of a finished file
    // stays on display.
    EXPECT_EQ(host.position, 0);
    EXPECT_TRUE(host.caption.isEmpty());
    EXPECT_TRUE(host.counts.isEmpty());
}

TEST_F(FileDigestJobTest, LabelTurnsYellowOnlyAboveHalfAndStaysYellow)
{
    RecordingHost host;
    // Two blocks put the first refresh at exactly 50 percent, the edge at which the label must
    // still be red.
    DigestFileMD5(host, Write(QStringLiteral("b.bin"), QByteArray(2048, 'y')));
    const QStringList seq = host.refreshes;
    const auto at50 = seq.indexOf(QStringLiteral("caption=50%"));
    const auto yellow = seq.indexOf(QStringLiteral("color=yellow"));
    const auto at100 = seq.indexOf(QStringLiteral("caption=100%"));
    // indexOf gives -1 for an entry that is absent, which would satisfy the comparison with yellow
    // below. A missing 100% needs no check of its own, since -1 is not above yellow.
    ASSERT_GE(at50, 0);
    ASSERT_GE(yellow, 0);
    EXPECT_LT(at50, yellow);
    EXPECT_LT(yellow, at100);
    EXPECT_EQ(seq.first(), QStringLiteral("panel0=歷時：0秒"));
    EXPECT_EQ(seq.at(1), QStringLiteral("color=red"));
    EXPECT_EQ(host.color, PercentColor::Yellow); // kept after the job

    // A job whose file cannot be opened leaves the colour; the next job that
    // opens its file starts red again.
    host.refreshes.clear();
    DigestFileMD5(host, dir.filePath(QStringLiteral("missing")));
    EXPECT_EQ(host.color, PercentColor::Yellow);
    DigestFileMD5(host, Write(QStringLiteral("c.bin"), QByteArray(10, 'z')));
    // The list was cleared before the failed job, so finding these two entries at its head also
    // shows that the failed job refreshed nothing.
    EXPECT_EQ(host.refreshes.mid(0, 2),
              QStringList({QStringLiteral("panel0=歷時：0秒"), QStringLiteral("color=red")}));
}

// With no bytes to read there is nothing to interrupt, so the digest of no input is a complete
// result and abort does not suppress it.
TEST_F(FileDigestJobTest, EmptyFileGivesResultEvenWhenAbortIsSet)
{
    RecordingHost host;
    host.abort = true;
    host.showPath = false;
    const QString path = Write(QStringLiteral("a.iso"), QByteArray());
    DigestFileMD5(host, path);
    DigestFileSFV(host, path);
    EXPECT_EQ(host.lines, QStringList({QStringLiteral("MD5 (a.iso) = ") + EmptyMd5,
                                       QStringLiteral("SFV (a.iso) = 00000000")}));
    EXPECT_EQ(host.passes, 0);
    // The elapsed text is written when the job starts, so it is there even without an event pass.
    EXPECT_EQ(host.elapsed, QStringLiteral("歷時：0秒"));
}

TEST_F(FileDigestJobTest, AbortSetBeforeTheJobGivesTheAbortLineWithoutAnEventPass)
{
    RecordingHost host;
    host.abort = true;
    host.showPath = false;
    const QString path = Write(QStringLiteral("big.bin"), QByteArray(50000, 'q'));
    DigestFileMD5(host, path);
    DigestFileSFV(host, path);
    EXPECT_EQ(host.lines, QStringList({QStringLiteral("MD5 (big.bin) ==> 計算中斷 "),
                                       QStringLiteral("SFV (big.bin) ==> 計算中斷 ")}));
    EXPECT_EQ(host.passes, 0);
    // Clearing the caption may leave an empty entry, so the check looks for a percent sign and not
    // for an empty list.
    EXPECT_TRUE(Only(host.refreshes, QStringLiteral("caption=")).filter(QStringLiteral("%")).isEmpty());
    EXPECT_EQ(host.position, 0);
    EXPECT_TRUE(host.counts.isEmpty());
}

TEST_F(FileDigestJobTest, AbortDuringTheEventPassIsAnsweredAtOnce)
{
    RecordingHost host;
    host.showPath = false;
    // The pass counter already includes the current pass when this runs, so abort is set from
    // inside the second one.
    host.onPass = [&] {
        if (host.passes == 2)
            host.abort = true;
    };
    DigestFileMD5(host, Write(QStringLiteral("c.bin"), QByteArray(10 * 1024, 'c')));
    // The file has ten blocks; a count that stays at 2 shows that the job neither read on to the
    // end nor ran another pass after the abort.
    EXPECT_EQ(host.passes, 2);
    EXPECT_EQ(host.lines, QStringList(QStringLiteral("MD5 (c.bin) ==> 計算中斷 ")));
    // Panel 0 keeps its last text; the bar, caption and panel 2 are reset.
    EXPECT_EQ(host.elapsed, QStringLiteral("歷時：0秒"));
    EXPECT_EQ(host.position, 0);
}

TEST_F(FileDigestJobTest, FilesThatCannotBeOpenedGiveTheFailureLineOnly)
{
    RecordingHost host;
    host.showPath = false;
    // A marker value: a job that cannot open its file must not restart the clock.
    host.start = 77;
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    DigestFileMD5(host, dir.filePath(QStringLiteral("missing.iso")));
    // A directory exists but is no readable file, and must give the same line as a missing one.
    DigestFileSFV(host, dir.filePath(QStringLiteral("folder")));
    EXPECT_EQ(host.lines,
              QStringList({QStringLiteral("檔案(missing.iso)無法開啟，可能不存在或為目錄"),
                           QStringLiteral("檔案(folder)無法開啟，可能不存在或為目錄")}));
    // No panel, bar or colour may change for a file that was not opened.
    EXPECT_TRUE(host.refreshes.isEmpty());
    EXPECT_EQ(host.start, 77);
}

TEST_F(FileDigestJobTest, BareNameOfAPathEndingInASeparatorIsEmpty)
{
    RecordingHost host;
    host.showPath = false;
    // The braces are needed: with parentheses this would declare a function and not an object.
    MemorySource source{QByteArray()};
    // Nothing follows the last separator, so the name in the line is empty while the digest is
    // still written.
    RunDigestJob(host, DigestKind::Md5, QStringLiteral("some/folder/"), &source);
    EXPECT_EQ(host.lines, QStringList(QStringLiteral("MD5 () = ") + EmptyMd5));
}

TEST_F(FileDigestJobTest, ReadErrorIsReportedNeverPassedOffAsAChecksum)
{
    for (const DigestKind kind : {DigestKind::Md5, DigestKind::Crc32}) {
        // The errors fall on the first read, after exactly one MD5 block, and inside a block for
        // both kinds: 40000 is 39 MD5 blocks and 64 bytes, or two CRC blocks and 7232 bytes.
        for (const qint64 failAfter : {qint64(0), qint64(1024), qint64(40000)}) {
            RecordingHost host;
            host.showPath = false;
            MemorySource source(QByteArray(100000, 'r'), failAfter);
            RunDigestJob(host, kind, QStringLiteral("/x/a.iso"), &source);
            const QString tag = kind == DigestKind::Md5 ? QStringLiteral("MD5") : QStringLiteral("SFV");
            // Comparing the whole list also rules out a digest line of the bytes read before the
            // error.
            EXPECT_EQ(host.lines, QStringList(tag + QStringLiteral(" (a.iso) ==> 讀取錯誤 ")))
                << failAfter;
            // An error must clear the display just as a finished job does.
            EXPECT_EQ(host.position, 0);
            EXPECT_TRUE(host.caption.isEmpty());
            EXPECT_TRUE(host.counts.isEmpty());
        }
    }
}

TEST_F(FileDigestJobTest, FileThatGrewAfterItWasMeasuredDoesNotFault)
{
    RecordingHost host;
    host.showPath = false;
    // Size reports 0 while Next delivers 5000 bytes, as for a file that was empty when measured. A
    // percentage worked out as done over size would divide by zero here.
    MemorySource source(QByteArray(5000, 'g'), -1, 0);
    RunDigestJob(host, DigestKind::Crc32, QStringLiteral("g.bin"), &source);
    ASSERT_EQ(host.lines.size(), 1);
    EXPECT_TRUE(host.lines[0].startsWith(QStringLiteral("SFV (g.bin) = ")));
    // With a measured size of 0 the job is expected to show 100% once bytes have arrived.
    EXPECT_TRUE(Only(host.refreshes, QStringLiteral("caption=")).contains(QStringLiteral("100%")));
}

TEST_F(FileDigestJobTest, CrcLineKeepsLeadingZeros)
{
    // Find a short input whose CRC-32 starts with a zero digit.
    QByteArray bytes;
    // Tries "0", "1", "2" and so on until the CRC is below 0x10000000, which means that its first
    // hex digit is 0. About one value in sixteen qualifies, so the search is short.
    for (int i = 0;; ++i) {
        bytes = QByteArray::number(i);
        if (Crc32Finish(Crc32FeedReference(Crc32Start(), bytes.constData(), bytes.size())) < 0x10000000u)
            break;
    }
    const uint32_t crc = Crc32Finish(Crc32FeedReference(Crc32Start(), bytes.constData(), bytes.size()));
    RecordingHost host;
    host.showPath = false;
    DigestFileSFV(host, Write(QStringLiteral("z.sfvdata"), bytes));
    // The width of 8 keeps the zeros: the value 765A2A must appear as 00765A2A.
    EXPECT_EQ(host.lines,
              QStringList(QStringLiteral("SFV (z.sfvdata) = ") + QString::asprintf("%08X", crc)));
}

TEST_F(FileDigestJobTest, ElapsedTimeLeavesOutTimeTheStartWasShiftedBy)
{
    RecordingHost host;
    // Moves the clock from inside each pass, so the elapsed time depends on the number of passes
    // and not on the real speed of the machine.
    host.onPass = [&] {
        host.now += 3;
        if (host.passes == 2) { // a pause of 10 s during the second pass
            host.now += 10;
            // Shifting the start by the length of the pause takes the pause out of the difference.
            // Counted from the job's start, the second pass ends with now at 16 and start at 10,
            // which shows 6 seconds; the third gives 19 - 10 = 9.
            host.start += 10;
        }
    };
    DigestFileMD5(host, Write(QStringLiteral("p.bin"), QByteArray(3 * 1024, 'p')));
    EXPECT_EQ(Only(host.refreshes, QStringLiteral("panel0=")),
              QStringList({QStringLiteral("歷時：0秒"), QStringLiteral("歷時：3秒"),
                           QStringLiteral("歷時：6秒"), QStringLiteral("歷時：9秒")}));
}

TEST_F(FileDigestJobTest, FileLargerThanFourGiBShowsExactCounts)
{
    // A sparse file: 4 GiB of zeros and one more byte. Read through the CRC
    // job, whose engine keeps this quick.
    const qint64 size = (qint64(1) << 32) + 1;
    const QString path = dir.filePath(QStringLiteral("sparse.iso"));
    {
        // The inner scope closes the file before the job opens it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Resizing sets the length without writing the data, so a file system with sparse files
        // uses hardly any space for it.
        ASSERT_TRUE(f.resize(size));
    }
    RecordingHost host;
    host.showPath = false;
    // The list would grow with each refresh of this long job, so the callback below watches the
    // current values instead.
    host.keepRefreshes = false;
    QString lastCounts;
    // Below any real percentage, so the first pass cannot count as a step back.
    int lastPercent = -1;
    bool monotonic = true;
    host.onPass = [&] {
        // Values of the previous block, seen from inside the next pass.
        if (host.position < lastPercent)
            monotonic = false;
        // Overwritten in each pass, so after the job these hold what the last pass saw. The reset
        // to 0 at the end comes after that pass and does not disturb the check for a falling bar.
        lastPercent = host.position;
        lastCounts = host.counts;
    };
    DigestFileSFV(host, path);

    // The expected CRC comes from one buffer of zeros fed again and again, 4096 times in full and
    // then for the single last byte, so the 4 GiB are not held in memory.
    std::vector<unsigned char> zeros(1 << 20, 0);
    uint32_t reg = Crc32Start();
    for (qint64 done = 0; done < size;) {
        const qint64 n = qMin<qint64>(zeros.size(), size - done);
        reg = Crc32Feed(reg, zeros.data(), size_t(n));
        done += n;
    }
    EXPECT_EQ(host.lines,
              QStringList(QStringLiteral("SFV (sparse.iso) = ") + QString::asprintf("%08X", Crc32Finish(reg))));
    EXPECT_TRUE(monotonic);
    // The last pass still shows the state before the final block, and the cut-off percentage stays
    // at 99 until everything is counted.
    EXPECT_EQ(lastPercent, 99);
    // The last block but one ends within the last few MiB (the reader thread
    // digests pieces of its own, which arrive whole).
    const QStringList counts = lastCounts.split(QStringLiteral(" / "));
    // Stops the test here if the text has another form, since the lines below index both parts.
    ASSERT_EQ(counts.size(), 2) << lastCounts.toStdString();
    // A 32-bit count would wrap and show 1 in place of this size.
    EXPECT_EQ(counts[1], QStringLiteral("4294967297"));
    // The window is 4 MiB, so the count must lie above 4290772992.
    EXPECT_GT(counts[0].toLongLong(), (qint64(1) << 32) - (qint64(1) << 22)) << lastCounts.toStdString();
    EXPECT_LT(counts[0].toLongLong(), size);
}

} // namespace
