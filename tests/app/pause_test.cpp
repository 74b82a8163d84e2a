// Pausing a run: the elapsed time leaves the pause out, an abort stops the
// rest of the run, and the next run is unaffected.
#include "AppFixture.h"
#include "PauseDialog.h"
#include "../core/GatedReader.h"

#include <QAction>
#include <QTimer>

#include <atomic>
#include <functional>

// Pauses and aborts runs from inside AppFixture::Drop: a timer set before the drop fires while the
// run goes on and triggers MStop. TForm2 takes its answer from SetNextAnswer, which has to be
// called before the pause opens. For the elapsed time the clock is a number moved by hand, so the
// seconds come out exact, and a gate keeps the file from finishing until the second pause opens
// it. Each test then runs or checks the form again to see that nothing of the pause is left
// behind.
class PauseTest : public QObject {
    Q_OBJECT

private slots:
    void pauseIsLeftOutOfTheElapsedTime()
    {
        AppFixture fx;
        const QString a = fx.dir.filePath(QStringLiteral("a.bin"));
        const QString b = fx.Write(QStringLiteral("b.bin"), QByteArray(8 * 1024, 'b'));
        const QByteArray aBytes(8 * 1024, 'a');
        // a.bin's first read waits until the second pause lets it go.
        auto gate = std::make_shared<ReadGate>();
        // Counted in seconds and moved only by this test; the start value is arbitrary, since only
        // differences reach the panel.
        std::atomic<qint64> now{5000};
        RunHooks hooks;
        hooks.Clock = [&now] { return now.load(); };
        hooks.ReadFile = [&](const QString &path) -> std::unique_ptr<ChunkReader> {
            // a.bin is never written to disk; its bytes come from the gated reader, which holds
            // the run open for as long as the test needs.
            if (path == a)
                return std::make_unique<GatedReader>(gate, aBytes);
            return OpenDiskFile(path);
        };
        auto form = AppFixture::NewForm(hooks);
        QStringList elapsedAfterPause;
        int pauses = 0;
        auto pause = [&](int seconds, bool release) {
            TForm2::SetNextAnswer([&, seconds, release](TForm2 &) {
                now += seconds;
                ++pauses;
                if (release)
                    gate->Open();
                return TForm2::Answer::Resume;
            });
            form->MStop->trigger();
        };
        // The pauses come once the window shows a.bin open (its clock runs).
        std::function<void()> onceShown = [&] {
            form->ApplyRun();
            // Until the panel shows 0 of the 8 * 1024 bytes, the check runs again a millisecond
            // later; moving the clock sooner could count seconds before the file was open.
            if (form->PanelText(2) != QStringLiteral("0 / 8192")) {
                QTimer::singleShot(1, form.get(), onceShown);
                return;
            }
            now += 3; // the file has been open 3 s
            pause(10, false);
            form->ApplyRun();
            elapsedAfterPause << form->PanelText(0);
            now += 1;
            pause(4, true); // a second pause in the same file
        };
        QTimer::singleShot(0, form.get(), onceShown);
        AppFixture::Drop(*form, {a});
        QCOMPARE(pauses, 2);
        // The clock goes from 5000 to 5003, then to 5013 in the pause: 13 s have passed and 10 are
        // taken off. One more second and a pause of 4 make 18 s, less 14, which gives the 4 s
        // below.
        QCOMPARE(elapsedAfterPause, QStringList(QStringLiteral("歷時：3秒")));
        QCOMPARE(form->PanelText(0), QStringLiteral("歷時：4秒"));
        QCOMPARE(AppFixture::Lines(*form), QStringList(QStringLiteral("MD5 (") + a + QStringLiteral(") = ") + Md5Hex(aBytes)));

        // The next file starts its own clock.
        AppFixture::Drop(*form, {b});
        QCOMPARE(form->PanelText(0), QStringLiteral("歷時：0秒"));
        QCOMPARE(AppFixture::Lines(*form).size(), 2);
        QVERIFY(!AppFixture::Lines(*form).last().contains(QStringLiteral("計算中斷")));
    }

    void abortStopsEveryRemainingEntry()
    {
        AppFixture fx;
        const QStringList files = {fx.Write(QStringLiteral("1.bin"), QByteArray(8 * 1024, '1')),
                                   fx.Write(QStringLiteral("2.bin"), QByteArray(8 * 1024, '2')),
                                   fx.Write(QStringLiteral("empty.bin"), QByteArray()),
                                   fx.dir.filePath(QStringLiteral("missing.bin")),
                                   fx.Write(QStringLiteral("3.bin"), QByteArray(8 * 1024, '3'))};
        // Every file is opened after the abort, however busy the machine.
        RunHooks hooks;
        hooks.AbortDeadlineMs = 600000;
        auto form = AppFixture::NewForm(hooks);
        // Turns the full paths off, so the lines below carry bare names.
        form->MShowPath->trigger();
        QTimer::singleShot(0, form.get(), [&] {
            TForm2::SetNextAnswer(TForm2::Answer::Abort);
            form->MStop->trigger();
        });
        AppFixture::Drop(*form, files);
        // Files with content report the interruption, but the empty one has nothing left to read
        // and gets its full digest, and the missing one keeps its usual failure line.
        QCOMPARE(AppFixture::Lines(*form),
                 QStringList({QStringLiteral("MD5 (1.bin) ==> 計算中斷 "),
                              QStringLiteral("MD5 (2.bin) ==> 計算中斷 "),
                              QStringLiteral("MD5 (empty.bin) = D41D8CD98F00B204E9800998ECF8427E"),
                              QStringLiteral("檔案(missing.bin)無法開啟，可能不存在或為目錄"),
                              QStringLiteral("MD5 (3.bin) ==> 計算中斷 ")}));
        QVERIFY(!form->MStop->isVisible());

        // The next run starts with the flag clear.
        form->Result->clear();
        AppFixture::Drop(*form, {files.first()});
        QCOMPARE(AppFixture::Lines(*form),
                 QStringList(QStringLiteral("MD5 (1.bin) = ") + Md5Hex(QByteArray(8 * 1024, '1'))));
    }

    void pauseCannotBeOpenedWhenIdle()
    {
        AppFixture fx;
        auto form = AppFixture::NewForm();
        bool asked = false;
        TForm2::SetNextAnswer([&](TForm2 &) { asked = true; return TForm2::Answer::Abort; });
        QVERIFY(!form->MStop->isVisible());
        form->MStopClick();
        QVERIFY(!asked);
        QVERIFY(!form->Controller().AbortRequested());
        // Takes back the answer that was not asked for, so that it is not left waiting for a later
        // pause.
        TForm2::SetNextAnswer(std::function<TForm2::Answer(TForm2 &)>());
    }
};

QTEST_MAIN(PauseTest)
#include "pause_test.moc"
