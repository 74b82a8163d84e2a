// 選擇資料夾 and the walk behind --recursive: every file of a tree as one run
// in the current mode, depth first in name order, links to folders not
// followed, hidden files included, special files failing; LastDir becomes
// the folder; on 100,000 files the window keeps repainting, pauses and
// aborts, and an abort ends the walk.
#include "AppFixture.h"
#include "PauseDialog.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString FailureLine(const QString &path)
{
    return QStringLiteral("檔案(%1)無法開啟，可能不存在或為目錄").arg(path);
}

QString Md5Line(const QString &path, const QByteArray &bytes)
{
    return QStringLiteral("MD5 (%1) = %2").arg(path, Md5Hex(bytes));
}

void Link(const QString &target, const QString &path)
{
    QVERIFY(symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) == 0);
}

// Counts the paintings of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

class FolderWalkTest : public QObject {
    Q_OBJECT

private slots:
    void theItemSitsAfterChooseFiles()
    {
        AppFixture fx;
        auto form = AppFixture::NewForm();
        const QList<QAction *> items = form->Nothing->actions();
        QCOMPARE(items.value(items.indexOf(form->MNew) + 1), form->MChooseFolder);
        QCOMPARE(form->MChooseFolder->text(), QStringLiteral("選擇資料夾(&D)..."));
        QCOMPARE(form->MChooseFolder->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
        QCOMPARE(form->MChooseFolder->objectName(), QStringLiteral("MChooseFolder"));
    }

    // A small tree with a hidden file, a hidden folder, a link back to the
    // top (a loop), a link to a file, a FIFO and an empty folder.
    void aTreeRunsDepthFirstAndLastDirBecomesTheFolder()
    {
        AppFixture fx;
        const QString top = fx.dir.filePath(QStringLiteral("top"));
        fx.Write(QStringLiteral("top/b.txt"), "b");
        fx.Write(QStringLiteral("top/.hidden"), "h");
        fx.Write(QStringLiteral("top/sub/c.txt"), "c");
        fx.Write(QStringLiteral("top/.dot/d.txt"), "d");
        QDir().mkpath(top + QStringLiteral("/empty"));
        Link(top, top + QStringLiteral("/loop"));
        Link(QStringLiteral("../b.txt"), top + QStringLiteral("/sub/link.txt"));
        QVERIFY(mkfifo(QFile::encodeName(top + QStringLiteral("/fifo")).constData(), 0600) == 0);

        auto form = AppFixture::NewForm();
        FolderDialog seen;
        form->ChooseFolderDialog.Answer = [&seen, top](FolderDialog &dialog) {
            seen = dialog;
            dialog.Folder = top;
            return true;
        };
        form->MChooseFolder->trigger();
        QCOMPARE(seen.Title, QStringLiteral("選取資料夾"));
        QCOMPARE(seen.InitialDir, form->StartupDir); // no folder chosen before
        QCOMPARE(AppFixture::Lines(*form),
                 QStringList({Md5Line(top + QStringLiteral("/.hidden"), "h"), Md5Line(top + QStringLiteral("/b.txt"), "b"),
                              FailureLine(top + QStringLiteral("/fifo")), FailureLine(top + QStringLiteral("/loop")),
                              Md5Line(top + QStringLiteral("/.dot/d.txt"), "d"),
                              Md5Line(top + QStringLiteral("/sub/c.txt"), "c"),
                              Md5Line(top + QStringLiteral("/sub/link.txt"), "b")}));
        QCOMPARE(form->LastRun().size(), 7);
        QCOMPARE(AppFixture::Stored(QStringLiteral("LastDir")).toString(), top + u'/');
        QVERIFY(form->MSaveCheckFile->isEnabled());

        // The next dialog opens there; a cancelled one starts no run.
        form->Result->clear();
        form->ChooseFolderDialog.Answer = [&seen](FolderDialog &dialog) {
            seen = dialog;
            return false;
        };
        form->MChooseFolder->trigger();
        QCOMPARE(seen.InitialDir, top + u'/');
        QVERIFY(AppFixture::Lines(*form).isEmpty());
        QCOMPARE(form->LastRun().size(), 7);
    }

    // --recursive: folders walked, other paths in place, in the order given,
    // in the current mode; a lone check file is digested, not verified.
    void foldersAreWalkedAndOtherPathsRunInPlace()
    {
        AppFixture fx;
        const QString one = fx.Write(QStringLiteral("one.md5"), "1");
        fx.Write(QStringLiteral("d/x"), "x");
        fx.Write(QStringLiteral("d/e/y"), "y");
        const QString missing = fx.dir.filePath(QStringLiteral("missing"));
        auto form = AppFixture::NewForm();
        form->MShowPath->trigger();
        form->MSFV_Check->trigger();
        form->RunFolders({one, fx.dir.filePath(QStringLiteral("d")), missing});
        QCOMPARE(AppFixture::Lines(*form), QStringList({QStringLiteral("SFV (one.md5) = 83DCEFB7"),
                                                         QStringLiteral("SFV (x) = 8CDC1683"),
                                                         QStringLiteral("SFV (y) = FBDB2615"),
                                                         FailureLine(QStringLiteral("missing"))}));

        form->Result->clear();
        form->RunFolders({one});
        QCOMPARE(AppFixture::Lines(*form), QStringList(QStringLiteral("SFV (one.md5) = 83DCEFB7")));
        QVERIFY(fx.boxes.isEmpty());
    }

    // 100,000 empty files in 20 folders, at the program's own spacing of
    // event passes: while the run walks them the pane keeps being painted,
    // the pause dialog opens and lets it go on, and an abort ends the walk.
    void aLargeTreeKeepsTheWindowAliveAndAnAbortEndsTheWalk()
    {
        AppFixture fx;
        const QString top = fx.dir.filePath(QStringLiteral("large"));
        constexpr int Folders = 20;
        constexpr int Files = 100000;
        for (int f = 0; f < Folders; ++f) {
            const QString folder = top + QStringLiteral("/%1").arg(f, 2, 10, QLatin1Char('0'));
            QVERIFY(QDir().mkpath(folder));
            for (int i = 0; i < Files / Folders; ++i) {
                QFile file(folder + QStringLiteral("/%1").arg(i, 5, 10, QLatin1Char('0')));
                QVERIFY(file.open(QIODevice::WriteOnly));
            }
        }

        auto form = std::make_unique<TForm1>(); // the real spacing of event passes
        form->MShowPath->trigger();
        form->show();
        PaintCounter counter;
        form->Result->viewport()->installEventFilter(&counter);

        // Each tick of a timer that runs inside the run's event passes.
        struct Tick {
            qsizetype files;
            int paints;
        };
        QVector<Tick> ticks;
        int pauses = 0;
        QTimer watcher;
        watcher.setInterval(10);
        QObject::connect(&watcher, &QTimer::timeout, form.get(), [&] {
            if (!form->Running())
                return;
            ticks.append({form->LastRun().size(), counter.paints});
            // Once the run has gone some way: a pause that goes on, and
            // further on (and some passes later, however fast the files
            // go) a second one that aborts.
            if (pauses == 0 && form->LastRun().size() >= 2000) {
                ++pauses;
                TForm2::SetNextAnswer(TForm2::Answer::Resume);
                form->MStop->trigger();
            } else if (pauses == 1 && form->LastRun().size() >= 6000 && ticks.size() >= 12) {
                ++pauses;
                TForm2::SetNextAnswer(TForm2::Answer::Abort);
                form->MStop->trigger();
            }
        });
        watcher.start();
        form->ChooseFolderDialog.Answer = [top](FolderDialog &dialog) {
            dialog.Folder = top;
            return true;
        };
        form->MChooseFolder->trigger();
        watcher.stop();

        QCOMPARE(pauses, 2);
        QVERIFY(!form->Running());
        const qsizetype ran = form->LastRun().size();
        QVERIFY2(ran >= 6000 && ran < Files, qPrintable(QString::number(ran)));
        QCOMPARE(AppFixture::Lines(*form).size(), int(ran));
        QCOMPARE(AppFixture::Lines(*form).first(), QStringLiteral("MD5 (00000) = D41D8CD98F00B204E9800998ECF8427E"));
        // The window was alive all along: the timer ran at every stage of the
        // run, and the pane was painted again and again while lines came.
        QVERIFY2(ticks.size() >= 10, qPrintable(QString::number(ticks.size())));
        // The first pass comes early in the run, however fast the empty
        // files go (a pass every 25 ms; thousands of files may pass in one).
        QVERIFY2(ticks.first().files < Files / 10, qPrintable(QString::number(ticks.first().files)));
        int repaintsWhileRunning = 0;
        for (qsizetype i = 1; i < ticks.size(); ++i) {
            if (ticks.at(i).paints > ticks.at(i - 1).paints)
                ++repaintsWhileRunning;
        }
        QVERIFY2(repaintsWhileRunning >= 5, qPrintable(QString::number(repaintsWhileRunning)));
    }
};

QTEST_MAIN(FolderWalkTest)
#include "folder_walk_test.moc"
