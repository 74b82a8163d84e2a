// The status bar's fourth panel, the whole run, through the real window: a
// run of several files leaves its total, time and speed there; a run of one
// file hides it, also after a run that showed it.
#include "AppFixture.h"
#include "PauseDialog.h"
#include "../core/GatedReader.h"

#include <QAction>
#include <QRegularExpression>
#include <QTimer>

#include <functional>

class RunPanelTest : public QObject {
    Q_OBJECT

private slots:
    void severalFilesLeaveTheirTotalAndOneFileHidesIt()
    {
        AppFixture fx;
        auto form = AppFixture::NewForm();
        form->resize(717, 400);
        form->show();
        QVERIFY(!form->PanelShown(3));
        const QStringList files = {
            fx.Write(QStringLiteral("a.bin"), QByteArray(200 * 1024, 'a')),
            fx.Write(QStringLiteral("b.bin"), QByteArray(100 * 1024, 'b')),
            fx.dir.filePath(QStringLiteral("missing.bin")), // counts zero
            fx.Write(QStringLiteral("c.bin"), QByteArray(7 * 1024, 'c')),
        };
        AppFixture::Drop(*form, files);
        QCOMPARE(AppFixture::Lines(*form).size(), 4);
        QVERIFY(form->PanelShown(3));
        // The whole form, at the window's default width: the total, the
        // time it took and, once any running time is measured, the speed.
        static const QRegularExpression done(
            QStringLiteral("^共 307\\.00 KB，用時 0:\\d\\d(，(\\d+ [KMGT]B|< 1 KB)/s)?$"));
        QVERIFY2(done.match(form->PanelText(3)).hasMatch(), qPrintable(form->PanelText(3)));
        // Panels 0 to 2 are as a file of the run leaves them.
        QVERIFY(form->PanelShown(0) && form->PanelShown(1) && form->PanelShown(2));

        AppFixture::Drop(*form, {files.at(0)});
        QCOMPARE(AppFixture::Lines(*form).size(), 5);
        QVERIFY(!form->PanelShown(3));
        QVERIFY(fx.boxes.isEmpty());
    }

    // While the pause dialog is open the panel says so; the run then ends
    // with its whole form.
    void pausedSaysSo()
    {
        AppFixture fx;
        const QString a = fx.dir.filePath(QStringLiteral("a.bin"));
        const QString b = fx.Write(QStringLiteral("b.bin"), QByteArray(8 * 1024, 'b'));
        auto gate = std::make_shared<ReadGate>();
        RunHooks hooks;
        hooks.ReadFile = [&](const QString &path) -> std::unique_ptr<ChunkReader> {
            if (path == a)
                return std::make_unique<GatedReader>(gate, QByteArray(8 * 1024, 'a'));
            return OpenDiskFile(path);
        };
        auto form = AppFixture::NewForm(hooks);
        form->resize(717, 400);
        form->show();
        QString whilePaused;
        // The pause comes once the window shows a.bin open and the panel.
        std::function<void()> onceShown = [&] {
            form->ApplyRun();
            if (form->PanelText(2) != QStringLiteral("0 / 8192") || !form->PanelShown(3)) {
                QTimer::singleShot(1, form.get(), onceShown);
                return;
            }
            TForm2::SetNextAnswer([&](TForm2 &) {
                whilePaused = form->PanelText(3);
                gate->Open();
                return TForm2::Answer::Resume;
            });
            form->MStop->trigger();
        };
        QTimer::singleShot(0, form.get(), onceShown);
        AppFixture::Drop(*form, {a, b});
        QCOMPARE(whilePaused, QStringLiteral("已暫停"));
        static const QRegularExpression done(
            QStringLiteral("^共 16\\.00 KB，用時 0:\\d\\d(，(\\d+ [KMGT]B|< 1 KB)/s)?$"));
        QVERIFY2(done.match(form->PanelText(3)).hasMatch(), qPrintable(form->PanelText(3)));
    }
};

QTEST_MAIN(RunPanelTest)
#include "run_panel_test.moc"
