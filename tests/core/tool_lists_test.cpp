// Lists written by the checksum tools themselves (md5sum, sha*sum, b3sum,
// xxhsum, cksfv, cksum, md5deep), verified by a run as the window runs it:
// every entry matches, the box says so, and the mode follows the list. A row
// whose tool is missing is skipped, except in CI (CI set), where it fails.
// Names in other byte encodings go both ways: md5sum writes and the run
// verifies; our writer writes and md5sum -c --strict verifies.
#include "CheckFileWriter.h"
#include "FileNameBytes.h"
#include "RunController.h"
#include "RunWatcher.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString AllMatch = u"info: 檢查結果報告: 完成檢查, 完全吻合"_s;

bool InCi()
{
    return !qEnvironmentVariableIsEmpty("CI");
}

// Runs a shell command in the folder; false when it did not end cleanly.
// Runs `command` with /bin/sh in `folder`; whether it ended with status 0.
// A plain fork and exec rather than QProcess, whose child runs on in the
// test's own memory until its exec: the thread sanitizer's build of this
// test then loses track of the main thread's locks, and reports races on
// the run's state that are not there.
bool Shell(const QString &folder, const QString &command, QByteArray *out = nullptr)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return false;
    const QByteArray dir = QFile::encodeName(folder);
    const QByteArray line = command.toLocal8Bit();
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return false;
    }
    if (child == 0) {
        ::dup2(pipeFds[1], 1);
        ::dup2(pipeFds[1], 2);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        if (::chdir(dir.constData()) != 0)
            ::_exit(127);
        ::execl("/bin/sh", "sh", "-c", line.constData(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    QByteArray said;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        said.append(buffer, qsizetype(got));
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (out)
        *out = said;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The tools a row needs that are missing.
QStringList Missing(const QStringList &tools)
{
    QStringList missing;
    for (const QString &tool : tools)
        if (QStandardPaths::findExecutable(tool).isEmpty())
            missing << tool;
    return missing;
}

void WriteBytes(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.constData();
    ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(fd);
}

class ToolListsTest : public testing::Test {
protected:
    QTemporaryDir dir;
    QByteArray folder; // with its '/'

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = FileNameToBytes(dir.path()) + '/';
        ASSERT_TRUE(QDir(dir.path()).mkdir(u"sub"_s));
        WriteBytes(folder + "a.bin", QByteArray(70000, 'a'));
        WriteBytes(folder + "sub/b b (1).bin", "bravo");
    }
    void TearDown() override
    {
        // Qt cannot remove names that are not UTF-8.
        for (const QByteArray &name : byteNames)
            ::unlink((folder + name).constData());
    }

    // Verifies the list as the window's 驗證檢查檔 does (a list of any name)
    // or as a dropped check file (`dropped`): the pane, the box, the mode.
    RunWatcher Verify(const QString &list, bool dropped = false)
    {
        RunWatcher host;
        RunController run;
        const QString path = FileNameFromBytes(folder) + list;
        host.Run(run, dropped ? RunInput::Selection({path}) : RunInput::CheckFile(path), DigestKind::Md5);
        return host;
    }

    QList<QByteArray> byteNames;
};

struct ToolRow {
    const char *what;
    QStringList tools;
    const char *command; // writes the list in the folder
    const char *list;
    const char *mode;    // the mode the run leaves, by its tag; "" for none set
    int entries;
};

} // namespace

TEST_F(ToolListsTest, ListsWrittenByTheToolsVerify)
{
    const ToolRow rows[] = {
        {"md5sum", {u"md5sum"_s}, "md5sum a.bin 'sub/b b (1).bin' > MD5SUMS", "MD5SUMS", "MD5", 2},
        {"md5sum -b, unnamed", {u"md5sum"_s}, "md5sum -b a.bin 'sub/b b (1).bin' > sums.txt", "sums.txt", "MD5", 2},
        {"md5sum, .md5", {u"md5sum"_s}, "md5sum a.bin 'sub/b b (1).bin' > list.md5", "list.md5", "MD5", 2},
        {"sha1sum", {u"sha1sum"_s}, "sha1sum a.bin 'sub/b b (1).bin' > SHA1SUMS", "SHA1SUMS", "SHA1", 2},
        {"sha256sum", {u"sha256sum"_s}, "sha256sum a.bin 'sub/b b (1).bin' > SHA256SUMS", "SHA256SUMS", "SHA256",
         2},
        {"sha256sum, unnamed", {u"sha256sum"_s}, "sha256sum a.bin 'sub/b b (1).bin' > list.txt", "list.txt",
         "SHA256", 2},
        {"sha512sum", {u"sha512sum"_s}, "sha512sum a.bin 'sub/b b (1).bin' > list.sha512", "list.sha512", "SHA512",
         2},
        {"b3sum", {u"b3sum"_s}, "b3sum a.bin 'sub/b b (1).bin' > B3SUMS", "B3SUMS", "BLAKE3", 2},
        {"b3sum, unnamed", {u"b3sum"_s}, "b3sum a.bin 'sub/b b (1).bin' > list.txt", "list.txt", "BLAKE3", 2},
        {"xxhsum -H2, XXH128SUMS", {u"xxhsum"_s}, "xxhsum -H2 a.bin 'sub/b b (1).bin' > XXH128SUMS", "XXH128SUMS",
         "XXH128", 2},
        {"xxhsum -H2, .xxh128", {u"xxhsum"_s}, "xxhsum -H2 a.bin 'sub/b b (1).bin' > list.xxh128", "list.xxh128",
         "XXH128", 2},
        {"xxhsum -H2 --tag, unnamed", {u"xxhsum"_s}, "xxhsum -H2 --tag a.bin 'sub/b b (1).bin' > tagged.txt",
         "tagged.txt", "XXH128", 2},
        {"cksfv", {u"cksfv"_s}, "cksfv a.bin 'sub/b b (1).bin' > list.sfv", "list.sfv", "SFV", 2},
        {"cksum --tag, mixed", {u"cksum"_s},
         "cksum -a md5 --tag a.bin > mixed.txt && cksum -a sha256 --tag 'sub/b b (1).bin' >> mixed.txt"
         " && cksum -a sha1 --tag a.bin >> mixed.txt && cksum -a sha512 --tag 'sub/b b (1).bin' >> mixed.txt",
         "mixed.txt", "", 4},
        {"md5deep -l", {u"md5deep"_s}, "md5deep -l a.bin 'sub/b b (1).bin' > deep.txt", "deep.txt", "MD5", 2},
        {"sha256deep -l, unnamed", {u"sha256deep"_s}, "sha256deep -l a.bin 'sub/b b (1).bin' > deep.txt", "deep.txt",
         "SHA256", 2},
        // hashdeep's lists are known by their first line, whatever their
        // name, and judged by their strongest column.
        {"hashdeep -c md5,sha256 -r -l", {u"hashdeep"_s}, "hashdeep -c md5,sha256 -r -l a.bin sub > deep.hashdeep",
         "deep.hashdeep", "SHA256", 2},
        {"hashdeep -c sha1,md5 -r -l, .txt", {u"hashdeep"_s}, "hashdeep -c sha1,md5 -r -l a.bin sub > sums.txt",
         "sums.txt", "SHA1", 2},
        {"hashdeep -c md5,tiger -r -l, .txt", {u"hashdeep"_s}, "hashdeep -c md5,tiger -r -l a.bin sub > deep.txt",
         "deep.txt", "MD5", 2},
    };
    for (const ToolRow &row : rows) {
        SCOPED_TRACE(row.what);
        const QStringList missing = Missing(row.tools);
        if (!missing.isEmpty()) {
            EXPECT_FALSE(InCi()) << "missing in CI: " << missing.join(u' ').toStdString();
            std::cout << "[  SKIPPED ] " << row.what << ": " << missing.join(u' ').toStdString()
                      << " is not installed\n";
            continue;
        }
        ASSERT_TRUE(Shell(dir.path(), QString::fromUtf8(row.command)));
        for (const bool dropped : {false, true}) {
            // A dropped file is a check file only by a checksum's extension.
            const QString name = QString::fromUtf8(row.list);
            if (dropped && !CheckFileKind({name}))
                continue;
            const RunWatcher host = Verify(name, dropped);
            EXPECT_EQ(host.lines.size(), row.entries) << host.lines.join(u'\n').toStdString();
            EXPECT_EQ(host.boxes, QStringList{AllMatch}) << host.lines.join(u'\n').toStdString();
            EXPECT_EQ(host.modes.isEmpty() ? QString() : host.modes.last(), QString::fromUtf8(row.mode));
        }
    }
}

// Names in byte encodings other than UTF-8, and names that hold '\': md5sum's
// list verifies, and ours passes md5sum -c --strict.
TEST_F(ToolListsTest, NamesInAnyByteEncodingGoBothWays)
{
    if (!Missing({u"md5sum"_s}).isEmpty()) {
        EXPECT_FALSE(InCi());
        return;
    }
    struct NameRow {
        const char *what;
        QByteArray name;
    } rows[] = {
        {"Latin-1", "caf\xE9.txt"},
        {"a '\\' in the name", "system-systemd\\x2dcryptsetup.slice"},
        // "表" in Shift-JIS: its second byte is '\'.
        {"Shift-JIS", "\x95\x5C.txt"},
    };
    int n = 0;
    for (const NameRow &row : rows) {
        SCOPED_TRACE(row.what);
        // Each name in a folder of its own, which the tool is given whole.
        const QByteArray sub = "r" + QByteArray::number(++n) + '/';
        ASSERT_TRUE(QDir(dir.path()).mkdir(QString::fromLatin1(sub)));
        byteNames << sub + row.name;
        WriteBytes(folder + sub + row.name, "content of " + row.name);
        const QString subPath = dir.filePath(QString::fromLatin1(sub));

        // md5sum writes, the run verifies.
        ASSERT_TRUE(Shell(subPath, u"md5sum -- * > MD5SUMS"_s));
        const RunWatcher host = Verify(QString::fromLatin1(sub) + u"MD5SUMS"_s);
        EXPECT_EQ(host.boxes, QStringList{AllMatch}) << host.lines.join(u'\n').toStdString();

        // Our writer writes, md5sum -c --strict verifies.
        RunWatcher digested;
        RunController run;
        const QString path = FileNameFromBytes(folder + sub + row.name);
        digested.Run(run, RunInput::Selection({path}), DigestKind::Md5);
        ASSERT_EQ(run.Entries().size(), 1);
        const QString listPath = subPath + u"ours.md5"_s;
        const CheckFileText text = ComposeCheckFile(*CheckFileFormatOf(DigestKind::Md5), listPath,
                                                    {{path, run.Entries().first().Outcome.digest, DigestKind::Md5}},
                                                    u"test"_s);
        EXPECT_EQ(text.unwritable, 0);
        {
            QFile list(listPath);
            ASSERT_TRUE(list.open(QIODevice::WriteOnly));
            list.write(EncodeCheckFile(text.text));
        }
        QByteArray said;
        EXPECT_TRUE(Shell(subPath, u"md5sum -c --strict ours.md5"_s, &said)) << said.constData();
    }
}

// Our hashdeep list passes hashdeep's own audit of the unchanged folder, for
// each checksum the list can hold, and fails it once a digest is wrong. The
// list lies outside the folder, which hashdeep would otherwise walk too.
TEST_F(ToolListsTest, OurHashdeepListPassesHashdeepsAudit)
{
    if (!Missing({u"hashdeep"_s}).isEmpty()) {
        if (InCi())
            FAIL() << "hashdeep is missing in CI";
        GTEST_SKIP() << "hashdeep is not installed";
    }
    ASSERT_TRUE(QDir(dir.path()).mkpath(u"tree/sub"_s));
    WriteBytes(folder + "tree/a.bin", QByteArray(70000, 'a'));
    WriteBytes(folder + "tree/sub/c,d e.bin", "charlie");
    WriteBytes(folder + "tree/sub/empty", "");
    for (const DigestKind kind : {DigestKind::Md5, DigestKind::Sha1, DigestKind::Sha256}) {
        SCOPED_TRACE(DigestTag(kind).toStdString());
        RunWatcher digested;
        RunController run;
        digested.Run(run, RunInput::Folders({dir.filePath(u"tree"_s)}), kind);
        ASSERT_EQ(run.Entries().size(), 3);
        // The sizes as the save will have them from the run; here from disk.
        QVector<CheckFileItem> items;
        for (const RunEntry &entry : run.Entries())
            items.append({entry.Path, entry.Outcome.digest, entry.Kind, QFileInfo(entry.Path).size()});
        const QString listPath = dir.filePath(u"ours.hashdeep"_s);
        const CheckFileText text = ComposeCheckFile(HashdeepListFormat(), listPath, items, u"test"_s);
        EXPECT_EQ(text.unwritable, 0);
        WriteBytes(FileNameToBytes(listPath), EncodeCheckFile(text.text));
        QByteArray said;
        EXPECT_TRUE(Shell(dir.path(), u"hashdeep -a -k ours.hashdeep -r -l tree"_s, &said)) << said.constData();
        EXPECT_TRUE(said.contains("Audit passed")) << said.constData();
        // The same list read back verifies, judged by the checksum written.
        const RunWatcher host = Verify(u"ours.hashdeep"_s);
        EXPECT_EQ(host.boxes, QStringList{AllMatch}) << host.lines.join(u'\n').toStdString();
        EXPECT_EQ(host.modes.isEmpty() ? QString() : host.modes.last(), DigestTag(kind));

        items.first().digest = QString(DigestHexDigits(kind), u'0');
        WriteBytes(FileNameToBytes(listPath),
                   EncodeCheckFile(ComposeCheckFile(HashdeepListFormat(), listPath, items, u"test"_s).text));
        EXPECT_FALSE(Shell(dir.path(), u"hashdeep -a -k ours.hashdeep -r -l tree"_s, &said)) << said.constData();
    }
}
