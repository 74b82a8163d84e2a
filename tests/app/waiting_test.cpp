// The window never waits on a file: pause, abort and close are answered while
// a read is stuck; FIFOs, sockets and devices are refused at once, also as a
// check file.
#include "AppFixture.h"
#include "PauseDialog.h"
#include "../core/GatedReader.h"

#include <QAction>
#include <QTimer>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// Each slot drops paths on a form and checks the result lines it leaves. The first three slots
// share StuckRun, whose gate holds one read until the test opens it. They queue a zero timer
// before Run, so its lambda fires from the event loop while the drop is still being handled, waits
// for the read to begin, and then pauses, aborts or closes. The last two slots make real special
// files on disk and use a form without hooks.
class WaitingTest : public QObject {
    Q_OBJECT

    // A run over a file whose read is stuck until the gate opens, then a
    // normal file.
    struct StuckRun {
        AppFixture fx;
        // Shared with the reader, which can still be inside its read after the run has ended.
        std::shared_ptr<ReadGate> gate = std::make_shared<ReadGate>();
        QByteArray stuckBytes = QByteArray(5000, 's');
        // Only a path is built here; no file is written, because the hook recognises the name and
        // supplies the bytes.
        QString stuck = fx.dir.filePath(QStringLiteral("stuck.iso"));
        QString normal = fx.Write(QStringLiteral("normal.bin"), "normal");
        // Declared last, so it is destroyed first, while the members its hook reaches through
        // `this` still exist.
        std::unique_ptr<TForm1> form;

        StuckRun()
        {
            RunHooks hooks;
            hooks.ReadFile = [this](const QString &path) -> std::unique_ptr<ChunkReader> {
                if (path == stuck)
                    return std::make_unique<GatedReader>(gate, stuckBytes);
                return OpenDiskFile(path);
            };
            form = AppFixture::NewForm(hooks);
            form->MShowPath->trigger(); // bare names
        }
        void Run() { AppFixture::Drop(*form, {stuck, normal}); }
        QStringList Lines() const { return AppFixture::Lines(*form); }
    };

private slots:
    void pauseIsAnsweredWhileAReadIsStuck()
    {
        StuckRun run;
        bool paused = false;
        // A failed QVERIFY in this lambda marks the test as failed but returns only from the
        // lambda.
        QTimer::singleShot(0, run.form.get(), [&] {
            QVERIFY(run.gate->WaitFor(&ReadGate::reading));
            TForm2::SetNextAnswer([&](TForm2 &) {
                run.form->ApplyRun();
                // Set only inside the answer callback, so the later check also fails if the dialog
                // never opened.
                paused = run.Lines().isEmpty();
                run.gate->Open(); // the disk comes back while the dialog is open
                return TForm2::Answer::Resume;
            });
            run.form->MStop->trigger();
        });
        run.Run();
        QVERIFY(paused);
        QCOMPARE(run.Lines(), QStringList({QStringLiteral("MD5 (stuck.iso) = ") + Md5Hex(run.stuckBytes),
                                           QStringLiteral("MD5 (normal.bin) = ") + Md5Hex("normal")}));
    }

    void abortWritesItsLineWithoutWaitingForTheRead()
    {
        StuckRun run;
        QTimer::singleShot(0, run.form.get(), [&] {
            QVERIFY(run.gate->WaitFor(&ReadGate::reading));
            TForm2::SetNextAnswer(TForm2::Answer::Abort);
            run.form->MStop->trigger();
        });
        run.Run();
        QCOMPARE(run.Lines(), QStringList({QStringLiteral("MD5 (stuck.iso) ==> 計算中斷 "),
                                           QStringLiteral("MD5 (normal.bin) ==> 計算中斷 ")}));
        QVERIFY(!run.form->Running());
        // The run is over but the reader is not closed yet, which shows that nothing waited for
        // it. Opening the gate then lets it finish before the test ends.
        QVERIFY(!run.gate->Is(&ReadGate::closed));
        run.gate->Open();
        QVERIFY(run.gate->WaitFor(&ReadGate::closed));
    }

    void closingTheWindowEndsTheRunWhileAReadIsStuck()
    {
        StuckRun run;
        run.form->show();
        QTimer::singleShot(0, run.form.get(), [&] {
            QVERIFY(run.gate->WaitFor(&ReadGate::reading));
            run.form->close();
        });
        run.Run();
        QVERIFY(!run.form->isVisible());
        // Only the first line is checked here, unlike in the abort test.
        QCOMPARE(run.Lines().first(), QStringLiteral("MD5 (stuck.iso) ==> 計算中斷 "));
        QVERIFY(!run.gate->Is(&ReadGate::closed));
        run.gate->Open();
        QVERIFY(run.gate->WaitFor(&ReadGate::closed));
    }

    void specialFilesGetTheFailureLineAndTheRunGoesOn()
    {
        AppFixture fx;
        const QString fifo = fx.dir.filePath(QStringLiteral("fifo.iso"));
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString socketPath = fx.dir.filePath(QStringLiteral("socket.iso"));
        const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The zeroed struct and the one byte held back keep the path terminated.
        std::strncpy(address.sun_path, QFile::encodeName(socketPath).constData(), sizeof address.sun_path - 1);
        // Binding creates the socket's file; listening is not needed for that.
        QCOMPARE(bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        const QString normal = fx.Write(QStringLiteral("normal.bin"), "normal");

        auto form = AppFixture::NewForm();
        form->MShowPath->trigger();
        // /dev/zero never reaches an end, so reading it would never finish. The normal file comes
        // last to show that the run continues past all three.
        AppFixture::Drop(*form, {fifo, QStringLiteral("/dev/zero"), socketPath, normal});
        QCOMPARE(AppFixture::Lines(*form),
                 QStringList({QStringLiteral("檔案(fifo.iso)無法開啟，可能不存在或為目錄"),
                              QStringLiteral("檔案(zero)無法開啟，可能不存在或為目錄"),
                              QStringLiteral("檔案(socket.iso)無法開啟，可能不存在或為目錄"),
                              QStringLiteral("MD5 (normal.bin) = ") + Md5Hex("normal")}));
        close(sock);
    }

    void fifoChosenAsACheckFileGivesTheErrorBox_data()
    {
        QTest::addColumn<bool>("writer");
        QTest::newRow("no writer") << false;
        QTest::newRow("a writer that writes nothing") << true;
    }

    void fifoChosenAsACheckFileGivesTheErrorBox()
    {
        QFETCH(bool, writer);
        AppFixture fx;
        const QString fifo = fx.dir.filePath(QStringLiteral("x.md5"));
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // On Linux, O_RDWR opens a FIFO without waiting for another end, where O_WRONLY would
        // block until a reader came. With this end held open and silent, a blocking read would
        // wait forever instead of seeing end of file.
        const int fd = writer ? open(QFile::encodeName(fifo).constData(), O_RDWR) : -1;
        auto form = AppFixture::NewForm();
        AppFixture::Drop(*form, {fifo});
        QCOMPARE(fx.boxes.size(), 1); // the error, and no summary box
        QCOMPARE(fx.boxes.first().caption, QStringLiteral("Sumcrow"));
        QVERIFY(fx.boxes.first().text.contains(fifo));
        QVERIFY(AppFixture::Lines(*form).isEmpty());
        QVERIFY(!form->Running());
        if (fd >= 0)
            close(fd);
    }
};

QTEST_MAIN(WaitingTest)
#include "waiting_test.moc"
