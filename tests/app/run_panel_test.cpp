// The status bar's fourth panel, the whole run, through the real window: a
// run of several files leaves its total, time and speed there; a run of one
// file hides it, also after a run that showed it.
#include "AppFixture.h"

#include <QRegularExpression>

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
};

QTEST_MAIN(RunPanelTest)
#include "run_panel_test.moc"
