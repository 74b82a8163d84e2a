// The pause dialog: its look, which ways out abort and which resume, its
// place over the main window, and the seam that answers it in tests.
#include "PauseDialog.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Runs `act` on the pause dialog once it is up in its modal loop.
void WhenShown(std::function<void(TForm2 *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto *dialog = qobject_cast<TForm2 *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        act(dialog);
    });
    timer->start();
}

} // namespace

class RetryTest : public QObject {
    Q_OBJECT

private slots:
    void looksAsDesigned();
    void waysOut_data();
    void waysOut();
    void centredOverMainWindow();
    void centredOnScreenWithoutWindow();
    void nextAnswerIsUsedOnce();
};

void RetryTest::looksAsDesigned()
{
    TForm2 dialog;
    QVERIFY(!dialog.parent());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("暫停中"));
    QCOMPARE(dialog.minimumSize(), QSize(203, 39));
    QCOMPARE(dialog.maximumSize(), QSize(203, 39));

    const Qt::WindowFlags flags = dialog.windowFlags();
    QVERIFY(flags & Qt::WindowStaysOnTopHint);
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(flags & Qt::WindowTitleHint);
    QVERIFY(!(flags & Qt::WindowSystemMenuHint));
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));

    QCOMPARE(dialog.BitBtn1->text(), QStringLiteral("繼續程式"));
    QCOMPARE(dialog.BitBtn2->text(), QStringLiteral("中斷計算"));
    QCOMPARE(dialog.BitBtn1->geometry(), QRect(8, 8, 90, 25));
    QCOMPARE(dialog.BitBtn2->geometry(), QRect(104, 8, 90, 25));
    QVERIFY(!dialog.BitBtn1->icon().isNull());
    QVERIFY(!dialog.BitBtn2->icon().isNull());
    QVERIFY(!dialog.BitBtn1->isDefault());
    QVERIFY(!dialog.BitBtn2->isDefault());
    QCOMPARE(dialog.font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(dialog.font().pixelSize(), 11);

    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.focusWidget(), dialog.BitBtn1);
    QCOMPARE(dialog.BitBtn1->nextInFocusChain(), dialog.BitBtn2);
}

// Every way out of the real modal dialog: only the abort button and
// Escape abort.
void RetryTest::waysOut_data()
{
    QTest::addColumn<std::function<void(TForm2 *)>>("leave");
    QTest::addColumn<bool>("aborts");

    QTest::newRow("go-on button") << std::function<void(TForm2 *)>(
        [](TForm2 *d) { d->BitBtn1->click(); }) << false;
    QTest::newRow("abort button") << std::function<void(TForm2 *)>(
        [](TForm2 *d) { d->BitBtn2->click(); }) << true;
    QTest::newRow("Escape") << std::function<void(TForm2 *)>(
        [](TForm2 *d) { QTest::keyClick(d->focusWidget(), Qt::Key_Escape); }) << true;
    QTest::newRow("Enter on the first button") << std::function<void(TForm2 *)>(
        [](TForm2 *d) { QTest::keyClick(d->focusWidget(), Qt::Key_Return); }) << false;
    QTest::newRow("Tab, then Enter") << std::function<void(TForm2 *)>([](TForm2 *d) {
        d->BitBtn2->setFocus();
        QTest::keyClick(d->BitBtn2, Qt::Key_Return);
    }) << true;
    QTest::newRow("window closed") << std::function<void(TForm2 *)>(
        [](TForm2 *d) { d->close(); }) << false;
}

void RetryTest::waysOut()
{
    QFETCH(std::function<void(TForm2 *)>, leave);
    QFETCH(bool, aborts);
    WhenShown(leave);
    QCOMPARE(TForm2::AskAbort(nullptr), aborts);
    QVERIFY(!QApplication::activeModalWidget());
}

// Centred while on screen, with its frame, over the window of the widget
// it is given; the main window is blocked meanwhile.
void RetryTest::centredOverMainWindow()
{
    QWidget main;
    main.setGeometry(137, 91, 640, 480);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QWidget *child = new QWidget(&main);  // any widget of the window will do

    QPoint offset(100, 100);
    bool blocked = false;
    WhenShown([&](TForm2 *d) {
        offset = d->frameGeometry().center() - main.frameGeometry().center();
        // Activation moves to the dialog through the window system's own
        // events, which may still be on their way when it is first seen.
        blocked = QTest::qWaitFor([&] {
            return QApplication::activeModalWidget() == d && !main.isActiveWindow();
        }, 10000);
        d->BitBtn1->click();
    });
    TForm2::AskAbort(child);
    QVERIFY2(offset.manhattanLength() <= 1, qPrintable(QStringLiteral("off by %1,%2")
                                                          .arg(offset.x()).arg(offset.y())));
    QVERIFY2(blocked, "waited 10 s for the pause dialog to be the active modal window "
                      "and the main window to be inactive");
}

void RetryTest::centredOnScreenWithoutWindow()
{
    TForm2 dialog(nullptr);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint offset = dialog.frameGeometry().center() - screen.center();
    QVERIFY(offset.manhattanLength() <= 2);
}

void RetryTest::nextAnswerIsUsedOnce()
{
    TForm2 *seen = nullptr;
    TForm2::SetNextAnswer([&seen](TForm2 &d) {
        seen = &d;
        return TForm2::Answer::Abort;
    });
    QVERIFY(TForm2::AskAbort(nullptr));
    QVERIFY(seen);
    QVERIFY(!QApplication::activeModalWidget());

    // The next pause shows the real dialog again.
    WhenShown([](TForm2 *d) { d->BitBtn1->click(); });
    QVERIFY(!TForm2::AskAbort(nullptr));

    TForm2::SetNextAnswer(TForm2::Answer::Resume);
    QVERIFY(!TForm2::AskAbort(nullptr));
}

QTEST_MAIN(RetryTest)
#include "retry_test.moc"
