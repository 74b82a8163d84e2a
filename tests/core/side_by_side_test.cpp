// Files digested side by side against the same runs one at a time: every
// run of the table gives the same lines, marks, boxes and outcomes both
// ways, in run order, whatever the files (empty, large, missing, a FIFO, a
// file cut while read) and checksums. An abort or a close in the middle of
// a run or a verification of 1,000 small files, and a pause; the lookup of
// spinning disks on a tree of its own.
#include "GatedReader.h"
#include "PaneHost.h"
#include "RunController.h"
#include "SpinningDisk.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/sysmacros.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray Pattern(qint64 size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(seed + i * 13 + (i >> 11));
    return bytes;
}

void Write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The file's bytes; null when it cannot be read.
QByteArray Contents(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray bytes = file.readAll();
    return bytes.isNull() ? QByteArray("") : bytes; // an empty file reads as empty, not null
}

QByteArray Md5Hex(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

// A file that is shorter than its open said: cut while it is read.
class CutReader final : public ChunkReader {
public:
    explicit CutReader(QByteArray bytes) : bytes(std::move(bytes)) {}
    qint64 Open() override { return bytes.size() + 5000; }
    qint64 Read(unsigned char *data, qint64 maxBytes, qint64 offset) override
    {
        const qint64 n = qBound<qint64>(0, bytes.size() - offset, maxBytes);
        std::memcpy(data, bytes.constData() + offset, size_t(n));
        return n;
    }

private:
    const QByteArray bytes;
};

// Files on disk, but any named "cut…" is cut while read.
std::unique_ptr<ChunkReader> ReadWithCuts(const QString &path)
{
    if (QFileInfo(path).fileName().startsWith(u"cut"_s)) {
        const QByteArray bytes = Contents(path);
        return bytes.isNull() ? nullptr : std::make_unique<CutReader>(bytes);
    }
    return OpenDiskFile(path);
}

// The sizes of a run of mixed files: empty, within a block, across blocks,
// at and around the chunk the threads read, and several chunks long.
const qint64 Sizes[] = {0, 1, 55, 64, 1000, 4096, 65543, 1 << 20, (1 << 20) + 1, (3 << 20) + 11};

QStringList MixedFiles(const QDir &dir, const QString &prefix = QString())
{
    QStringList paths;
    int seed = 0;
    for (qint64 size : Sizes) {
        paths << dir.filePath(prefix + QStringLiteral("f%1.bin").arg(seed));
        Write(paths.last(), Pattern(size, ++seed));
    }
    return paths;
}

struct Outcomes {
    QStringList lines, marks, boxes, entries;
    int ahead = 0;
};

Outcomes RunOnce(const RunInput &input, DigestKind kind, bool oneAtATime, const QString &sysRoot)
{
    PaneHost host;
    RunHooks hooks;
    hooks.OneAtATime = oneAtATime;
    hooks.ReadFile = ReadWithCuts;
    hooks.SysRoot = sysRoot;
    RunController run(host, hooks);
    run.ClearRequests();
    run.Run(input, kind);
    Outcomes out{host.lines, host.marks, host.boxes, {}, run.DigestedAhead()};
    for (const RunEntry &entry : run.Entries())
        out.entries << QStringLiteral("%1 %2 %3 %4").arg(entry.Path).arg(int(entry.Outcome.end)).arg(entry.Outcome.digest, entry.Outcome.OpenedPath);
    return out;
}

struct Case {
    const char *name;
    DigestKind kind;
    std::function<RunInput(const QDir &)> input;
};

std::vector<Case> Cases()
{
    const auto files = [](const QDir &d, QStringList extra) {
        QStringList paths = MixedFiles(d);
        paths.insert(3, extra.takeFirst());
        paths += extra;
        return RunInput::Selection(paths);
    };
    return {
        {"files of mixed sizes, MD5", DigestKind::Md5, [](const QDir &d) { return RunInput::Selection(MixedFiles(d)); }},
        {"files of mixed sizes, SHA-256", DigestKind::Sha256, [](const QDir &d) { return RunInput::Selection(MixedFiles(d)); }},
        {"files of mixed sizes, CRC-32", DigestKind::Crc32, [](const QDir &d) { return RunInput::Selection(MixedFiles(d)); }},
        {"missing, a folder, a FIFO and a file cut while read among them", DigestKind::Md5,
         [files](const QDir &d) {
             Write(d.filePath(u"cut.bin"_s), Pattern(300000, 7));
             mkfifo(QFile::encodeName(d.filePath(u"fifo"_s)).constData(), 0600);
             return files(d, {d.filePath(u"missing.bin"_s), d.path(), d.filePath(u"fifo"_s), d.filePath(u"cut.bin"_s)});
         }},
        {"a file cut while read, SHA-256", DigestKind::Sha256,
         [files](const QDir &d) {
             Write(d.filePath(u"cut.bin"_s), Pattern(300000, 7));
             return files(d, {d.filePath(u"cut.bin"_s)});
         }},
        {"a folder tree", DigestKind::Md5,
         [](const QDir &d) {
             d.mkpath(u"a/b"_s);
             MixedFiles(QDir(d.filePath(u"a"_s)));
             MixedFiles(QDir(d.filePath(u"a/b"_s)), u"x"_s);
             return RunInput::Folders({d.path()});
         }},
        {"a check file of matches, mismatches and a missing file", DigestKind::Md5,
         [](const QDir &d) {
             const QStringList paths = MixedFiles(d);
             QByteArray list;
             for (qsizetype i = 0; i < paths.size(); ++i) {
                 const QByteArray digest = Md5Hex(i % 3 == 1 ? "not it" : Contents(paths.at(i)));
                 list += digest + "  " + QFileInfo(paths.at(i)).fileName().toUtf8() + "\n";
             }
             list += Md5Hex("") + "  gone.bin\n";
             Write(d.filePath(u"list.md5"_s), list);
             return RunInput::Selection({d.filePath(u"list.md5"_s)});
         }},
        {"a check file of several checksums, one line tried with each of its length", DigestKind::Md5,
         [](const QDir &d) {
             const QStringList paths = MixedFiles(d);
             QByteArray list;
             for (qsizetype i = 0; i < paths.size(); ++i) {
                 const QByteArray bytes = Contents(paths.at(i));
                 const QByteArray name = QFileInfo(paths.at(i)).fileName().toUtf8();
                 if (i % 2)
                     list += "SHA256 (" + name + ") = " + QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() + "\n";
                 else
                     list += "MD5 (" + name + ") = " + Md5Hex(bytes) + "\n";
             }
             list += QCryptographicHash::hash(Contents(paths.last()), QCryptographicHash::Sha3_256).toHex() + "  "
                 + QFileInfo(paths.last()).fileName().toUtf8() + "\n";
             Write(d.filePath(u"list.txt"_s), list);
             return RunInput::CheckFile(d.filePath(u"list.txt"_s));
         }},
    };
}

TEST(SideBySideTest, EveryRunGivesTheLinesOfOneAtATime)
{
    QTemporaryDir noSpinning; // a device tree that knows no disk
    for (const Case &row : Cases()) {
        SCOPED_TRACE(row.name);
        QTemporaryDir temp;
        ASSERT_TRUE(temp.isValid());
        const RunInput input = row.input(QDir(temp.path()));
        const Outcomes alone = RunOnce(input, row.kind, true, noSpinning.path());
        const Outcomes side = RunOnce(input, row.kind, false, noSpinning.path());
        EXPECT_EQ(alone.ahead, 0);
        EXPECT_GT(side.ahead, 0);
        EXPECT_EQ(side.lines, alone.lines);
        EXPECT_EQ(side.marks, alone.marks);
        EXPECT_EQ(side.boxes, alone.boxes);
        EXPECT_EQ(side.entries, alone.entries);
        EXPECT_GE(alone.lines.size(), 10);
    }
}

// Drops the file's pages from memory; whether they went.
bool Evict(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    const bool done = fd >= 0 && ::fdatasync(fd) == 0 && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    if (fd >= 0)
        ::close(fd);
    return done && !InMemory(path);
}

// On a spinning disk, files in memory go side by side and files read from
// the disk one at a time, with the same lines either way; a run of one file
// runs as it always did.
TEST(SideBySideTest, ASpinningDiskAndARunOfOneFile)
{
    QTemporaryDir temp, sys;
    const QStringList paths = MixedFiles(QDir(temp.path()));
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(paths.first()).constData(), &info), 0);
    QDir root(sys.path());
    const QString disk = QStringLiteral("devices/disk");
    ASSERT_TRUE(root.mkpath(disk + u"/queue"_s) && root.mkpath(u"dev/block"_s));
    Write(root.filePath(disk + u"/queue/rotational"_s), "1\n");
    const QString link = root.filePath(QStringLiteral("dev/block/%1:%2").arg(major(info.st_dev)).arg(minor(info.st_dev)));
    ASSERT_TRUE(QFile::link(root.filePath(disk), link));
    ASSERT_TRUE(AnyOnSpinningDisk(paths, sys.path()));
    const RunInput input = RunInput::Selection(paths);

    EXPECT_TRUE(InMemory(paths.last()));
    const Outcomes alone = RunOnce(input, DigestKind::Md5, true, sys.path());
    const Outcomes cached = RunOnce(input, DigestKind::Md5, false, sys.path());
    EXPECT_GT(cached.ahead, 0);
    EXPECT_EQ(cached.lines, alone.lines);
    bool evicted = true;
    for (const QString &path : paths)
        evicted = Evict(path) && evicted;
    if (evicted) {
        const Outcomes fromDisk = RunOnce(input, DigestKind::Md5, false, sys.path());
        EXPECT_EQ(fromDisk.lines, alone.lines);
    }

    QTemporaryDir noSpinning;
    EXPECT_EQ(RunOnce(RunInput::Selection({paths.last()}), DigestKind::Md5, false, noSpinning.path()).ahead, 0);
}

// The lookup of a spinning disk: a partition goes up to its disk; a device
// of its own answers for itself; one the tree does not know does not spin.
TEST(SideBySideTest, SpinningDiskLookup)
{
    QTemporaryDir sys;
    QDir root(sys.path());
    const auto device = [&](const QString &node, const char *rotational) {
        ASSERT_TRUE(root.mkpath(node + u"/queue"_s));
        Write(root.filePath(node + u"/queue/rotational"_s), rotational);
    };
    device(u"devices/pci0/block/sda"_s, "1\n");
    device(u"devices/pci0/block/nvme0n1"_s, "0\n");
    device(u"devices/virtual/block/dm-0"_s, "1\n");
    ASSERT_TRUE(root.mkpath(u"devices/pci0/block/sda/sda2"_s) && root.mkpath(u"devices/pci0/block/nvme0n1/nvme0n1p1"_s));
    Write(root.filePath(u"devices/pci0/block/sda/sda2/partition"_s), "2\n");
    Write(root.filePath(u"devices/pci0/block/nvme0n1/nvme0n1p1/partition"_s), "1\n");
    ASSERT_TRUE(root.mkpath(u"dev/block"_s));
    const struct {
        const char *number;
        const char *target; // relative, as the kernel links them
    } links[] = {{"8:0", "../../devices/pci0/block/sda"}, {"8:2", "../../devices/pci0/block/sda/sda2"},
                 {"259:1", "../../devices/pci0/block/nvme0n1/nvme0n1p1"}, {"253:0", "../../devices/virtual/block/dm-0"}};
    for (const auto &l : links)
        ASSERT_TRUE(QFile::link(QString::fromLatin1(l.target), root.filePath(u"dev/block/"_s + QString::fromLatin1(l.number))));

    const struct {
        unsigned major, minor;
        bool spins;
    } rows[] = {{8, 0, true}, {8, 2, true}, {259, 1, false}, {253, 0, true}, {0, 45, false}, {8, 3, false}};
    for (const auto &row : rows)
        EXPECT_EQ(DeviceSpins(makedev(row.major, row.minor), sys.path()), row.spins) << row.major << ":" << row.minor;
}

// 1,000 small files, some empty, some missing.
QStringList ThousandFiles(const QDir &dir)
{
    QStringList paths;
    for (int i = 0; i < 1000; ++i) {
        paths << dir.filePath(QStringLiteral("s%1.bin").arg(i));
        if (i % 97 != 5)
            Write(paths.last(), Pattern(i % 10 == 3 ? 0 : 2000 + i, i));
    }
    return paths;
}

// An abort or a close once 300 lines are written, in a run of the files and
// in a verification of a list of them. Side by side, the run ends as it does
// one at a time, although most files were digested ahead: after an abort or
// a close in a run of files every later file gets the line an abort gives
// (the abort line, a missing file's, an empty file's result); so does every
// later entry of a verification after an abort, while a close ends the
// verification before its next entry, with no marks and no box.
TEST(SideBySideTest, AnAbortOrACloseInTheMiddleOfAThousandFiles)
{
    QTemporaryDir temp, noSpinning;
    const QDir dir(temp.path());
    const QStringList paths = ThousandFiles(dir);
    QByteArray list;
    for (const QString &path : paths) {
        const QByteArray bytes = Contents(path);
        list += Md5Hex(bytes.isNull() ? "gone" : bytes) + "  "
            + QFileInfo(path).fileName().toUtf8() + "\n";
    }
    Write(dir.filePath(u"list.md5"_s), list);
    const struct {
        const char *name;
        bool verification, close;
    } rows[] = {
        {"an abort in a run of files", false, false},
        {"a close in a run of files", false, true},
        {"an abort in a verification", true, false},
        {"a close in a verification", true, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const RunInput input = RunInput::Selection(row.verification ? QStringList(dir.filePath(u"list.md5"_s)) : paths);
        const qsizetype lines = row.verification && row.close ? 300 : 1000;
        Outcomes both[2];
        for (bool oneAtATime : {true, false}) {
            PaneHost host;
            RunHooks hooks;
            hooks.OneAtATime = oneAtATime;
            hooks.SysRoot = noSpinning.path();
            RunController run(host, hooks);
            host.onPass = [&](int) {
                if (host.lines.size() == 300)
                    row.close ? run.RequestClose() : run.RequestAbort();
            };
            run.ClearRequests();
            run.Run(input, DigestKind::Md5);
            ASSERT_EQ(host.lines.size(), lines);
            if (lines > 300) {
                EXPECT_TRUE(host.lines.at(300).endsWith(u" ==> 計算中斷 "_s)) << host.lines.at(300).toStdString();
            }
            EXPECT_EQ(oneAtATime, run.DigestedAhead() == 0);
            both[oneAtATime] = {host.lines, host.marks, host.boxes, {}, 0};
        }
        EXPECT_EQ(both[0].lines, both[1].lines);
        EXPECT_EQ(both[0].marks, both[1].marks);
        EXPECT_EQ(both[0].boxes, both[1].boxes);
        EXPECT_EQ(both[0].marks.isEmpty(), !row.verification || row.close);
    }
}

// A pause holds every thread: while it is open no file is opened or read;
// after it the run goes on and ends as it would have.
TEST(SideBySideTest, APauseHoldsAllWork)
{
    QTemporaryDir temp, noSpinning;
    const RunInput input = RunInput::Selection(ThousandFiles(QDir(temp.path())));
    std::atomic<int> calls{0};
    class Counted final : public ChunkReader {
    public:
        Counted(std::unique_ptr<ChunkReader> file, std::atomic<int> &calls) : file(std::move(file)), calls(calls) {}
        qint64 Open() override { ++calls; return file->Open(); }
        // Slow enough that the threads are still at work when the pause comes.
        qint64 Read(unsigned char *data, qint64 maxBytes, qint64 offset) override
        {
            ++calls;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return file->Read(data, maxBytes, offset);
        }

    private:
        std::unique_ptr<ChunkReader> file;
        std::atomic<int> &calls;
    };
    QStringList both[2];
    for (bool oneAtATime : {true, false}) {
        PaneHost host;
        RunHooks hooks;
        hooks.OneAtATime = oneAtATime;
        hooks.SysRoot = noSpinning.path();
        hooks.ReadFile = [&calls](const QString &path) { return std::make_unique<Counted>(OpenDiskFile(path), calls); };
        RunController run(host, hooks);
        bool paused = false;
        int during = -1;
        host.onPass = [&](int) {
            if (paused || host.lines.size() != 200)
                return;
            paused = true;
            run.Pause([&] {
                // What was under way when the pause came ends first.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                const int before = calls;
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                during = calls - before;
                return false;
            });
        };
        run.ClearRequests();
        run.Run(input, DigestKind::Md5);
        EXPECT_TRUE(paused);
        if (!oneAtATime) {
            EXPECT_EQ(during, 0);
        }
        EXPECT_GT(run.DigestedAhead(), oneAtATime ? -1 : 700);
        both[oneAtATime] = host.lines;
    }
    ASSERT_EQ(both[0].size(), 1000);
    EXPECT_EQ(both[0], both[1]);
}

// A file whose read hangs: an abort while its line is awaited gives it and
// every later file their abort lines at once; the run ends without waiting
// for the thread held in the read, which ends on its own once the read
// returns, after the run and its controller are gone.
TEST(SideBySideTest, AFileWhoseReadHangsHoldsNeitherTheRunNorItsEnd)
{
    QTemporaryDir temp, noSpinning;
    const QDir dir(temp.path());
    Write(dir.filePath(u"a.bin"_s), Pattern(1000, 3));
    QStringList paths = {dir.filePath(u"a.bin"_s), dir.filePath(u"hung.bin"_s)};
    paths += MixedFiles(dir);
    const auto gate = std::make_shared<ReadGate>();
    auto opens = std::make_shared<std::atomic<int>>(0);
    RunHooks hooks;
    hooks.SysRoot = noSpinning.path();
    // The first open of hung.bin (a side-by-side thread's) hangs in its
    // read; any later one (the abort's) does not.
    hooks.ReadFile = [gate, opens](const QString &path) -> std::unique_ptr<ChunkReader> {
        if (!path.endsWith(u"hung.bin"_s))
            return OpenDiskFile(path);
        if ((*opens)++ == 0)
            return std::make_unique<GatedReader>(gate, Pattern(5000, 1));
        auto free = std::make_shared<ReadGate>();
        free->gatesRead = false;
        return std::make_unique<GatedReader>(free, Pattern(5000, 1));
    };
    {
        PaneHost host;
        RunController run(host, hooks);
        host.onPass = [&](int) {
            if (host.lines.size() == 1 && gate->Is(&ReadGate::reading))
                run.RequestAbort();
        };
        run.ClearRequests();
        run.Run(RunInput::Selection(paths), DigestKind::Md5);
        ASSERT_EQ(host.lines.size(), paths.size());
        EXPECT_EQ(host.lines.at(0), u"MD5 (a.bin) = "_s + QString::fromLatin1(Md5Hex(Pattern(1000, 3)).toUpper()));
        EXPECT_EQ(host.lines.at(1), u"MD5 (hung.bin) ==> 計算中斷 "_s);
        // f0.bin is empty: nothing to stop, its result line.
        EXPECT_EQ(host.lines.at(2), u"MD5 (f0.bin) = D41D8CD98F00B204E9800998ECF8427E"_s);
        for (qsizetype i = 3; i < host.lines.size(); ++i)
            EXPECT_TRUE(host.lines.at(i).endsWith(u" ==> 計算中斷 "_s)) << host.lines.at(i).toStdString();
    }
    gate->Open();
    EXPECT_TRUE(gate->WaitFor(&ReadGate::closed));
}

} // namespace
