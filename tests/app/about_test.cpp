// The about box: its picture, texts, fonts and colours, the purple text
// over its yellow shadow, and the ways it closes.
#include "About.h"

#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// The marker of the first frame header of a JPEG stream (0xC0 baseline,
// 0xC2 progressive, ...), or -1 when the stream ends before one.
int FrameMarker(const QByteArray &jpeg)
{
    // A JPEG stream opens with FF D8, which has no length field, so the segments proper start at
    // offset 2.
    if (!jpeg.startsWith("\xFF\xD8"))
        return -1;
    qsizetype at = 2;
    // Each step reads four bytes: FF, the marker and a two-byte length. The bound keeps those
    // reads inside the array, so a truncated stream ends in -1.
    while (at + 4 <= jpeg.size()) {
        if (uchar(jpeg[at]) != 0xFF)
            return -1;
        const int marker = uchar(jpeg[at + 1]);
        // C4, C8 and CC lie inside the range of the frame headers but are not frame headers
        // themselves, so they are stepped over like other segments.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8
            && marker != 0xCC)
            return marker;
        // The length is big-endian and counts its own two bytes but not the two of the marker.
        // With 00 10 at offset 2 the length is 16, and the next segment starts at 2 + 2 + 16 = 20.
        const int length = (uchar(jpeg[at + 2]) << 8) | uchar(jpeg[at + 3]);
        at += 2 + length;
    }
    return -1;
}

// Call this before ShowAbout: that call returns only once the box is gone, so the action has to
// run from a timer inside the box's own event loop.
void WhenShown(std::function<void(TForm3 *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto *box = qobject_cast<TForm3 *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // The timer stops before the action, because an action may wait in an event loop of its
        // own, where another tick would run it a second time. It is deleted later, not at once,
        // because its signal is still being delivered.
        timer->stop();
        timer->deleteLater();
        act(box);
    });
    timer->start();
}

// Hidden windows count too, so 0 means that the boxes were destroyed and not just closed.
int CountBoxes()
{
    int n = 0;
    const QWidgetList all = QApplication::topLevelWidgets();
    for (QWidget *w : all)
        n += qobject_cast<TForm3 *>(w) != nullptr;
    return n;
}

// The bounding box of the pixels near `colour`.
QRect Where(const QImage &image, const QColor &colour)
{
    // A default QRect is empty and uniting it with a pixel gives that pixel, so the result stays
    // empty when no pixel matches.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The three channel differences are added up. Against (128, 0, 128), the pixel (136,
            // 6, 134) is 8 + 6 + 6 = 20 away and counts; (136, 8, 136) is 24 away and does not.
            if (qAbs(c.red() - colour.red()) + qAbs(c.green() - colour.green())
                    + qAbs(c.blue() - colour.blue()) < 24)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

} // namespace

// Qt Test runs the private slots as tests in this order. A slot ending in _data fills the table
// for the test of the same name, which then runs once per row.
class AboutTest : public QObject {
    Q_OBJECT

private slots:
    void pictureIsProgressiveColourJpeg();
    void box();
    void labels_data();
    void labels();
    void freeWareOverItsShadow();
    void waysToClose_data();
    void waysToClose();
    void centredOverMainWindowAndModal();
    void nextShowingIsUsedOnce();
};

void AboutTest::pictureIsProgressiveColourJpeg()
{
    TForm3 box;  // registers the resources
    QFile file(TForm3::PicturePath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The raw bytes are checked because a decoded image no longer tells how it was coded. 0xC2 is
    // the progressive frame.
    QCOMPARE(FrameMarker(bytes), 0xC2);

    const QImage picture = QImage::fromData(bytes, "JPEG");
    QCOMPARE(picture.size(), QSize(100, 200));
    QVERIFY(!picture.isGrayscale());

    QCOMPARE(box.Image1->geometry(), QRect(8, 8, 100, 200));
    QCOMPARE(box.Image1->pixmap().size(), QSize(100, 200));
}

void AboutTest::box()
{
    TForm3 box;
    QVERIFY(!box.parent());
    QCOMPARE(box.windowTitle(), QStringLiteral("關於 Sumcrow"));
    // Equal minimum and maximum sizes are what keep the user from resizing the box.
    QCOMPARE(box.minimumSize(), QSize(313, 257));
    QCOMPARE(box.maximumSize(), QSize(313, 257));
    const Qt::WindowFlags flags = box.windowFlags();
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(flags & Qt::WindowStaysOnTopHint));
    QCOMPARE(box.font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(box.font().pixelSize(), 11);

    QCOMPARE(box.Button1->text(), QStringLiteral("確定"));
    QCOMPARE(box.Button1->geometry(), QRect(248, 224, 57, 25));
    QCOMPARE(box.Bevel1->frameShape(), QFrame::HLine);
    QCOMPARE(box.Bevel1->geometry().topLeft(), QPoint(8, 216));
    // The line ends at 8 + 297 = 305, flush with the right edge of the button at 248 + 57.
    QCOMPARE(box.Bevel1->width(), 297);

    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // The "Enter" row of waysToClose sends its key to the focus widget, so it depends on the
    // button having the focus here.
    QCOMPARE(box.focusWidget(), box.Button1);
}

void AboutTest::labels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<QString>("text");  // empty: our own wording, any text

    QTest::newRow("Label1") << "Label1" << QRect(120, 8, 190, 16) << 13 << "Sumcrow";
    QTest::newRow("Label2") << "Label2" << QRect(120, 32, 190, 16) << 13 << "中文正式版 v0.14";
    QTest::newRow("Label3") << "Label3" << QRect(120, 56, 190, 13) << 11 << QString();
    QTest::newRow("Label4") << "Label4" << QRect(120, 72, 190, 13) << 11
                            << "Developed for Everybody for Studying";
    QTest::newRow("Label5") << "Label5" << QRect(120, 152, 190, 16) << 13 << QString();
    QTest::newRow("Label8") << "Label8" << QRect(8, 224, 210, 13) << 11
                            << "程式使用中，如有任何的問題或臭蟲，";
    QTest::newRow("Label9") << "Label9" << QRect(8, 240, 210, 13) << 11
                            << "請直接選取本程式執行檔後按shift-del";
}

void AboutTest::labels()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(int, pixels);
    QFETCH(QString, text);

    TForm3 box;
    // The lookup goes by object name, so renaming a label's object breaks its row even when the
    // member keeps its name.
    auto *label = box.findChild<QLabel *>(name);
    QVERIFY(label);
    QCOMPARE(label->geometry(), geometry);
    QCOMPARE(label->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(label->font().pixelSize(), pixels);
    QVERIFY(!label->wordWrap());
    if (text.isEmpty())
        QVERIFY(!label->text().trimmed().isEmpty());
    else
        QCOMPARE(label->text(), text);
    // The colour of Label8 and Label9 is left open here; the other rows must be black.
    if (name != QLatin1String("Label8") && name != QLatin1String("Label9"))
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::black));
}

// The purple text paints over its yellow copy, which shows 2 pixels below
// and to the right; both lie over the picture's right part.
void AboutTest::freeWareOverItsShadow()
{
    TForm3 box;
    QCOMPARE(box.Label10->text(), QStringLiteral("FREE WARE!!!"));
    QCOMPARE(box.Label11->text(), QStringLiteral("FREE WARE!!!"));
    QCOMPARE(box.Label10->palette().color(QPalette::WindowText), QColor(255, 255, 0));
    QCOMPARE(box.Label11->palette().color(QPalette::WindowText), QColor(128, 0, 128));
    QCOMPARE(box.Label10->pos() - box.Label11->pos(), QPoint(2, 2));
    QVERIFY(box.Label11->geometry().intersects(box.Image1->geometry()));
    QVERIFY(box.Label11->geometry().right() > box.Image1->geometry().right());

    // Grabbing renders the box into an image without showing it, so nothing on the screen can
    // cover the pixels.
    const QImage shot = box.grab().toImage();
    const QRect purple = Where(shot, QColor(128, 0, 128));
    const QRect yellow = Where(shot, QColor(255, 255, 0));
    // Both areas must exist before their corners are compared, since the corners of empty
    // rectangles would say nothing about the text.
    QVERIFY(!purple.isEmpty());
    QVERIFY(!yellow.isEmpty());
    QVERIFY(box.Label11->geometry().contains(purple));
    // The shadow sticks out only at the bottom and the right.
    QCOMPARE(yellow.bottomRight() - purple.bottomRight(), QPoint(2, 2));
}

void AboutTest::waysToClose_data()
{
    QTest::addColumn<std::function<void(TForm3 *)>>("leave");
    // The lambdas are wrapped explicitly because a row's value must have exactly the type of its
    // column; a bare lambda has a type of its own.
    QTest::newRow("OK button") << std::function<void(TForm3 *)>(
        [](TForm3 *b) { b->Button1->click(); });
    QTest::newRow("Enter") << std::function<void(TForm3 *)>(
        [](TForm3 *b) { QTest::keyClick(b->focusWidget(), Qt::Key_Return); });
    QTest::newRow("close box") << std::function<void(TForm3 *)>([](TForm3 *b) { b->close(); });
}

// Each showing makes a box of its own and leaves none behind.
void AboutTest::waysToClose()
{
    QFETCH(std::function<void(TForm3 *)>, leave);
    WhenShown(leave);
    TForm3::ShowAbout(nullptr);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(CountBoxes(), 0);
}

void AboutTest::centredOverMainWindowAndModal()
{
    QWidget main;
    main.setGeometry(211, 57, 700, 500);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));

    // Both starting values fail the checks below (100 + 100 is more than 1), so the test cannot
    // pass when the action never ran.
    QPoint offset(100, 100);
    bool blocked = false;
    // Capturing locals by reference works because the action runs inside ShowAbout, while they are
    // still alive.
    WhenShown([&](TForm3 *b) {
        offset = b->frameGeometry().center() - main.frameGeometry().center();
        // Activation moves to the box through the window system's own
        // events, which may still be on their way when it is first seen.
        blocked = QTest::qWaitFor([&] {
            return QApplication::activeModalWidget() == b && !main.isActiveWindow();
        }, 10000);
        // The click comes even when the wait timed out; otherwise ShowAbout would not return and
        // the failure would not be reported.
        b->Button1->click();
    });
    TForm3::ShowAbout(&main);
    // Centres are whole pixels, so one pixel of rounding is allowed in total: (1, 0) passes, (1,
    // 1) does not.
    QVERIFY2(offset.manhattanLength() <= 1, qPrintable(QStringLiteral("off by %1,%2")
                                                          .arg(offset.x()).arg(offset.y())));
    QVERIFY2(blocked, "waited 10 s for the about box to be the active modal window "
                      "and the main window to be inactive");
}

void AboutTest::nextShowingIsUsedOnce()
{
    QString seen;
    // The callback receives the box and closes nothing, yet ShowAbout returns by itself: a showing
    // with a callback needs no click.
    TForm3::SetNextShowing([&seen](TForm3 &b) { seen = b.Label1->text(); });
    TForm3::ShowAbout(nullptr);
    QCOMPARE(seen, QStringLiteral("Sumcrow"));
    QCOMPARE(CountBoxes(), 0);

    // This showing has no new callback, so a click is arranged to end it.
    WhenShown([](TForm3 *b) { b->Button1->click(); });
    TForm3::ShowAbout(nullptr);
}

QTEST_MAIN(AboutTest)
#include "about_test.moc"
