// Runs started by the open dialog or a drop: the lines in order, files that
// cannot be opened, the run's frame, the caption, the last folder, and a close
// of the window in the middle of a run.
#include "AppFixture.h"
#include "FileDrop.h"

#include <QAction>
#include <QMenu>
#include <QMimeData>
#include <QTimer>

namespace {

// Fills the dialog as if the user had picked these files. FileName is the first of them, or empty
// for an empty list. Whether the dialog counts as accepted is up to the caller's own return value.
QStringList Answer(TOpenDialog &dialog, const QStringList &files)
{
    dialog.Files = files;
    dialog.FileName = files.value(0);
    return files;
}

// Sends the enter event and then the drop, the order a widget sees in a real drag. sendEvent
// delivers before it returns, so the mime data can live on the stack.
void DropOn(QWidget *target, const QStringList &files)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &f : files)
        urls << QUrl::fromLocalFile(f);
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
}

} // namespace

// In each test the fixture is declared before the form, so the form is destroyed first, while the
// fixture and its folder still exist.
class BatchTest : public QObject {
    Q_OBJECT

private slots:
    void chosenFilesAreDigestedInOrder()
    {
        AppFixture fx;
        const QString a = fx.Write(QStringLiteral("a.bin"), "alpha");
        const QString b = fx.Write(QStringLiteral("b.bin"), "bravo");
        const QString folder = fx.dir.filePath(QStringLiteral("sub"));
        QDir().mkpath(folder);
        const QString missing = fx.dir.filePath(QStringLiteral("gone.iso"));
        auto form = AppFixture::NewForm();
        int shown = 0;
        TOpenDialog seen;
        form->OpenDialog1.Answer = [&](TOpenDialog &d) {
            ++shown;
            // The copy is taken before the answer is filled in, so it holds what the form itself
            // had set.
            seen = d;
            // Five entries must give five lines in this order. The folder and the missing file get
            // a failure line without ending the run, and a.bin, listed twice, is digested twice.
            Answer(d, {b, folder, a, missing, a});
            return true;
        };
        form->MNew->trigger();
        QCOMPARE(shown, 1);
        QCOMPARE(seen.Title, QStringLiteral("選取映像檔位置"));
        QCOMPARE(seen.Filter, QStringLiteral("All Files(*.*)|*.*|EZCD Image Files(*.iso)|*.iso|"
                                             "Nero Image Files(*.nrg)|*.nrg|Cdrwin Image Files(*.bin)|*.bin"));
        QCOMPARE(seen.FilterIndex, 1);
        QCOMPARE(seen.InitialDir, form->StartupDir);
        QCOMPARE(AppFixture::Lines(*form),
                 QStringList({QStringLiteral("MD5 (%1) = %2").arg(b, Md5Hex("bravo")),
                              QStringLiteral("檔案(%1)無法開啟，可能不存在或為目錄").arg(folder),
                              QStringLiteral("MD5 (%1) = %2").arg(a, Md5Hex("alpha")),
                              QStringLiteral("檔案(%1)無法開啟，可能不存在或為目錄").arg(missing),
                              QStringLiteral("MD5 (%1) = %2").arg(a, Md5Hex("alpha"))}));
        // The caption carries the bare name of the last entry, even though the lines show full
        // paths.
        QCOMPARE(form->windowTitle(), QStringLiteral("Sumcrow - a.bin"));
        // The frame of the run must be undone at its end: the stop item hidden, the menu enabled
        // and drops accepted again.
        QVERIFY(!form->MStop->isVisible());
        QVERIFY(form->Nothing->menuAction()->isEnabled());
        QVERIFY(form->FileDrop1->EnableDrop());
        QCOMPARE(AppFixture::Stored(QStringLiteral("LastDir")).toString(), fx.dir.path() + u'/');
    }

    void crcModeAndBareNames()
    {
        AppFixture fx;
        const QString a = fx.Write(QStringLiteral("a.bin"), "123456789");
        auto form = AppFixture::NewForm();
        form->MSFV_Check->trigger();
        // The item is a toggle. A new form shows full paths, so one trigger switches to bare
        // names.
        form->MShowPath->trigger();
        AppFixture::Drop(*form, {a});
        // CBF43926 is the well-known CRC-32 check value for the text "123456789", so this
        // expectation does not rest on the program's own code.
        QCOMPARE(AppFixture::Lines(*form), QStringList(QStringLiteral("SFV (a.bin) = CBF43926")));
        QVERIFY(form->MSFV_Check->isChecked() && !form->MMD5_Check->isChecked());
    }

    // The third mode: its lines for a file, an empty file, a folder and a
    // missing file; a .sha256 file among others is an ordinary file.
    void sha256ModeLines()
    {
        AppFixture fx;
        const QString a = fx.Write(QStringLiteral("a b.bin"), QByteArray(40000, 'a'));
        const QString empty = fx.Write(QStringLiteral("e.iso"), QByteArray());
        // The expected line is the digest of this text itself, which shows that the list was read
        // as plain data and its entry "x" was not looked up.
        const QString list = fx.Write(QStringLiteral("LIST.SHA256"), "SHA256 (x) = 0\n");
        const QString folder = fx.dir.filePath(QStringLiteral("sub"));
        QDir().mkpath(folder);
        auto form = AppFixture::NewForm();
        form->MSHA256_Check->trigger();
        form->MShowPath->trigger();
        AppFixture::Drop(*form, {a, empty, folder, fx.dir.filePath(QStringLiteral("gone")), list});
        QCOMPARE(AppFixture::Lines(*form),
                 QStringList({QStringLiteral("SHA256 (a b.bin) = ") + Sha256Hex(QByteArray(40000, 'a')),
                              QStringLiteral("SHA256 (e.iso) = ") + Sha256Hex(QByteArray()),
                              QStringLiteral("檔案(sub)無法開啟，可能不存在或為目錄"),
                              QStringLiteral("檔案(gone)無法開啟，可能不存在或為目錄"),
                              QStringLiteral("SHA256 (LIST.SHA256) = ") + Sha256Hex("SHA256 (x) = 0\n")}));
        QVERIFY(form->MSHA256_Check->isChecked());
        QVERIFY(!form->MMD5_Check->isChecked() && !form->MSFV_Check->isChecked());
    }

    void cancelledDialogStartsNoRun()
    {
        AppFixture fx;
        auto form = AppFixture::NewForm();
        form->MClearScreen->trigger(); // clear the pane at the start of every run
        form->Result->setPlainText(QStringLiteral("old text"));
        form->setWindowTitle(QStringLiteral("Sumcrow - x"));
        form->OpenDialog1.Answer = [](TOpenDialog &) { return false; };
        form->MNew->trigger();
        // The pane is cleared and the caption reset although the dialog was cancelled, so both
        // happen whatever the answer is. Only the folder is left unstored.
        QVERIFY(form->Result->toPlainText().isEmpty());
        QCOMPARE(form->windowTitle(), QStringLiteral("Sumcrow"));
        QVERIFY(!AppFixture::Stored(QStringLiteral("LastDir")).isValid());
    }

    void nextDialogOpensInTheLastFolderAfterARestart()
    {
        AppFixture fx;
        const QString a = fx.Write(QStringLiteral("deep/a.bin"), "x");
        {
            auto form = AppFixture::NewForm();
            form->OpenDialog1.Answer = [&](TOpenDialog &d) { Answer(d, {a}); return true; };
            form->MNew->trigger();
            // A drop neither reads nor changes the stored folder.
            AppFixture::Drop(*form, {fx.Write(QStringLiteral("other/b.bin"), "y")});
        }
        // The first form is gone by now but the fixture is not, so this form can know the folder
        // only from the stored settings. That stands in for a restart.
        auto form = AppFixture::NewForm();
        QString initial;
        form->OpenDialog1.Answer = [&](TOpenDialog &d) { initial = d.InitialDir; return false; };
        form->MNew->trigger();
        // The folder comes back with its trailing slash, and it is still "deep" although the last
        // file digested came from "other".
        QCOMPARE(initial, fx.dir.filePath(QStringLiteral("deep/")));
    }

    void menusShortcutsAndDropsAreDeadDuringARun()
    {
        AppFixture fx;
        const QString big = fx.Write(QStringLiteral("big.bin"), QByteArray(64 * 1024, 'b'));
        const QString other = fx.Write(QStringLiteral("other.bin"), "o");
        auto form = AppFixture::NewForm();
        form->show();
        // Qt fires shortcuts only in the active window. Without this wait the key presses would do
        // nothing for the wrong reason, and the test would prove nothing.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        int dialogs = 0;
        // Every dialog only counts itself and cancels, so one that opened during the run shows up
        // in the count and has no other effect.
        form->OpenDialog1.Answer = [&](TOpenDialog &) { ++dialogs; return false; };
        form->SaveDialog1.Answer = [&](TSaveDialog &) { ++dialogs; return false; };
        form->FontDialog1.Answer = [&](TFontDialog &) { ++dialogs; return false; };
        form->CompareDialog.Answer = [&](KnownDigestDialog &) { ++dialogs; return false; };

        bool checked = false;
        QSignalSpy drops(form->FileDrop1, &TFileDrop::OnDrop);
        // A zero timer fires as soon as events are processed, and the first place that happens
        // after this is inside the run that Drop starts below.
        QTimer::singleShot(0, form.get(), [&] {
            // Inside the first event pass of the job.
            QVERIFY(form->Running());
            QVERIFY(!form->Nothing->menuAction()->isEnabled());
            QVERIFY(!form->MOption->menuAction()->isEnabled());
            QVERIFY(!form->Mabout->isEnabled());
            QVERIFY(form->MStop->isVisible());
            // The keys cover the shortcuts of the menus that are disabled during a run; Ctrl+E
            // would close the window.
            for (const int key : {Qt::Key_N, Qt::Key_S, Qt::Key_F, Qt::Key_B, Qt::Key_E})
                QTest::keyClick(form.get(), Qt::Key(key), Qt::ControlModifier);
            DropOn(form->Result->viewport(), {other});
            checked = true;
        });
        AppFixture::Drop(*form, {big});
        QVERIFY(checked);
        // The spy was there before the run began and still counts 0, so AppFixture::Drop does not
        // go through this signal; only a real drop event, as DropOn sends it, does.
        QCOMPARE(drops.count(), 0);
        QCOMPARE(dialogs, 0);
        QVERIFY(form->isVisible()); // Ctrl+E did not close the window
        QCOMPARE(AppFixture::Lines(*form),
                 QStringList(QStringLiteral("MD5 (%1) = %2").arg(big, Md5Hex(QByteArray(64 * 1024, 'b')))));
        QCOMPARE(form->PanelText(2), QString());

        // After the run, the shortcut and drops work again.
        QTest::keyClick(form.get(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(dialogs, 1);
        DropOn(form->Result->viewport(), {other});
        QCOMPARE(drops.count(), 1);
        // The run that the drop starts may end later, so this keeps processing events until the
        // second line is there. The first line stays in the pane.
        QTRY_COMPARE(AppFixture::Lines(*form).size(), 2);
        QVERIFY(AppFixture::Lines(*form).last().contains(QStringLiteral("other.bin")));
    }

    void closingDuringARunWindsItDownFirst()
    {
        AppFixture fx;
        const QString a = fx.Write(QStringLiteral("a.bin"), QByteArray(8 * 1024, 'a'));
        const QString empty = fx.Write(QStringLiteral("empty.bin"), QByteArray());
        const QString b = fx.Write(QStringLiteral("b.bin"), QByteArray(8 * 1024, 'b'));
        // Every file is opened after the abort, however busy the machine.
        RunHooks hooks;
        hooks.AbortDeadlineMs = 600000;
        auto form = AppFixture::NewForm(hooks);
        form->MShowPath->trigger();
        form->show();
        // The close arrives while the run is still going. It must only ask the run to stop, and
        // the window may go once every file has its line.
        QTimer::singleShot(0, form.get(), [&] { form->close(); });
        AppFixture::Drop(*form, {a, empty, b});
        // Both files with content are reported as interrupted. The empty one has nothing to
        // interrupt and gets its normal digest, the MD5 of no bytes. The files after the abort are
        // still opened and listed, not dropped.
        QCOMPARE(AppFixture::Lines(*form),
                 QStringList({QStringLiteral("MD5 (a.bin) ==> 計算中斷 "),
                              QStringLiteral("MD5 (empty.bin) = D41D8CD98F00B204E9800998ECF8427E"),
                              QStringLiteral("MD5 (b.bin) ==> 計算中斷 ")}));
        QVERIFY(!form->isVisible());
    }

    void nextRunAfterAnAbortDigestsNormally()
    {
        AppFixture fx;
        const QString a = fx.Write(QStringLiteral("a.bin"), QByteArray(4096, 'a'));
        auto form = AppFixture::NewForm();
        form->MShowPath->trigger();
        // The request comes while no run is going, so its abort would hit the next run if that run
        // did not start afresh.
        form->Controller().RequestClose(); // abort and close, left from before
        AppFixture::Drop(*form, {a});
        // An abort carried over would show here as the interrupted line seen in the test above
        // instead of a digest.
        QCOMPARE(AppFixture::Lines(*form),
                 QStringList(QStringLiteral("MD5 (a.bin) = %1").arg(Md5Hex(QByteArray(4096, 'a')))));
    }
};

QTEST_MAIN(BatchTest)
#include "batch_test.moc"
