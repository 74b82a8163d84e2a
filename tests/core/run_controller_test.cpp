// The run controller without a window: files, a folder tree and check files
// run through one loop on the run's thread, watched by a test observer in
// the window's place; abort, pause and close requests come in while a.bin is
// being read (its read waits for the test), as the window's commands come in.
// Every row gives the pane's lines, the verdict marks, the closing box and
// the status panels exactly; the digests are worked out independently.
#include "GatedReader.h"
#include "RunController.h"
#include "RunWatcher.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

QString Hex(const QByteArray &bytes, QCryptographicHash::Algorithm algorithm)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, algorithm).toHex().toUpper());
}

QString Md5(const QByteArray &bytes) { return Hex(bytes, QCryptographicHash::Md5); }

const QByteArray Alpha(40000, 'a');
const QByteArray Bravo = "bravo";
const QString Aborted = QStringLiteral(" ==> 計算中斷 ");

QString CannotOpen(const QString &name)
{
    return QStringLiteral("檔案(%1)無法開啟，可能不存在或為目錄").arg(name);
}

// What the test does once a.bin is open and its first read has started (the
// read waits until the test lets it go, after the action).
struct Action {
    enum class Kind { None, Abort, Close, Pause };
    Kind kind = Kind::None;
    int openSeconds = 0;   // the clock moves on while a.bin is open
    int pausedSeconds = 0; // and while the pause dialog is open
    bool abortFromPause = false;
};

struct Case {
    const char *name;
    // Builds the input in the folder given.
    std::function<RunInput(const QDir &)> input;
    Action action;
    QStringList lines;
    QStringList marks;
    QStringList boxes;
    QStringList modes = {};
    // Panel 0's seconds and the percentage's colour as the run leaves them;
    // elapsed -1: no file set them.
    qint64 elapsed = 0;
    bool yellow = true;
};

RunInput Files(const QDir &dir, std::initializer_list<const char *> names)
{
    QStringList paths;
    for (const char *name : names)
        paths << dir.filePath(QString::fromUtf8(name));
    return RunInput::Selection(paths);
}

RunInput Check(const QDir &dir, const char *name, const QByteArray &text)
{
    QFile file(dir.filePath(QString::fromUtf8(name)));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        ADD_FAILURE() << "cannot write " << name;
    file.close();
    // A list of any other name is read in whichever form each line has.
    const RunInput known = RunInput::Selection({file.fileName()});
    return known.kind == RunInput::Kind::CheckFile ? known : RunInput::CheckFile(file.fileName());
}

const Action AbortInA{Action::Kind::Abort};
const Action CloseInA{Action::Kind::Close};

const QByteArray MatchingList = Md5(Alpha).toLatin1() + "  a.bin\n" + Md5(Bravo).toLatin1() + "  sub/b.bin\n";

std::vector<Case> Cases()
{
    const QString a = QStringLiteral("MD5 (a.bin) = ") + Md5(Alpha);
    const QString b = QStringLiteral("MD5 (b.bin) = ") + Md5(Bravo);
    const QString empty = QStringLiteral("MD5 (empty.bin) = ") + Md5(QByteArray());
    const QString sha3 = Hex(Bravo, QCryptographicHash::Sha3_256);
    return {
        {"files in place, in order, each with its line",
         [](const QDir &d) { return Files(d, {"a.bin", "missing.bin", "empty.bin", "sub/b.bin"}); }, {},
         {a, CannotOpen(u"missing.bin"_s), empty, b}, {}, {}},
        {"a folder tree, walked depth first",
         [](const QDir &d) { return RunInput::Folders({d.path()}); }, {},
         {a, empty, b}, {}, {}},
        {"a check file: match, mismatch, missing file, a line in no form",
         [](const QDir &d) {
             return Check(d, "list.md5sums",
                          "MD5 (a.bin) = " + Md5(Alpha).toLatin1() + "\n"
                          "MD5 (sub/b.bin) = " + Md5("other").toLatin1() + "\n"
                          "MD5 (gone.bin) = " + Md5(Bravo).toLatin1() + "\n"
                          "no checksum here\n");
         },
         {},
         {a, b, CannotOpen(u"gone.bin"_s), QStringLiteral("第 4 行無法辨識：no checksum here")},
         {u"0:match"_s, u"1:differs"_s, u"2:unreadable"_s, u"3:unreadable"_s}, {}, {u"MD5"_s}},
        {"a check file that matches throughout",
         [](const QDir &d) { return Check(d, "list.md5", MatchingList); }, {},
         {a, b}, {u"0:match"_s, u"1:match"_s}, {u"info: 檢查結果報告: 完成檢查, 完全吻合"_s}, {u"MD5"_s}},
        {"a digest-first line tried with each checksum of its length until one matches",
         [sha3](const QDir &d) { return Check(d, "list.txt", sha3.toLatin1() + "  sub/b.bin\n"); }, {},
         {u"SHA3-256 (b.bin) = "_s + sha3}, {u"0:match"_s}, {u"info: 檢查結果報告: 完成檢查, 完全吻合"_s},
         {u"SHA3-256"_s}},
        {"a digest-first line that matches none of its length: the first one's line",
         [](const QDir &d) { return Check(d, "list.txt", QByteArray(64, 'f') + "  sub/b.bin\n"); }, {},
         {u"SHA256 (b.bin) = "_s + Hex(Bravo, QCryptographicHash::Sha256)}, {u"0:differs"_s}, {}, {u"SHA256"_s}},
        {"a check file without entries",
         [](const QDir &d) { return Check(d, "list.md5", "; nothing\n\n"); }, {},
         {}, {}, {u"info: 檢查結果報告: 檢查檔中沒有列出任何檔案"_s}, {u"MD5"_s}, -1, false},
        {"a file that is no check file",
         [](const QDir &d) { return Check(d, "image.md5", QByteArray(1000, '\0')); }, {},
         {}, {}, {u"warning: 驗證檢查檔: 「image.md5」不是檢查檔"_s}, {u"MD5"_s}, -1, false},
        {"a check file that cannot be opened",
         [](const QDir &d) { return RunInput::CheckFile(d.filePath(u"absent.txt"_s)); }, {},
         {}, {}, {u"error: : Cannot open file \"%1\". "_s}, {}, -1, false},
        {"an abort mid-run: every file after it gets its line all the same",
         [](const QDir &d) { return Files(d, {"a.bin", "sub/b.bin", "empty.bin", "missing.bin"}); }, AbortInA,
         {u"MD5 (a.bin)"_s + Aborted, u"MD5 (b.bin)"_s + Aborted, empty, CannotOpen(u"missing.bin"_s)}, {}, {},
         {}, 0, false},
        {"an abort mid-verification: marks, and no box",
         [](const QDir &d) { return Check(d, "list.md5", MatchingList); }, AbortInA,
         {u"MD5 (a.bin)"_s + Aborted, u"MD5 (b.bin)"_s + Aborted}, {u"0:unreadable"_s, u"1:unreadable"_s}, {},
         {u"MD5"_s}, 0, false},
        {"an abort during a walk: no further entry is taken",
         [](const QDir &d) { return RunInput::Folders({d.path()}); }, AbortInA,
         {u"MD5 (a.bin)"_s + Aborted}, {}, {}, {}, 0, true},
        {"a pause is left out of the file's time",
         [](const QDir &d) { return Files(d, {"a.bin"}); }, {Action::Kind::Pause, 3, 10, false},
         {a}, {}, {}, {}, 3, true},
        {"a pause that ends in an abort",
         [](const QDir &d) { return Files(d, {"a.bin", "empty.bin"}); }, {Action::Kind::Pause, 2, 3, true},
         // The empty file was the last job: its time, and the red it left.
         {u"MD5 (a.bin)"_s + Aborted, empty}, {}, {}, {}, 0, false},
        {"panel 0 keeps the last file's time, not a slower one's before it",
         [](const QDir &d) { return Files(d, {"a.bin", "sub/b.bin"}); }, {Action::Kind::None, 5, 0, false},
         {a, b}, {}, {}, {}, 0, true},
        {"a file that cannot be opened changes no panel",
         [](const QDir &d) { return Files(d, {"a.bin", "missing.bin"}); }, {Action::Kind::None, 5, 0, false},
         {a, CannotOpen(u"missing.bin"_s)}, {}, {}, {}, 5, true},
        {"a close during a run of files: the rest get their lines",
         [](const QDir &d) { return Files(d, {"a.bin", "empty.bin", "sub/b.bin"}); }, CloseInA,
         {u"MD5 (a.bin)"_s + Aborted, empty, u"MD5 (b.bin)"_s + Aborted}, {}, {}, {}, 0, false},
        {"a close during a verification: it ends after the entry in work, no marks, no box",
         [](const QDir &d) { return Check(d, "list.md5", MatchingList); }, CloseInA,
         {u"MD5 (a.bin)"_s + Aborted}, {}, {}, {u"MD5"_s}, 0, true},
    };
}

TEST(RunControllerTest, EveryKindOfRunThroughOneLoop)
{
    for (const Case &row : Cases()) {
        SCOPED_TRACE(row.name);
        QTemporaryDir temp;
        ASSERT_TRUE(temp.isValid());
        const QDir dir(temp.path());
        ASSERT_TRUE(dir.mkpath(QStringLiteral("sub")));
        for (const auto &[name, bytes] : {std::pair{"a.bin", Alpha}, {"empty.bin", QByteArray()}, {"sub/b.bin", Bravo}}) {
            QFile file(dir.filePath(QString::fromUtf8(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        const RunInput input = row.input(dir);

        std::atomic<qint64> now{5000};
        auto gate = std::make_shared<ReadGate>();
        const bool gated = row.action.kind != Action::Kind::None || row.action.openSeconds > 0;
        gate->open = !gated;
        const QString a = dir.filePath(QStringLiteral("a.bin"));
        RunHooks hooks;
        hooks.Clock = [&now] { return now.load(); };
        hooks.Workers = 2;
        // Every file is opened after an abort, however busy the machine.
        hooks.AbortDeadlineMs = 600000;
        hooks.ReadFile = [&](const QString &path) -> std::unique_ptr<ChunkReader> {
            if (path == a)
                return std::make_unique<GatedReader>(gate, Alpha);
            return OpenDiskFile(path);
        };
        RunController run(hooks);
        RunWatcher watcher;
        bool acted = false;
        watcher.onSnapshot = [&](RunController &r) {
            if (!gated || acted || !watcher.shownOpen || !gate->Is(&ReadGate::reading))
                return;
            acted = true;
            now += row.action.openSeconds;
            switch (row.action.kind) {
            case Action::Kind::None:
                break;
            case Action::Kind::Abort:
                r.RequestAbort();
                break;
            case Action::Kind::Close:
                r.RequestClose();
                break;
            case Action::Kind::Pause:
                r.Pause();
                now += row.action.pausedSeconds;
                if (row.action.abortFromPause)
                    r.RequestAbort();
                else
                    r.Resume();
                break;
            }
            gate->Open();
        };
        run.ClearRequests();
        watcher.Run(run, input);

        EXPECT_EQ(watcher.lines, row.lines);
        EXPECT_EQ(watcher.marks, row.marks);
        QStringList boxes = row.boxes;
        // The system's words for a failed open are its own: compared up to them.
        if (!boxes.isEmpty() && boxes.first().contains(QStringLiteral("%1"))) {
            boxes.first() = boxes.first().arg(dir.filePath(QStringLiteral("absent.txt")));
            ASSERT_EQ(watcher.boxes.size(), 1);
            watcher.boxes.first().truncate(boxes.first().size());
        }
        EXPECT_EQ(watcher.boxes, boxes);
        EXPECT_EQ(watcher.modes, row.modes);
        EXPECT_FALSE(run.Running());
        EXPECT_EQ(watcher.elapsed, row.elapsed);
        EXPECT_EQ(watcher.yellow, row.yellow);
        EXPECT_FALSE(watcher.counts);
        // What each file's work computed stays with the run, one entry per
        // result line.
        qsizetype digested = 0;
        for (const QString &line : watcher.lines)
            digested += line.startsWith(QStringLiteral("第 ")) ? 0 : 1;
        EXPECT_EQ(run.Entries().size(), digested);
    }
}

// The next run starts with the requests of the last one cleared, and its
// entries replace the last run's.
TEST(RunControllerTest, TheNextRunStartsAfresh)
{
    QTemporaryDir temp;
    const QString path = temp.filePath(QStringLiteral("b.bin"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Bravo);
    file.close();

    RunHooks hooks;
    hooks.AbortDeadlineMs = 600000;
    RunController run(hooks);
    RunWatcher watcher;
    run.RequestClose();
    watcher.Run(run, RunInput::Selection({path, path}));
    EXPECT_EQ(watcher.lines, QStringList({u"MD5 (b.bin)"_s + Aborted, u"MD5 (b.bin)"_s + Aborted}));

    RunWatcher again;
    run.ClearRequests();
    again.Run(run, RunInput::Selection({path}));
    EXPECT_EQ(again.lines, QStringList({u"MD5 (b.bin) = "_s + Md5(Bravo)}));
    ASSERT_EQ(run.Entries().size(), 1);
    EXPECT_EQ(run.Entries().first().Outcome.digest, Md5(Bravo));
    EXPECT_EQ(run.Entries().first().Outcome.OpenedPath, path);
}

// A run never starts inside another: a second Start during the first does
// nothing, and a pause outside a run holds nothing.
TEST(RunControllerTest, NoRunInsideARun)
{
    QTemporaryDir temp;
    const QString path = temp.filePath(QStringLiteral("a.bin"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Alpha);
    file.close();

    RunController run;
    run.Pause();
    EXPECT_EQ(run.Requested(), RunController::Request::None);
    RunWatcher watcher;
    bool again = false;
    watcher.onSnapshot = [&](RunController &r) {
        if (!again)
            r.Start(RunInput::Selection({path}), DigestKind::Md5, false);
        again = true;
    };
    watcher.Run(run, RunInput::Selection({path}));
    EXPECT_EQ(watcher.lines, QStringList({u"MD5 (a.bin) = "_s + Md5(Alpha)}));
    EXPECT_FALSE(run.Running());
}

} // namespace
