// Every run of the table gives, in run order, the lines worked out apart
// from any run (the engines on the same bytes), whatever the files (empty,
// large, missing, a folder, a FIFO, a file cut while read, a tree) and
// checksums, with a verification's marks and box; on a spinning disk too.
// The lookup of spinning disks on a tree of its own.
#include "AnyDigest.h"
#include "RunController.h"
#include "RunWatcher.h"
#include "SpinningDisk.h"
#include "TestBytes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/sysmacros.h>

using namespace Qt::StringLiterals;

namespace {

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

// What the engines give for the bytes, in the run's own letters: the
// digest computed apart from any run.
QString Name(const QString &path) { return QFileInfo(path).fileName(); }

// The line of a path in a run of files, worked out from the file itself.
QString ExpectedLine(DigestKind kind, const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return u"檔案(%1)無法開啟，可能不存在或為目錄"_s.arg(Name(path));
    if (Name(path).startsWith(u"cut"_s))
        return DigestTag(kind) + u" ("_s + Name(path) + u") ==> 讀取錯誤 "_s;
    return DigestTag(kind) + u" ("_s + Name(path) + u") = "_s + DigestOf(kind, Contents(path));
}

struct Outcomes {
    QStringList lines, marks, boxes, entries;
};

Outcomes RunOnce(const RunInput &input, DigestKind kind, const QString &sysRoot)
{
    RunHooks hooks;
    hooks.ReadFile = ReadWithCuts;
    hooks.SysRoot = sysRoot;
    RunController run(hooks);
    RunWatcher watcher;
    run.ClearRequests();
    watcher.Run(run, input, kind);
    Outcomes out{watcher.lines, watcher.marks, watcher.boxes, {}};
    for (const RunEntry &entry : run.Entries())
        out.entries << QStringLiteral("%1 %2 %3 %4").arg(entry.Path).arg(int(entry.Outcome.end)).arg(entry.Outcome.digest, entry.Outcome.OpenedPath);
    return out;
}

struct Expected {
    QStringList lines, marks, boxes;
};

struct Case {
    const char *name;
    DigestKind kind;
    // Builds the input in the folder given, and what the run must show.
    std::function<RunInput(const QDir &, DigestKind, Expected &)> input;
};

RunInput FilesIn(const QStringList &paths, DigestKind kind, Expected &expected)
{
    for (const QString &path : paths)
        expected.lines << ExpectedLine(kind, path);
    return RunInput::Selection(paths);
}

// The files of a folder in the walk's order: by the bytes of their names.
QStringList FilesOf(const QDir &dir)
{
    QStringList names = dir.entryList(QDir::Files | QDir::Hidden);
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a.toUtf8() < b.toUtf8(); });
    QStringList paths;
    for (const QString &name : names)
        paths << dir.filePath(name);
    return paths;
}

std::vector<Case> Cases()
{
    const auto withExtra = [](const QDir &d, QStringList extra) {
        QStringList paths = MixedFiles(d);
        paths.insert(3, extra.takeFirst());
        paths += extra;
        return paths;
    };
    const auto mixed = [](const QDir &d, DigestKind kind, Expected &e) { return FilesIn(MixedFiles(d), kind, e); };
    return {
        {"files of mixed sizes, MD5", DigestKind::Md5, mixed},
        {"files of mixed sizes, SHA-256", DigestKind::Sha256, mixed},
        {"files of mixed sizes, CRC-32", DigestKind::Crc32, mixed},
        {"files of mixed sizes, XXH128", DigestKind::Xxh128, mixed},
        {"missing, a folder, a FIFO and a file cut while read among them", DigestKind::Md5,
         [withExtra](const QDir &d, DigestKind kind, Expected &e) {
             Write(d.filePath(u"cut.bin"_s), Pattern(300000, 7));
             mkfifo(QFile::encodeName(d.filePath(u"fifo"_s)).constData(), 0600);
             return FilesIn(withExtra(d, {d.filePath(u"missing.bin"_s), d.path(), d.filePath(u"fifo"_s), d.filePath(u"cut.bin"_s)}),
                            kind, e);
         }},
        {"a file cut while read, SHA-256", DigestKind::Sha256,
         [withExtra](const QDir &d, DigestKind kind, Expected &e) {
             Write(d.filePath(u"cut.bin"_s), Pattern(300000, 7));
             return FilesIn(withExtra(d, {d.filePath(u"cut.bin"_s)}), kind, e);
         }},
        {"a folder tree", DigestKind::Md5,
         [](const QDir &d, DigestKind kind, Expected &e) {
             d.mkpath(u"a/b"_s);
             MixedFiles(QDir(d.filePath(u"a"_s)));
             MixedFiles(QDir(d.filePath(u"a/b"_s)), u"x"_s);
             for (const QString &path : FilesOf(QDir(d.filePath(u"a"_s))) + FilesOf(QDir(d.filePath(u"a/b"_s))))
                 e.lines << ExpectedLine(kind, path);
             return RunInput::Folders({d.path()});
         }},
        {"a check file of matches, mismatches and a missing file", DigestKind::Md5,
         [](const QDir &d, DigestKind kind, Expected &e) {
             const QStringList paths = MixedFiles(d);
             QByteArray list;
             for (qsizetype i = 0; i < paths.size(); ++i) {
                 const QByteArray digest = Md5Hex(i % 3 == 1 ? "not it" : Contents(paths.at(i)));
                 list += digest + "  " + Name(paths.at(i)).toUtf8() + "\n";
                 e.lines << ExpectedLine(kind, paths.at(i));
                 e.marks << u"%1:%2"_s.arg(i).arg(i % 3 == 1 ? u"differs"_s : u"match"_s);
             }
             list += Md5Hex("") + "  gone.bin\n";
             e.lines << ExpectedLine(kind, d.filePath(u"gone.bin"_s));
             e.marks << u"%1:unreadable"_s.arg(paths.size());
             Write(d.filePath(u"list.md5"_s), list);
             return RunInput::Selection({d.filePath(u"list.md5"_s)});
         }},
        {"a check file of several checksums, one line tried with each of its length", DigestKind::Md5,
         [](const QDir &d, DigestKind, Expected &e) {
             const QStringList paths = MixedFiles(d);
             QByteArray list;
             for (qsizetype i = 0; i < paths.size(); ++i) {
                 const QByteArray bytes = Contents(paths.at(i));
                 const QByteArray name = Name(paths.at(i)).toUtf8();
                 const DigestKind kind = i % 2 ? DigestKind::Sha256 : DigestKind::Md5;
                 list += DigestTag(kind).toUtf8() + " (" + name + ") = " + DigestOf(kind, bytes).toLower().toUtf8() + "\n";
                 e.lines << ExpectedLine(kind, paths.at(i));
                 e.marks << u"%1:match"_s.arg(i);
             }
             list += DigestOf(DigestKind::Sha3_256, Contents(paths.last())).toLower().toUtf8() + "  "
                 + Name(paths.last()).toUtf8() + "\n";
             e.lines << ExpectedLine(DigestKind::Sha3_256, paths.last());
             e.marks << u"%1:match"_s.arg(paths.size());
             e.boxes << u"info: 檢查結果報告: 完成檢查, 完全吻合"_s;
             Write(d.filePath(u"list.txt"_s), list);
             return RunInput::CheckFile(d.filePath(u"list.txt"_s));
         }},
    };
}

TEST(RunOrderTest, EveryRunGivesTheLinesTheEnginesGiveInRunOrder)
{
    QTemporaryDir noSpinning; // a device tree that knows no disk
    for (const Case &row : Cases()) {
        SCOPED_TRACE(row.name);
        QTemporaryDir temp;
        ASSERT_TRUE(temp.isValid());
        Expected expected;
        const RunInput input = row.input(QDir(temp.path()), row.kind, expected);
        const Outcomes run = RunOnce(input, row.kind, noSpinning.path());
        EXPECT_EQ(run.lines, expected.lines);
        EXPECT_EQ(run.marks, expected.marks);
        EXPECT_EQ(run.boxes, expected.boxes);
        EXPECT_EQ(run.entries.size(), expected.lines.size());
        EXPECT_GE(expected.lines.size(), 10);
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

// On a spinning disk, files in memory and files read from the disk (one at
// a time) give the lines the engines give.
TEST(RunOrderTest, ASpinningDisk)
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
    Expected expected;
    const RunInput input = FilesIn(paths, DigestKind::Md5, expected);

    EXPECT_TRUE(InMemory(paths.last()));
    EXPECT_EQ(RunOnce(input, DigestKind::Md5, sys.path()).lines, expected.lines);
    bool evicted = true;
    for (const QString &path : paths)
        evicted = Evict(path) && evicted;
    if (evicted) {
        EXPECT_EQ(RunOnce(input, DigestKind::Md5, sys.path()).lines, expected.lines);
    }
}

// The lookup of a spinning disk: a partition goes up to its disk; a device
// of its own answers for itself; one the tree does not know does not spin.
TEST(RunOrderTest, SpinningDiskLookup)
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

} // namespace
