// The folder walk: depth first, a folder's files in name order before its
// subfolders in name order; links to folders are entries, never followed;
// hidden and special files are entries; paths that are no folder stand in
// place. The walk on its own thread gives the same entries.
#include "FolderWalk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class FolderWalkTest : public testing::Test {
protected:
    QTemporaryDir dir;

    QString Path(const QString &name) const { return dir.filePath(name); }

    void File(const QString &name)
    {
        QDir().mkpath(QFileInfo(Path(name)).path());
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    void Link(const QString &target, const QString &name)
    {
        ASSERT_EQ(symlink(QFile::encodeName(target).constData(), QFile::encodeName(Path(name)).constData()), 0);
    }

    // A small tree: hidden files, names whose byte order differs from a
    // language's order, a link back to the top (a loop), a link to a file, a
    // dangling link, a FIFO and an empty folder.
    void SmallTree()
    {
        for (const char *name : {"t/b.txt", "t/a.txt", "t/.hidden", "t/Z.txt", "t/sub1/x.txt",
                                 "t/sub1/deeper/y.txt", "t/sub0/w.txt", "t/.dot/v.txt", "t/sub1/.h"})
            File(QString::fromUtf8(name));
        QDir().mkpath(Path(QStringLiteral("t/empty")));
        Link(Path(QStringLiteral("t")), QStringLiteral("t/loop"));
        Link(QStringLiteral("../a.txt"), QStringLiteral("t/sub0/link.txt"));
        Link(QStringLiteral("nowhere"), QStringLiteral("t/dangling"));
        ASSERT_EQ(mkfifo(QFile::encodeName(Path(QStringLiteral("t/fifo"))).constData(), 0600), 0);
    }

    QStringList Expected(std::initializer_list<const char *> names) const
    {
        QStringList paths;
        for (const char *name : names)
            paths << Path(QString::fromUtf8(name));
        return paths;
    }

    static QStringList Walk(const QStringList &roots)
    {
        DepthFirstWalk walk(roots);
        QStringList paths;
        QString path;
        while (walk.Next(path))
            paths << path;
        return paths;
    }
};

TEST_F(FolderWalkTest, FilesInNameOrderThenSubfoldersDepthFirst)
{
    SmallTree();
    const QStringList expected = Expected({"t/.hidden", "t/Z.txt", "t/a.txt", "t/b.txt", "t/dangling", "t/fifo",
                                           "t/loop", "t/.dot/v.txt", "t/sub0/link.txt", "t/sub0/w.txt",
                                           "t/sub1/.h", "t/sub1/x.txt", "t/sub1/deeper/y.txt"});
    EXPECT_EQ(Walk({Path(QStringLiteral("t"))}), expected);
}

TEST_F(FolderWalkTest, PathsThatAreNoFolderStandInPlaceAndALinkGivenIsFollowed)
{
    File(QStringLiteral("one"));
    File(QStringLiteral("d/x"));
    Link(Path(QStringLiteral("d")), QStringLiteral("dlink"));
    const QStringList roots = Expected({"one", "d", "missing", "dlink", "one"});
    EXPECT_EQ(Walk(roots), Expected({"one", "d/x", "missing", "dlink/x", "one"}));
}

TEST_F(FolderWalkTest, NamesAreDecodedByWalkEntryPath)
{
    File(QString::fromUtf8("t/中文 (1).txt"));
    EXPECT_EQ(Walk({Path(QStringLiteral("t"))}), Expected({"t/中文 (1).txt"}));
    EXPECT_EQ(WalkEntryPath(WalkOpenPath(Path(QString::fromUtf8("中")))), Path(QString::fromUtf8("中")));
}

TEST_F(FolderWalkTest, AFolderThatCannotBeListedIsAnEntryOfItsOwn)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "a folder's permissions do not hold for root";
    File(QStringLiteral("t/a"));
    File(QStringLiteral("t/locked/b"));
    ASSERT_EQ(chmod(QFile::encodeName(Path(QStringLiteral("t/locked"))).constData(), 0), 0);
    const QStringList paths = Walk({Path(QStringLiteral("t"))});
    chmod(QFile::encodeName(Path(QStringLiteral("t/locked"))).constData(), 0700);
    EXPECT_EQ(paths, Expected({"t/a", "t/locked"}));
}

TEST_F(FolderWalkTest, TheThreadedWalkGivesTheSameEntries)
{
    SmallTree();
    FolderWalk walk({Path(QStringLiteral("t")), Path(QStringLiteral("missing"))});
    QStringList paths;
    QString path;
    for (;;) {
        const FolderWalk::Step step = walk.Next(path, 1000);
        if (step == FolderWalk::Step::End)
            break;
        if (step == FolderWalk::Step::Entry)
            paths << path;
    }
    EXPECT_EQ(paths, Walk({Path(QStringLiteral("t")), Path(QStringLiteral("missing"))}));
}

// More entries than the queue holds: the walk waits for the run, and a walk
// ended early returns at once and leaves its thread to stop on its own.
TEST_F(FolderWalkTest, AWalkEndedEarlyStopsWithoutWaiting)
{
    for (int i = 0; i < 6000; ++i)
        File(QStringLiteral("t/%1").arg(i, 5, 10, QLatin1Char('0')));
    {
        FolderWalk walk({Path(QStringLiteral("t"))});
        QString path;
        FolderWalk::Step step;
        do {
            step = walk.Next(path, 1000);
        } while (step == FolderWalk::Step::Waiting);
        ASSERT_EQ(step, FolderWalk::Step::Entry);
        EXPECT_EQ(path, Path(QStringLiteral("t/00000")));
    }
}

} // namespace
