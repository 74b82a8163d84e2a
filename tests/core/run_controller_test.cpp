// The run controller without a window: files, a folder tree and check files
// run through one loop, with abort, pause and close requests coming in from
// the host's event passes, as the window's commands come in. Every row gives
// the pane's lines, the verdict marks and the closing box exactly.
#include "PaneHost.h"
#include "RunController.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

QString Hex(const QByteArray &bytes, QCryptographicHash::Algorithm algorithm)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, algorithm).toHex().toUpper());
}

QString Md5(const QByteArray &bytes) { return Hex(bytes, QCryptographicHash::Md5); }

const QByteArray Alpha(40000, 'a'); // several blocks, so that a request lands inside its job
const QByteArray Bravo = "bravo";
const QString Aborted = QStringLiteral(" ==> 計算中斷 ");

QString CannotOpen(const QString &name)
{
    return QStringLiteral("檔案(%1)無法開啟，可能不存在或為目錄").arg(name);
}

struct Case {
    const char *name;
    // Builds the input in the folder given.
    std::function<RunInput(const QDir &)> input;
    // Runs inside each event pass of the run, with the run and the clock.
    std::function<void(RunController &, int pass, qint64 &now)> onPass;
    QStringList lines;
    QStringList marks;
    QStringList boxes;
    QStringList modes = {};
    // The start of the last job as the run left it; -1: not looked at.
    qint64 jobStart = -1;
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

// Aborts once, in the first event pass of the run.
void AbortAtFirstPass(RunController &run, int pass, qint64 &)
{
    if (pass == 1)
        run.RequestAbort();
}

const QByteArray MatchingList = Md5(Alpha).toLatin1() + "  a.bin\n" + Md5(Bravo).toLatin1() + "  sub/b.bin\n";

std::vector<Case> Cases()
{
    const QString a = QStringLiteral("MD5 (a.bin) = ") + Md5(Alpha);
    const QString b = QStringLiteral("MD5 (b.bin) = ") + Md5(Bravo);
    const QString empty = QStringLiteral("MD5 (empty.bin) = ") + Md5(QByteArray());
    const QString sha3 = Hex(Bravo, QCryptographicHash::Sha3_256);
    return {
        {"files in place, in order, each with its line",
         [](const QDir &d) { return Files(d, {"a.bin", "missing.bin", "empty.bin", "sub/b.bin"}); }, nullptr,
         {a, CannotOpen(u"missing.bin"_s), empty, b}, {}, {}},
        {"a folder tree, walked depth first",
         [](const QDir &d) { return RunInput::Folders({d.path()}); }, nullptr,
         {a, empty, b}, {}, {}},
        {"a check file: match, mismatch, missing file, a line in no form",
         [](const QDir &d) {
             return Check(d, "list.md5sums",
                          "MD5 (a.bin) = " + Md5(Alpha).toLatin1() + "\n"
                          "MD5 (sub/b.bin) = " + Md5("other").toLatin1() + "\n"
                          "MD5 (gone.bin) = " + Md5(Bravo).toLatin1() + "\n"
                          "no checksum here\n");
         },
         nullptr,
         {a, b, CannotOpen(u"gone.bin"_s), QStringLiteral("第 4 行無法辨識：no checksum here")},
         {u"0+1:match"_s, u"1+1:differs"_s, u"2+1:unreadable"_s, u"3+1:unreadable"_s}, {}, {u"MD5"_s}},
        {"a check file that matches throughout",
         [](const QDir &d) { return Check(d, "list.md5", MatchingList); }, nullptr,
         {a, b}, {u"0+1:match"_s, u"1+1:match"_s}, {u"info: 檢查結果報告: 完成檢查, 完全吻合"_s}, {u"MD5"_s}},
        {"a digest-first line tried with each checksum of its length until one matches",
         [sha3](const QDir &d) { return Check(d, "list.txt", sha3.toLatin1() + "  sub/b.bin\n"); }, nullptr,
         {u"SHA3-256 (b.bin) = "_s + sha3}, {u"0+1:match"_s}, {u"info: 檢查結果報告: 完成檢查, 完全吻合"_s},
         {u"SHA3-256"_s}},
        {"a check file without entries",
         [](const QDir &d) { return Check(d, "list.md5", "; nothing\n\n"); }, nullptr,
         {}, {}, {u"info: 檢查結果報告: 檢查檔中沒有列出任何檔案"_s}, {u"MD5"_s}},
        {"a file that is no check file",
         [](const QDir &d) { return Check(d, "image.md5", QByteArray(1000, '\0')); }, nullptr,
         {}, {}, {u"warning: 驗證檢查檔: 「image.md5」不是檢查檔"_s}, {u"MD5"_s}},
        {"a check file that cannot be opened",
         [](const QDir &d) { return RunInput::CheckFile(d.filePath(u"absent.txt"_s)); }, nullptr,
         {}, {}, {u"error: : Cannot open file \"%1\". "_s}},
        {"an abort mid-run: every file after it gets its line all the same",
         [](const QDir &d) { return Files(d, {"a.bin", "sub/b.bin", "empty.bin", "missing.bin"}); },
         AbortAtFirstPass,
         {u"MD5 (a.bin)"_s + Aborted, u"MD5 (b.bin)"_s + Aborted, empty, CannotOpen(u"missing.bin"_s)}, {}, {}},
        {"an abort mid-verification: marks, and no box",
         [](const QDir &d) { return Check(d, "list.md5", MatchingList); }, AbortAtFirstPass,
         {u"MD5 (a.bin)"_s + Aborted, u"MD5 (b.bin)"_s + Aborted}, {u"0+1:unreadable"_s, u"1+1:unreadable"_s}, {}, {u"MD5"_s}},
        {"an abort during a walk: no further entry is taken",
         [](const QDir &d) { return RunInput::Folders({d.path()}); }, AbortAtFirstPass,
         {u"MD5 (a.bin)"_s + Aborted}, {}, {}},
        {"a pause is left out of the job's time",
         [](const QDir &d) { return Files(d, {"a.bin"}); },
         // Once the job has started its clock (it may first wait for its
         // file to open).
         [](RunController &run, int, qint64 &now) {
             if (now == 5000 && run.JobStartTime() == 5000)
                 run.Pause([&now] { now += 10; return false; });
         },
         {a}, {}, {}, {}, 5000 + 10},
        {"a pause that ends in an abort",
         [](const QDir &d) { return Files(d, {"a.bin", "empty.bin"}); },
         [](RunController &run, int, qint64 &now) {
             if (now == 5000 && run.JobStartTime() == 5000)
                 run.Pause([&now] { now += 3; return true; });
         },
         // The next file starts its own clock, at the time the pause ended.
         {u"MD5 (a.bin)"_s + Aborted, empty}, {}, {}, {}, 5003},
        {"a close during a run of files: the rest get their lines",
         [](const QDir &d) { return Files(d, {"a.bin", "empty.bin", "sub/b.bin"}); },
         [](RunController &run, int pass, qint64 &) {
             if (pass == 1)
                 run.RequestClose();
         },
         {u"MD5 (a.bin)"_s + Aborted, empty, u"MD5 (b.bin)"_s + Aborted}, {}, {}},
        {"a close during a verification: it ends after the entry in work, no marks, no box",
         [](const QDir &d) { return Check(d, "list.md5", MatchingList); },
         [](RunController &run, int pass, qint64 &) {
             if (pass == 1)
                 run.RequestClose();
         },
         {u"MD5 (a.bin)"_s + Aborted}, {}, {}, {u"MD5"_s}},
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

        PaneHost host;
        qint64 now = 5000;
        RunHooks hooks;
        hooks.Clock = [&now] { return now; };
        RunController run(host, hooks);
        host.onPass = [&](int pass) {
            if (row.onPass)
                row.onPass(run, pass, now);
        };
        run.ClearRequests();
        run.Run(input, DigestKind::Md5);

        EXPECT_EQ(host.lines, row.lines);
        EXPECT_EQ(host.marks, row.marks);
        QStringList boxes = row.boxes;
        // The system's words for a failed open are its own: compared up to them.
        if (!boxes.isEmpty() && boxes.first().contains(QStringLiteral("%1"))) {
            boxes.first() = boxes.first().arg(dir.filePath(QStringLiteral("absent.txt")));
            ASSERT_EQ(host.boxes.size(), 1);
            host.boxes.first().truncate(boxes.first().size());
        }
        EXPECT_EQ(host.boxes, boxes);
        EXPECT_EQ(host.modes, row.modes);
        EXPECT_EQ(host.frames, QStringList({u"start"_s, u"end"_s}));
        EXPECT_FALSE(run.Running());
        if (row.jobStart >= 0) {
            EXPECT_EQ(run.JobStartTime(), row.jobStart);
        }
        // What each job computed stays with the run, one entry per result line.
        qsizetype digested = 0;
        for (const QString &line : host.lines)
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

    PaneHost host;
    RunController run(host);
    run.RequestClose();
    run.Run(RunInput::Selection({path, path}), DigestKind::Md5);
    EXPECT_EQ(host.lines, QStringList({u"MD5 (b.bin)"_s + Aborted, u"MD5 (b.bin)"_s + Aborted}));

    host.lines.clear();
    run.ClearRequests();
    run.Run(RunInput::Selection({path}), DigestKind::Md5);
    EXPECT_EQ(host.lines, QStringList({u"MD5 (b.bin) = "_s + Md5(Bravo)}));
    ASSERT_EQ(run.Entries().size(), 1);
    EXPECT_EQ(run.Entries().first().Outcome.digest, Md5(Bravo));
    EXPECT_EQ(run.Entries().first().Outcome.OpenedPath, path);
}

// A run never starts inside another: a second Run from an event pass of the
// first does nothing, and a pause outside a run holds nothing.
TEST(RunControllerTest, NoRunInsideARun)
{
    QTemporaryDir temp;
    const QString path = temp.filePath(QStringLiteral("a.bin"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Alpha);
    file.close();

    PaneHost host;
    RunController run(host);
    bool asked = false;
    run.Pause([&] { asked = true; return true; });
    EXPECT_FALSE(asked);
    EXPECT_FALSE(run.AbortRequested());
    host.onPass = [&](int pass) {
        if (pass == 1)
            run.Run(RunInput::Selection({path}), DigestKind::Md5);
    };
    run.Run(RunInput::Selection({path}), DigestKind::Md5);
    EXPECT_EQ(host.lines, QStringList({u"MD5 (a.bin) = "_s + Md5(Alpha)}));
    EXPECT_EQ(host.frames, QStringList({u"start"_s, u"end"_s}));
}

} // namespace
