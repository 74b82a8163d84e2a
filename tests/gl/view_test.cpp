// The 3D view's surface: set-up values, bitmap and window mode, viewport and
// projection, presenting frames, the timer frame, repeated set-up and
// release. Rendering needs an X display with OpenGL (ctest runs it
// on an X server of its own).
#include "MissingContext.h"
#include "OpenGLVCL.h"

#include <QFrame>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

QRgb Rgb(int r, int g, int b)
{
    return qRgb(r, g, b);
}

// Allows for rounding on the way through the surface, up to 2 in each channel. Alpha is not
// compared.
bool Near(QRgb actual, QRgb expected)
{
    return std::abs(qRed(actual) - qRed(expected)) <= 2
           && std::abs(qGreen(actual) - qGreen(expected)) <= 2
           && std::abs(qBlue(actual) - qBlue(expected)) <= 2;
}

QString Describe(QRgb c)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

// GL keeps its matrices in 32-bit floats.
#define COMPARE_MATRIX(actual, expected)                                                      \
    QVERIFY2(std::abs((actual) - (expected)) <= 1e-6 * std::max(1.0, std::abs(expected)),      \
             qPrintable(QString::number((actual), 'g', 12) + QStringLiteral(" != ")          \
                        + QString::number((expected), 'g', 12)))

// The arguments are evaluated more than once, so they must give the same value each time. A
// failure returns from the surrounding function, which therefore has to be one returning void.
#define COMPARE_PIXEL(actual, expected)                                                       \
    QVERIFY2(Near((actual), (expected)),                                                      \
             qPrintable(Describe(actual) + QStringLiteral(" != ") + Describe(expected)))

// OpenGL stores matrices by column: 0, 5, 10 and 15 are the diagonal, 12 to 14 the translation.
// Element 11 is -1 in a perspective matrix and 0 in an orthographic one, which the tests use to
// tell them apart.
std::array<double, 16> Matrix(GLenum which)
{
    std::array<double, 16> m{};
    glGetDoublev(which, m.data());
    return m;
}

bool IsIdentity(const std::array<double, 16> &m)
{
    for (int i = 0; i < 16; ++i) {
        // The diagonal is at 0, 5, 10 and 15, the multiples of 5. The comparison is exact, which
        // suits a matrix that was loaded as identity and not computed.
        if (m[i] != (i % 5 == 0 ? 1.0 : 0.0))
            return false;
    }
    return true;
}

// A red square from -1 to 1 at depth 5 in front of the eye.
void DrawQuad()
{
    // Leaves red as the current colour. It draws into whichever context is current, through the
    // matrices loaded there.
    glColor3f(1.0f, 0.0f, 0.0f);
    glBegin(GL_QUADS);
    glVertex3f(-1.0f, -1.0f, -5.0f);
    glVertex3f(1.0f, -1.0f, -5.0f);
    glVertex3f(1.0f, 1.0f, -5.0f);
    glVertex3f(-1.0f, 1.0f, -5.0f);
    glEnd();
}

} // namespace

// Each test builds its own view and sets it up itself, since the settings made before Initialize
// are often what is being tested. Views made with a form as parent are deleted by it; the others
// live on the stack.
class ViewTest : public QObject {
    Q_OBJECT

private slots:
    void valuesAtConstruction()
    {
        // Never initialized, so these checks need no OpenGL.
        TOpenGL view(nullptr);
        QVERIFY(!view.DrawToBMP);
        QCOMPARE(view.BMPWidth, 320);
        QCOMPARE(view.BMPHeight, 240);
        QCOMPARE(view.GetWinControl(), nullptr);
        QVERIFY(!view.GetAutoDrawScene());
        QCOMPARE(view.GetTimerInterval(), 1000u);
        // The property and the QTimer behind it must agree from the start.
        QCOMPARE(view.Timer->interval(), 1000);
        QVERIFY(!view.TimerEnabled());
        QVERIFY(!view.Timer->isActive());
        QCOMPARE(view.MatrixMode, MM_PROJECTION);
        QCOMPARE(view.Perspective.FovY, 45.0);
        QCOMPARE(view.Perspective.Aspect, 0.0);
        QCOMPARE(view.Perspective.zNear, 1.0);
        QCOMPARE(view.Perspective.zFar, 400.0);
        QVERIFY(!view.Orthographic);
        QVERIFY(!view.AutoMouseRotate);
        QVERIFY(!view.EnableESCtoExit);
        QVERIFY(!view.AutoResetOnResize);
        QVERIFY(!view.GLReady);
        QVERIFY(view.LastErrorText.isEmpty());
        QCOMPARE(view.ViewWidth, 0);
        QCOMPARE(view.ViewHeight, 0);
        QCOMPARE(view.QuadObj, nullptr);
        QCOMPARE(view.TextureName, 0u);
        // -1 stands for no font set, because 0 is the index of the first one.
        QCOMPARE(view.FontSetIndex, -1);
        QCOMPARE(view.ElapsedTicks, 0);
    }

    void normals_data()
    {
        QTest::addColumn<QVector3D>("a");
        QTest::addColumn<QVector3D>("b");
        QTest::addColumn<QVector3D>("c");
        QTest::addColumn<QVector3D>("normal");
        // The normal has the direction of the cross product of a to b and b to c: (1, 0, 0) x (0,
        // 1, 0) = (0, 0, 1). Swapping two corners turns it round, as the next row shows.
        QTest::newRow("xy, counter-clockwise") << QVector3D(0, 0, 0) << QVector3D(1, 0, 0)
                                              << QVector3D(1, 1, 0) << QVector3D(0, 0, 1);
        QTest::newRow("xy, clockwise") << QVector3D(0, 0, 0) << QVector3D(1, 1, 0)
                                      << QVector3D(1, 0, 0) << QVector3D(0, 0, -1);
        // (0, 0, 50) x (0, 30, 0) = (-1500, 0, 0), which is scaled to length 1.
        QTest::newRow("large, scaled to unit") << QVector3D(0, 0, 0) << QVector3D(0, 0, 50)
                                              << QVector3D(0, 30, 50) << QVector3D(-1, 0, 0);
        // The cross product is zero and has no direction. The result has to be the zero vector,
        // where dividing by the length would give NaN.
        QTest::newRow("degenerate: collinear") << QVector3D(0, 0, 0) << QVector3D(1, 1, 1)
                                              << QVector3D(2, 2, 2) << QVector3D(0, 0, 0);
        QTest::newRow("degenerate: one point") << QVector3D(3, 4, 5) << QVector3D(3, 4, 5)
                                              << QVector3D(3, 4, 5) << QVector3D(0, 0, 0);
    }
    void normals()
    {
        QFETCH(QVector3D, a);
        QFETCH(QVector3D, b);
        QFETCH(QVector3D, c);
        QFETCH(QVector3D, normal);
        const T3DCoord pa{a.x(), a.y(), a.z()}, pb{b.x(), b.y(), b.z()}, pc{c.x(), c.y(), c.z()};
        const float fa[3] = {a.x(), a.y(), a.z()}, fb[3] = {b.x(), b.y(), b.z()},
                    fc[3] = {c.x(), c.y(), c.z()};
        // The overloads for coordinates and for plain float arrays must agree.
        for (const T3DCoord &n : {TOpenGL::GetNormal(pa, pb, pc), TOpenGL::GetNormal(fa, fb, fc)}) {
            QCOMPARE(n.x, normal.x());
            QCOMPARE(n.y, normal.y());
            QCOMPARE(n.z, normal.z());
        }
    }

    void initializeRaisesEventsInOrder()
    {
        TOpenGL view(nullptr);
        view.DrawToBMP = true;
        QStringList log;
        // Logs an empty string when the sender is the view and "?" when it is not. The empty ones
        // are removed before the comparison, so a wrong sender is left over and spoils it.
        view.OnInitializeStart = [&](TOpenGL *s) { log << QStringLiteral("start") << (s == &view ? QString() : QStringLiteral("?")); };
        // Records GLReady as the handler finds it: the surface is already usable when OnInitialize
        // is raised, so the handler may make GL calls.
        view.OnInitialize = [&](TOpenGL *) { log << QStringLiteral("initialize") << (view.GLReady ? QStringLiteral("ready") : QStringLiteral("none")); };
        view.OnCreateObject = [&](TOpenGL *) { log << QStringLiteral("create"); };
        view.Initialize(-1, -1);
        log.removeAll(QString());
        REQUIRE_OPENGL(view.GLReady, view.LastErrorText);
        QCOMPARE(log, QStringList({QStringLiteral("start"), QStringLiteral("initialize"),
                                   QStringLiteral("ready"), QStringLiteral("create")}));
        QVERIFY(view.LastErrorText.isEmpty());
    }

    void bitmapViewIsPictureSize_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("default") << 320 << 240;
        QTest::newRow("64 x 48") << 64 << 48;
    }
    void bitmapViewIsPictureSize()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QWidget form;
        // The form, the panel and the 100 x 50 passed to Initialize all differ from the picture
        // size, so a size taken from any of them would show.
        form.resize(500, 400);
        auto *panel = new QFrame(&form);
        auto *view = new TOpenGL(&form);
        view->DrawToBMP = true;
        view->BMPWidth = width;
        view->BMPHeight = height;
        view->AutoMouseRotate = true;
        view->SetWinControl(panel);
        view->Initialize(100, 50);
        // In bitmap mode, set-up drops the control that was assigned before.
        QCOMPARE(view->GetWinControl(), nullptr);
        QCOMPARE(view->WindowHandle.data(), nullptr);
        REQUIRE_OPENGL(view->GLReady, view->LastErrorText);
        QCOMPARE(view->ViewWidth, width);
        QCOMPARE(view->ViewHeight, height);
        // A later reset may not change the size either; the picture's own size wins over the
        // arguments.
        view->ResetViewport(0, 0, 100, 50);
        QCOMPARE(view->ViewWidth, width);
        QCOMPARE(view->ViewHeight, height);
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        QCOMPARE(viewport[2], width);
        QCOMPARE(viewport[3], height);
        QCOMPARE(view->Perspective.Aspect, double(width) / height);
        QCOMPARE(view->Bitmap.size(), QSize(width, height));
        QCOMPARE(view->Bitmap.format(), QImage::Format_RGB888);
        // Nothing of the form is taken over in bitmap mode.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // Sent straight to the form, without a window being shown. Had the view hooked itself to
        // the form's mouse, AutoMouseRotate would make it note the pressed button.
        QCoreApplication::sendEvent(&form, &press);
        QVERIFY(!view->Navigation.MouseHeld);
    }

    void bitmapReadsBack()
    {
        TOpenGL view(nullptr);
        view.DrawToBMP = true;
        view.Initialize(-1, -1);
        REQUIRE_OPENGL(view.GLReady, view.LastErrorText);
        // Set up, the picture is the cleared surface: black.
        COMPARE_PIXEL(view.Bitmap.pixel(0, 0), Rgb(0, 0, 0));

        view.ClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        view.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        DrawQuad();
        view.Swap();
        QCOMPARE(view.Bitmap.size(), QSize(320, 240));
        // The middle of the picture, where the quad is centred; the two corners below lie outside
        // it and show the clear colour.
        COMPARE_PIXEL(view.Bitmap.pixel(160, 120), Rgb(255, 0, 0));
        COMPARE_PIXEL(view.Bitmap.pixel(2, 2), Rgb(0, 0, 255));
        COMPARE_PIXEL(view.Bitmap.pixel(317, 237), Rgb(0, 0, 255));
        // At depth 5 and 45 degrees the quad's half-height of 1 is about 48 %
        // of the view's half-height: 58 of 120 pixels.
        COMPARE_PIXEL(view.Bitmap.pixel(160, 120 - 50), Rgb(255, 0, 0));
        COMPARE_PIXEL(view.Bitmap.pixel(160, 120 - 66), Rgb(0, 0, 255));
        // The aspect ratio keeps the quad square, so it reaches 58 pixels to the side as well, and
        // 66 is outside.
        COMPARE_PIXEL(view.Bitmap.pixel(160 - 66, 120), Rgb(0, 0, 255));
    }

    void orthographicBox_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("depth");
        // The depth is half the sum of width and height in whole numbers: (640 + 480) / 2 = 560.
        // For 641 the sum is odd, 1121, and the half is cut off to give 560 again.
        QTest::newRow("640 x 480") << 640 << 480 << 560;
        QTest::newRow("641 x 480") << 641 << 480 << 560;
    }
    void orthographicBox()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, depth);
        QWidget form;
        form.resize(width, height);
        auto *view = new TOpenGL(&form);
        view->Orthographic = true;
        view->Initialize(-1, -1);
        REQUIRE_OPENGL(view->GLReady, view->LastErrorText);
        // Passing -1 for both sizes takes those of the host, here the form.
        QCOMPARE(view->ViewWidth, width);
        // The orthographic set-up clears the field of view, which matters for the switch back to
        // perspective below.
        QCOMPARE(view->Perspective.FovY, 0.0);
        // glOrtho(-W, W, -H, H, -D, D), and the model-view matrix left current.
        view->MakeCurrent();
        const auto p = Matrix(GL_PROJECTION_MATRIX);
        // glOrtho puts 2 / (right - left) here, and with a box from -W to W that is 1 / W.
        COMPARE_MATRIX(p[0], 1.0 / width);
        COMPARE_MATRIX(p[5], 1.0 / height);
        COMPARE_MATRIX(p[10], -1.0 / depth);
        // The box is symmetric about the origin, so nothing is moved.
        COMPARE_MATRIX(p[12], 0.0);
        COMPARE_MATRIX(p[13], 0.0);
        COMPARE_MATRIX(p[14], 0.0);
        COMPARE_MATRIX(p[15], 1.0);
        QVERIFY(IsIdentity(Matrix(GL_MODELVIEW_MATRIX)));
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        QCOMPARE(mode, GLint(GL_MODELVIEW));

        // With the field of view still 0, a perspective reset loads nothing.
        view->Orthographic = false;
        view->ResetViewport(0, 0, -1, -1);
        QVERIFY(IsIdentity(Matrix(GL_PROJECTION_MATRIX)));
        // The caller has to give a new angle before a perspective can be loaded again.
        view->Perspective.FovY = 90.0;
        view->ResetViewport(0, 0, -1, -1);
        const auto q = Matrix(GL_PROJECTION_MATRIX);
        COMPARE_MATRIX(q[5], 1.0); // cot(45 degrees)
        // The cotangent divided by the aspect ratio: for 640 x 480 this is 1 / (640 / 480) = 0.75.
        COMPARE_MATRIX(q[0], double(height) / width);
        COMPARE_MATRIX(q[11], -1.0);
    }

    void matrixModeChoosesTheMatrix()
    {
        QWidget form;
        form.resize(200, 100);
        auto *view = new TOpenGL(&form);
        // Set before Initialize, as it decides which matrix the projection is loaded into.
        view->MatrixMode = MM_TEXTURE;
        view->Initialize(-1, -1);
        REQUIRE_OPENGL(view->GLReady, view->LastErrorText);
        view->MakeCurrent();
        // The projection matrix is left alone, and the perspective is found in the texture matrix
        // instead.
        QVERIFY(IsIdentity(Matrix(GL_PROJECTION_MATRIX)));
        COMPARE_MATRIX(Matrix(GL_TEXTURE_MATRIX)[11], -1.0);
    }

    void zeroHeight()
    {
        QWidget form;
        form.resize(200, 100);
        auto *view = new TOpenGL(&form);
        view->Initialize(-1, -1);
        REQUIRE_OPENGL(view->GLReady, view->LastErrorText);
        view->ResetViewport(0, 0, 200, 0);
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        QCOMPARE(viewport[2], 200);
        // OpenGL gets the height as it was passed. The view's own height is raised to 1, so the
        // aspect ratio is 200 / 1 and not a division by zero.
        QCOMPARE(viewport[3], 0);
        QCOMPARE(view->ViewHeight, 1);
        QCOMPARE(view->Perspective.Aspect, 200.0);
        // The orthographic box uses the raised height too.
        view->Orthographic = true;
        view->ResetViewport(0, 0, 200, 0);
        COMPARE_MATRIX(Matrix(GL_PROJECTION_MATRIX)[5], 1.0);
        // The depth is (200 + 1) / 2, cut off to 100.
        COMPARE_MATRIX(Matrix(GL_PROJECTION_MATRIX)[10], -1.0 / 100);
    }

    void windowModePresents_data()
    {
        QTest::addColumn<bool>("onPanel");
        QTest::newRow("the form") << false;
        QTest::newRow("a panel") << true;
    }
    void windowModePresents()
    {
        QFETCH(bool, onPanel);
        QWidget form;
        form.resize(240, 180);
        auto *panel = new QFrame(&form);
        // Leaves a border of the form uncovered, in which (5, 5) is sampled at the end.
        panel->setGeometry(20, 20, 160, 120);
        auto *view = new TOpenGL(&form);
        if (onPanel)
            view->SetWinControl(panel);
        view->Initialize(-1, -1);
        REQUIRE_OPENGL(view->GLReady, view->LastErrorText);
        QWidget *host = onPanel ? static_cast<QWidget *>(panel) : &form;
        QCOMPARE(view->WindowHandle.data(), host);
        QCOMPARE(view->ViewWidth, host->width());
        QCOMPARE(view->ViewHeight, host->height());

        view->ClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        view->Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        DrawQuad();
        // The frame is swapped before the form is shown, so the view has to keep it and paint it
        // once the host is painted.
        view->Swap();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Lets the host paint itself into an image, so the test sees what the widget shows and not
        // the view's own buffer.
        const QImage shown = host->grab().toImage();
        COMPARE_PIXEL(shown.pixel(3, 3), Rgb(0, 255, 0));
        COMPARE_PIXEL(shown.pixel(host->width() / 2, host->height() / 2), Rgb(255, 0, 0));
        // The frame is for the host alone.
        if (onPanel)
            QVERIFY(!Near(form.grab().toImage().pixel(5, 5), Rgb(0, 255, 0)));
    }

    void framebufferFollowsHost()
    {
        QWidget form;
        form.resize(200, 100);
        auto *view = new TOpenGL(&form);
        view->AutoResetOnResize = true;
        view->Initialize(-1, -1);
        REQUIRE_OPENGL(view->GLReady, view->LastErrorText);
        // The form is hidden, and Qt holds back the resize event of a hidden widget until it is
        // shown, so the reset is called by hand.
        form.resize(300, 150);
        view->ResetViewport(0, 0, -1, -1);
        view->ClearColor(1.0f, 1.0f, 0.0f, 1.0f);
        view->Clear(GL_COLOR_BUFFER_BIT);
        view->Swap();
        QCOMPARE(view->FrameImage.size(), QSize(300, 150));
        // The last pixel of the new size, which the old 200 x 100 surface did not have.
        COMPARE_PIXEL(view->ReadSurface().pixel(299, 149), Rgb(255, 255, 0));
        // A timer frame draws on the host as large as it is now.
        form.resize(120, 90);
        // Only clears: the yellow set above is part of the context's state and is still in force.
        view->OnDrawScene = [](TOpenGL *s, T3DCoord, T3DCoord) { s->Clear(GL_COLOR_BUFFER_BIT); };
        // Called directly, so the test need not wait for the timer. The frame itself must notice
        // the new size, since no reset is called here.
        view->OnTimer(nullptr);
        QCOMPARE(view->FrameImage.size(), QSize(120, 90));
        COMPARE_PIXEL(view->FrameImage.pixel(119, 89), Rgb(255, 255, 0));
    }

    void timerFrame()
    {
        TOpenGL view(nullptr);
        view.DrawToBMP = true;
        view.Initialize(-1, -1);
        REQUIRE_OPENGL(view.GLReady, view.LastErrorText);
        QStringList log;
        view.OnGLTimerStart = [&](TOpenGL *) { log << QStringLiteral("start"); };
        // The first triple is the rotation, 30 in x from SetRotate below; the second is the scale,
        // whose z is 100 as nothing changes it here.
        view.OnDrawScene = [&](TOpenGL *, T3DCoord r, T3DCoord s) {
            log << QStringLiteral("draw %1 %2").arg(r.x).arg(s.z);
            // The timer is off for the length of the frame.
            log << (view.Timer->isActive() ? QStringLiteral("timer on") : QStringLiteral("timer off"));
            view.ClearColor(1.0f, 0.0f, 1.0f, 1.0f);
            view.Clear(GL_COLOR_BUFFER_BIT);
        };
        view.OnGLTimer = [&](TOpenGL *) { log << QStringLiteral("timer"); };
        view.OnGLTimerEnd = [&](TOpenGL *) { log << QStringLiteral("end"); };
        view.SetRotate(30, 0, 0);
        // Runs one frame at once. The log shows its order: the drawing comes before OnGLTimer, and
        // OnGLTimerEnd closes the frame.
        view.OnTimer(view.Timer);
        QCOMPARE(log, QStringList({QStringLiteral("start"), QStringLiteral("draw 30 100"),
                                   QStringLiteral("timer off"), QStringLiteral("timer"),
                                   QStringLiteral("end")}));
        // The frame was swapped into the picture.
        COMPARE_PIXEL(view.Bitmap.pixel(10, 10), Rgb(255, 0, 255));
        // It was off before the frame, so the frame must not switch it on.
        QVERIFY(!view.Timer->isActive());
    }

    void timerFrameRestoresTimer_data()
    {
        QTest::addColumn<bool>("before");
        QTest::addColumn<int>("change"); // -1 none, 0 off, 1 on, from inside OnGLTimer
        QTest::addColumn<bool>("after");
        QTest::newRow("on stays on") << true << -1 << true;
        QTest::newRow("off stays off") << false << -1 << false;
        // A frame puts the timer back into the state it found at its start, so a switch made by a
        // handler during the frame does not last.
        QTest::newRow("turned off inside: on again") << true << 0 << true;
        QTest::newRow("turned on inside: off again") << false << 1 << false;
    }
    void timerFrameRestoresTimer()
    {
        QFETCH(bool, before);
        QFETCH(int, change);
        QFETCH(bool, after);
        TOpenGL view(nullptr);
        view.DrawToBMP = true;
        view.Initialize(-1, -1);
        REQUIRE_OPENGL(view.GLReady, view.LastErrorText);
        view.SetAutoDrawScene(before);
        view.OnGLTimer = [&](TOpenGL *) {
            if (change >= 0)
                view.SetAutoDrawScene(change == 1);
        };
        // No event loop runs between switching the timer on and this call, so this is the only
        // frame.
        view.OnTimer(view.Timer);
        QCOMPARE(view.TimerEnabled(), after);
        QCOMPARE(view.Timer->isActive(), after);
    }

    void timerDrivesFrames()
    {
        TOpenGL view(nullptr);
        view.DrawToBMP = true;
        view.Initialize(-1, -1);
        REQUIRE_OPENGL(view.GLReady, view.LastErrorText);
        int frames = 0;
        view.OnGLTimerEnd = [&](TOpenGL *) { ++frames; };
        view.SetTimerInterval(5);
        QCOMPARE(view.Timer->interval(), 5);
        view.SetAutoDrawScene(true);
        // Runs the event loop until the condition holds or the time is up; without it the timer
        // could not fire.
        QTRY_VERIFY(frames >= 2);
        view.SetAutoDrawScene(false);
        QVERIFY(!view.Timer->isActive());
        // Switched on with an interval of 0, the timer never fires.
        view.SetTimerInterval(0);
        view.SetAutoDrawScene(true);
        // TimerEnabled() is the switch as it was set, isActive() whether the timer runs. They
        // differ here because a running QTimer with interval 0 would fire on each pass of the
        // event loop.
        QVERIFY(view.TimerEnabled());
        QVERIFY(!view.Timer->isActive());
    }

    void repeatedSetUpReplacesContext()
    {
        QWidget form;
        form.resize(160, 120);
        auto *view = new TOpenGL(&form);
        view->Initialize(-1, -1);
        REQUIRE_OPENGL(view->GLReady, view->LastErrorText);
        // QPointer owns nothing and becomes null when its object is deleted, which is how the
        // release of the old context and surface is observed.
        QPointer<QOpenGLContext> firstContext = view->RenderContext.get();
        QPointer<QOffscreenSurface> firstSurface = view->DeviceContext.get();
        view->InitQuadObj();
        view->Initialize(-1, -1);
        QVERIFY(view->GLReady);
        QVERIFY(firstContext.isNull());
        QVERIFY(firstSurface.isNull());
        // The quadric belongs to the earlier set-up and is given up with it, so it has to be made
        // again before use.
        QCOMPARE(view->QuadObj, nullptr);
        // InitGL can be repeated on its own too, and the view must still draw afterwards.
        view->InitGL();
        QVERIFY(view->GLReady);
        view->ClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        view->Clear(GL_COLOR_BUFFER_BIT);
        view->Swap();
        COMPARE_PIXEL(view->FrameImage.pixel(5, 5), Rgb(0, 0, 255));
    }

    void secondSetUpForgetsWhatTheOldContextHeld()
    {
        TOpenGL view(nullptr);
        view.DrawToBMP = true;
        view.Initialize(-1, -1);
        REQUIRE_OPENGL(view.GLReady, view.LastErrorText);
        view.MakeCurrent();
        const QString face = QStringLiteral("DejaVu Sans");
        // The length of a set is that of its text: "old" is set 0 with 3 characters, "older" set 1
        // with 5.
        QVERIFY(view.wglSetFontSet(QStringLiteral("old"), dtWire, face));
        QVERIFY(view.wglSetFontSet(QStringLiteral("older"), dtWire, face));
        view.SetTextureName(view.SetTexture(QString(), 4, 4, 0xFF0000));
        QCOMPARE(view.GetTextLength(1), 5);

        view.Initialize(-1, -1);
        QVERIFY(view.GLReady);
        // The lists and the texture went with the old context: no name of
        // them is left to reach the new context's objects by.
        QCOMPARE(view.FontSetIndex, -1);
        for (int set : {0, 1}) {
            QCOMPARE(view.GetTextLength(set), 0);
            // 0 is no valid display list name, so it can serve for a set that does not exist.
            QCOMPARE(view.GetFontList(set, 0), 0u);
        }
        QCOMPARE(view.TextureName, 0u);

        // The new context's first set is set 0 again.
        view.MakeCurrent();
        QVERIFY(view.wglSetFontSet(QStringLiteral("new"), dtWire, face));
        QCOMPARE(view.FontSetIndex, 0);
        QCOMPARE(view.GetTextLength(0), 3);
        // Index 2 is the last character of "new". Its list must exist in the new context, which
        // has to be current for the question.
        QVERIFY(glIsList(view.GetFontList(0, 2)));
    }

    void destructionReleasesContext()
    {
        QWidget form;
        form.resize(160, 120);
        // Guarded, and deleted by hand below while the form lives on, so that the form can be
        // checked without its view.
        QPointer<TOpenGL> view = new TOpenGL(&form);
        view->Initialize(-1, -1);
        REQUIRE_OPENGL(view->GLReady, view->LastErrorText);
        view->ClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        view->Clear(GL_COLOR_BUFFER_BIT);
        view->Swap();
        QPointer<QOpenGLContext> context = view->RenderContext.get();
        QPointer<QOffscreenSurface> surface = view->DeviceContext.get();
        delete view;
        QVERIFY(context.isNull());
        QVERIFY(surface.isNull());
        // Nothing may stay current, or later GL calls would go to a context that is gone.
        QCOMPARE(QOpenGLContext::currentContext(), nullptr);
        // The form paints itself again, without the frame.
        QVERIFY(!Near(form.grab().toImage().pixel(5, 5), Rgb(0, 0, 255)));
    }

    void twoViewsKeepTheirOwnSurfaces()
    {
        // Two contexts at once, with different picture sizes so that mixed-up surfaces would show.
        TOpenGL first(nullptr), second(nullptr);
        first.DrawToBMP = second.DrawToBMP = true;
        second.BMPWidth = 32;
        second.BMPHeight = 32;
        first.Initialize(-1, -1);
        second.Initialize(-1, -1);
        REQUIRE_OPENGL(first.GLReady, first.LastErrorText);
        REQUIRE_OPENGL(second.GLReady, second.LastErrorText);
        first.OnDrawScene = [&](TOpenGL *s, T3DCoord, T3DCoord) {
            s->ClearColor(1.0f, 0.0f, 0.0f, 1.0f);
            s->Clear(GL_COLOR_BUFFER_BIT);
        };
        second.OnDrawScene = [&](TOpenGL *s, T3DCoord, T3DCoord) {
            s->ClearColor(0.0f, 1.0f, 0.0f, 1.0f);
            s->Clear(GL_COLOR_BUFFER_BIT);
        };
        // The second view was set up last, so its context may still be current. The frame has to
        // switch to its own first, or the red would land in the other view's picture.
        first.OnTimer(nullptr);
        second.OnTimer(nullptr);
        COMPARE_PIXEL(first.Bitmap.pixel(1, 1), Rgb(255, 0, 0));
        COMPARE_PIXEL(second.Bitmap.pixel(1, 1), Rgb(0, 255, 0));
        QCOMPARE(first.ViewWidth, 320);
        QCOMPARE(second.ViewWidth, 32);
    }

    void noSurfaceWithoutForm_data()
    {
        QTest::addColumn<bool>("panelOwner");
        QTest::newRow("plain object as owner") << false;
        QTest::newRow("panel as owner, no WinControl") << true;
    }
    void noSurfaceWithoutForm()
    {
        // Window mode needs a form or a control to draw on; a panel as owner
        // is neither.
        QFETCH(bool, panelOwner);
        QObject plainOwner;
        QWidget form;
        // The panel is a widget but has a parent and is no form. In either row the owner deletes
        // the view.
        QObject *owner = panelOwner ? static_cast<QObject *>(new QFrame(&form)) : &plainOwner;
        auto *view = new TOpenGL(owner);
        QStringList log;
        view->OnInitialize = [&](TOpenGL *) { log << QStringLiteral("initialize"); };
        view->OnCreateObject = [&](TOpenGL *) { log << QStringLiteral("create"); };
        view->OnGLTimerStart = [&](TOpenGL *) { log << QStringLiteral("frame"); };
        view->Initialize(-1, -1);
        QVERIFY(!view->GLReady);
        QCOMPARE(view->LastErrorText, QString::fromUtf8("像點格式選取失敗!"));
        // The developer is told what is missing.
        QVERIFY2(view->LastErrorDetail.contains(QLatin1String("WinControl")), qPrintable(view->LastErrorDetail));
        // Both events are raised although the set-up failed, so their handlers must look at
        // GLReady before they draw.
        QCOMPARE(log, QStringList({QStringLiteral("initialize"), QStringLiteral("create")}));
        // The calls from here on must do nothing, quietly, on a view that has no context.
        view->ResetViewport(0, 0, -1, -1);
        view->OnTimer(nullptr);
        view->Swap();
        QVERIFY(view->ReadSurface().isNull());
        // No "frame" was added: the timer frame ended before it raised OnGLTimerStart.
        QCOMPARE(log.size(), 2);
        QCOMPARE(view->ViewWidth, 0);
    }
};

QTEST_MAIN(ViewTest)
#include "view_test.moc"
