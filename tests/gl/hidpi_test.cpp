// The 3D view on a screen of two device pixels per unit (QT_SCALE_FACTOR=2,
// set in this test's environment): the picture is drawn at the device's
// pixels, while the view's figures stay in the host's units.
#include "BitmapView.h"

#include <QMouseEvent>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void Send(QWidget *target, QEvent::Type type, QPoint at, Qt::KeyboardModifiers modifiers)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, target->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, modifiers);
    QCoreApplication::sendEvent(target, &event);
}

// Vertical stripes one device pixel wide, white on black, over the whole
// framebuffer of width x height device pixels.
void DrawStripes(int width, int height)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glColor3f(1, 1, 1);
    for (int x = 0; x < width; x += 2)
        glRecti(x, 0, x + 1, height);
}

} // namespace

class HiDpiTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QWidget probe;
        if (probe.devicePixelRatioF() != 2.0)
            QFAIL("this test needs QT_SCALE_FACTOR=2 in its environment");
    }

    void windowDrawsAtDevicePixels()
    {
        QWidget form;
        form.resize(200, 100);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        TOpenGL view(&form);
        view.Initialize(-1, -1);
        REQUIRE_GL(&view);
        // Figures in the form's units, pixels in the device's.
        QCOMPARE(view.ViewWidth, 200);
        QCOMPARE(view.ViewHeight, 100);
        QCOMPARE(view.Perspective.Aspect, 2.0);
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        QCOMPARE(QRect(viewport[0], viewport[1], viewport[2], viewport[3]), QRect(0, 0, 400, 200));
        view.ResetViewport(10, 5, 100, 50);
        glGetIntegerv(GL_VIEWPORT, viewport);
        QCOMPARE(QRect(viewport[0], viewport[1], viewport[2], viewport[3]), QRect(20, 10, 200, 100));
        view.ResetViewport(0, 0, -1, -1);

        DrawStripes(400, 200);
        view.Swap();
        QCOMPARE(view.FrameImage.size(), QSize(400, 200));
        const QImage shown = form.grab().toImage();
        QCOMPARE(shown.size(), QSize(400, 200));
        for (int x = 100; x < 108; ++x) {
            const QColor expected = x % 2 == 0 ? Qt::white : Qt::black;
            QCOMPARE(shown.pixelColor(x, 100), expected);
            QCOMPARE(view.FrameImage.pixelColor(x, 100), expected);
        }

        // Snapshots keep every device pixel.
        QTemporaryDir dir;
        const QString bmp = dir.filePath(QStringLiteral("view.bmp"));
        view.SaveToBMP(bmp);
        const QImage saved(bmp);
        QCOMPARE(saved.size(), QSize(400, 200));
        QCOMPARE(saved.pixelColor(100, 100), QColor(Qt::white));
        QCOMPARE(saved.pixelColor(101, 100), QColor(Qt::black));
    }

    void navigationCountsInUnits()
    {
        QWidget form;
        form.resize(200, 100);
        TOpenGL view(&form);
        view.AutoMouseRotate = true;
        view.Initialize(-1, -1);
        REQUIRE_GL(&view);
        // 40 units to the left: 10 degrees.
        Send(&form, QEvent::MouseButtonPress, QPoint(100, 50), Qt::NoModifier);
        Send(&form, QEvent::MouseMove, QPoint(60, 50), Qt::NoModifier);
        Send(&form, QEvent::MouseButtonRelease, QPoint(60, 50), Qt::NoModifier);
        QCOMPARE(view.GetRotate().y, 10.f);
        // A band of 50 x 25 units in a view of 200 x 100: four times larger.
        Send(&form, QEvent::MouseButtonPress, QPoint(20, 20), Qt::ShiftModifier);
        Send(&form, QEvent::MouseMove, QPoint(70, 45), Qt::ShiftModifier);
        Send(&form, QEvent::MouseButtonRelease, QPoint(70, 45), Qt::ShiftModifier);
        QCOMPARE(view.GetFZoomScale(), 4.f);
    }
};

QTEST_MAIN(HiDpiTest)
#include "hidpi_test.moc"
