// The view navigation: the drag, wheel and rubber-band arithmetic on its own,
// and the same driven through synthetic events on the host widgets, where the
// order of the component's work and the host's own handling is visible.
#include "OpenGLVCL.h"
#include "ViewNavigation.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QStringList>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

namespace {

// A form that logs its own handling of the events the view takes over,
// together with what the view's state was at that moment.
class HostForm : public QWidget {
public:
    // Set by the tests that want the component's state in the log. While it is null the handlers
    // log "press", "release:open:idle" and "wheel:0".
    TOpenGL *View = nullptr;
    // Tests append to this from their OnDrawScene callbacks too, so one list shows the order of
    // the host's handling and the component's drawing.
    QStringList Log;

protected:
    void mousePressEvent(QMouseEvent *) override
    {
        // "held" can only be logged if the component has taken the press before this handler runs.
        Log << (View && View->Navigation.MouseHeld ? QStringLiteral("press:held")
                                                   : QStringLiteral("press"));
    }
    void mouseReleaseEvent(QMouseEvent *) override
    {
        // The drag is committed before the host sees the release, and the
        // redraw timer stops only after it.
        const bool committed = View && !View->Navigation.MouseHeld;
        const bool timerOn = View && View->TimerEnabled();
        Log << QStringLiteral("release:%1:%2")
                   .arg(committed ? QStringLiteral("committed") : QStringLiteral("open"),
                        timerOn ? QStringLiteral("timer") : QStringLiteral("idle"));
    }
    void wheelEvent(QWheelEvent *) override
    {
        // The angle is formatted without trailing zeros, giving "wheel:0" or "wheel:2.5". A
        // changed angle here shows that the component rolled the view before the host got the
        // event.
        Log << QStringLiteral("wheel:%1").arg(View ? View->GetRotate().z : 0.0f);
    }
    void keyPressEvent(QKeyEvent *) override { Log << QStringLiteral("key"); }
    void closeEvent(QCloseEvent *e) override
    {
        Log << QStringLiteral("close");
        // The base handler accepts the event, so a close in the log goes with a form that is
        // really hidden.
        QWidget::closeEvent(e);
    }
    void resizeEvent(QResizeEvent *) override { Log << QStringLiteral("resize"); }
};

// Delivers the event at once, through the target's event filters and then its handler, without
// running the event loop. Whatever the component puts off for later is therefore still pending on
// return.
void Send(QWidget *target, QEvent::Type type, Qt::MouseButton button, QPoint at,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Qt reports the buttons as they are after the event: none after the release, the pressed one
    // during the drag. A move has no button of its own as its cause, only the held one.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent event(type, at, target->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button,
                      held, modifiers);
    QCoreApplication::sendEvent(target, &event);
}

// Makes a single move straight to the end point, so the expected figures follow from the whole
// distance between the two points.
void Drag(QWidget *target, Qt::MouseButton button, QPoint from, QPoint to,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    Send(target, QEvent::MouseButtonPress, button, from, modifiers);
    Send(target, QEvent::MouseMove, button, to, modifiers);
    Send(target, QEvent::MouseButtonRelease, button, to, modifiers);
}

void Wheel(QWidget *target, int delta)
{
    // The angle delta is in eighths of a degree, so 120 is the usual notch of 15 degrees; positive
    // turns away from the user. The pixel delta is left empty.
    QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &event);
}

// Counts the events that reach it, by type, and lets them all go on.
class Spy : public QObject {
public:
    QMap<QEvent::Type, int> Seen;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // QMap's operator[] inserts a zero for a type not seen before, so the first event of a
        // type counts as 1.
        ++Seen[event->type()];
        return false;
    }
};

void PressKey(QWidget *target, int key, const QString &text)
{
    // A QKeyEvent does not derive its text from the key code, so the caller gives both, such as
    // Key_Escape and "\x1b".
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &event);
}

} // namespace

// The first half calls ViewNavigation directly, without widgets. The second sends events to a form
// that owns a TOpenGL and checks both the resulting figures and the order of the log. No test here
// requires an OpenGL context, so the expectations must hold with and without one.
class NavigationTest : public QObject {
    Q_OBJECT

private slots:
    // ---- The arithmetic alone -------------------------------------------

    void drag_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<float>("rotationX");
        QTest::addColumn<float>("rotationY");
        QTest::addColumn<float>("translationX");
        QTest::addColumn<float>("translationY");
        // All drags start at (100, 100).
        QTest::newRow("left, 40 px left") << int(mbLeft) << QPoint(60, 100) << 0.f << 10.f << 0.f << 0.f;
        // A rotation is the start minus the current position, at 4 px per degree: (100 - 140) / 4
        // = -10. Vertical movement turns about x, horizontal movement about y.
        QTest::newRow("left, 40 px down") << int(mbLeft) << QPoint(100, 140) << -10.f << 0.f << 0.f << 0.f;
        // A translation takes 16 px per unit, again as start minus current: (100 - 68) / 16 = 2.
        QTest::newRow("right, 32 px left") << int(mbRight) << QPoint(68, 100) << 0.f << 0.f << 2.f << 0.f;
        QTest::newRow("right, 32 px up") << int(mbRight) << QPoint(100, 68) << 0.f << 0.f << 0.f << 2.f;
    }
    void drag()
    {
        QFETCH(int, button);
        QFETCH(QPoint, to);
        QFETCH(float, rotationX);
        QFETCH(float, rotationY);
        QFETCH(float, translationX);
        QFETCH(float, translationY);
        ViewNavigation nav;
        nav.Press(TMouseButton(button), 0, 100, 100);
        nav.Move(to.x(), to.y());
        QCOMPARE(nav.Rotation.x, rotationX);
        QCOMPARE(nav.Rotation.y, rotationY);
        QCOMPARE(nav.Translation.x, translationX);
        QCOMPARE(nav.Translation.y, translationY);
        // Only a drag with the middle button changes the depth; the two buttons tested here must
        // leave it alone.
        QCOMPARE(nav.Translation.z, 0.f);
    }

    void dragFromBase()
    {
        // A second drag starts from where the first one ended.
        ViewNavigation nav;
        // Each round turns by (100 - 60) / 4 = 10 degrees. The release commits the angle to the
        // base, so the second round goes from 10 to 20 rather than repeating 10.
        for (int i = 0; i < 2; ++i) {
            nav.Press(mbLeft, 0, 100, 100);
            nav.Move(60, 100);
            nav.Release(0, 60, 100, 400, 300, 1.0);
        }
        QCOMPARE(nav.Rotation.y, 20.f);
        QCOMPARE(nav.BaseRotationY, 20.f);
        // Moves without a button held change nothing.
        nav.Move(0, 0);
        // With the button still taken as held, the move to (0, 0) would have added (100 - 0) / 4 =
        // 25 degrees to the base.
        QCOMPARE(nav.Rotation.y, 20.f);
    }

    void depthAddsOnEveryMove()
    {
        ViewNavigation nav;
        nav.Press(mbMiddle, 0, 100, 100);
        // Depth takes 128 px per unit, and each move adds its full distance from the press to the
        // current depth: (100 - 36) / 128 = 0.5, three times over, although the pointer stays at
        // the same place.
        for (float expected : {0.5f, 1.0f, 1.5f}) {
            nav.Move(100, 36);
            QCOMPARE(nav.Translation.z, expected);
        }
        nav.Release(0, 100, 36, 400, 300, 1.0);
        // GetTranslate adds the initial depth offset of 100 to the 1.5 gathered by the moves.
        QCOMPARE(nav.GetTranslate().z, 101.5f);
    }

    void releaseWrapsBaseAngles_data()
    {
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<float>("rotationX");
        QTest::addColumn<float>("rotationY");
        QTest::addColumn<float>("baseX");
        QTest::addColumn<float>("baseY");
        // Press at (1000, 1000); 4 px per degree.
        QTest::newRow("x 200 -> -160") << QPoint(1000, 200) << 200.f << 0.f << -160.f << 0.f;
        // (1000 - 1800) / 4 = -200, which is below -180, so the release stores -200 + 360 = 160 as
        // the base.
        QTest::newRow("x -200 -> 160") << QPoint(1000, 1800) << -200.f << 0.f << 160.f << 0.f;
        QTest::newRow("y 200 -> -160") << QPoint(200, 1000) << 0.f << 200.f << 0.f << -160.f;
        // (1000 - 280) / 4 is exactly 180, and only angles beyond 180 wrap.
        QTest::newRow("180 stays") << QPoint(1000, 280) << 180.f << 0.f << 180.f << 0.f;
    }
    void releaseWrapsBaseAngles()
    {
        QFETCH(QPoint, to);
        QFETCH(float, rotationX);
        QFETCH(float, rotationY);
        QFETCH(float, baseX);
        QFETCH(float, baseY);
        ViewNavigation nav;
        nav.Press(mbLeft, 0, 1000, 1000);
        nav.Move(to.x(), to.y());
        nav.Release(0, to.x(), to.y(), 400, 300, 1.0);
        QCOMPARE(nav.BaseRotationX, baseX);
        QCOMPARE(nav.BaseRotationY, baseY);
        // The rotation itself keeps the unwrapped angle until the next press.
        QCOMPARE(nav.Rotation.x, rotationX);
        QCOMPARE(nav.Rotation.y, rotationY);
        // The press starts the rotation from the base again, so 200 turns into -160. Both are the
        // same attitude, and the picture does not jump.
        nav.Press(mbLeft, 0, 0, 0);
        QCOMPARE(nav.Rotation.x, baseX);
        QCOMPARE(nav.Rotation.y, baseY);
    }

    void wheelRolls()
    {
        ViewNavigation nav;
        for (int i = 0; i < 10; ++i)
            nav.WheelDown();
        // Each step down adds 2.5 degrees: 10 x 2.5 = 25.
        QCOMPARE(nav.Rotation.z, 25.f);

        // SetRotate adds to the current angles, so the 25 degrees from above must be cleared for
        // the roll to become exactly 179.
        nav.ResetAxis();
        nav.SetRotate(0, 0, 179);
        nav.WheelDown();
        // 179 + 2.5 = 181.5, which is above 180 and wraps to 181.5 - 360 = -178.5.
        QCOMPARE(nav.Rotation.z, -178.5f);
        nav.WheelUp();
        QCOMPARE(nav.Rotation.z, 179.f); // -181 is below -180: it wraps to 179
        nav.WheelUp();
        QCOMPARE(nav.Rotation.z, 176.5f);
    }

    void wheelStepsOf120Eighths_data()
    {
        QTest::addColumn<QList<int>>("deltas");
        QTest::addColumn<int>("steps");
        QTest::addColumn<float>("roll");
        // Steps carry the sign of the delta, while the roll goes the other way: a notch toward the
        // user is step -1 and adds 2.5 degrees.
        QTest::newRow("one notch toward the user") << QList<int>{-120} << -1 << 2.5f;
        QTest::newRow("half a notch") << QList<int>{-60} << 0 << 0.f;
        QTest::newRow("two halves") << QList<int>{-60, -60} << -1 << 2.5f;
        QTest::newRow("two notches at once") << QList<int>{-240} << -2 << 5.f;
        QTest::newRow("away, fine steps") << QList<int>{15, 15, 15, 15, 15, 15, 15, 15} << 1 << -2.5f;
        // The sums go -90 (no step), -180 (one step, -60 left) and -150 (one step, -30 left),
        // which makes two steps from 270 eighths.
        QTest::newRow("remainder kept across") << QList<int>{-90, -90, -90} << -2 << 5.f;
        // The opposite movement cancels the remainder: -60, 0, -60 never reaches a full 120.
        QTest::newRow("back and forth") << QList<int>{-60, 60, -60} << 0 << 0.f;
        // 145 x 2.5 = 362.5 degrees, which must come out wrapped as 2.5 even when all the steps
        // arrive in one event.
        QTest::newRow("a whole turn and one") << QList<int>{-145 * 120} << -145 << 2.5f;
    }
    void wheelStepsOf120Eighths()
    {
        QFETCH(QList<int>, deltas);
        QFETCH(int, steps);
        QFETCH(float, roll);
        ViewNavigation nav;
        int taken = 0;
        // Wheel returns the whole steps taken by this call alone and keeps the rest for the next
        // one, so the results are added up.
        for (int delta : deltas)
            taken += nav.Wheel(delta);
        QCOMPARE(taken, steps);
        QCOMPARE(nav.Rotation.z, roll);
    }

    void accessors()
    {
        ViewNavigation nav;
        QCOMPARE(nav.GetTranslate().x, 0.f);
        QCOMPARE(nav.GetTranslate().y, 0.f);
        QCOMPARE(nav.GetTranslate().z, 100.f);

        nav.SetRotate(10, 0, 0);
        // Despite their names, SetRotate and SetTranslate add to what is there, and to the base
        // values as well: 10 + 10 = 20, and for the depth 100 + 3 + 3 = 106.
        nav.SetRotate(10, 0, 0);
        QCOMPARE(nav.GetRotate().x, 20.f);
        QCOMPARE(nav.BaseRotationX, 20.f);
        nav.SetTranslate(1, 2, 3);
        nav.SetTranslate(1, 2, 3);
        QCOMPARE(nav.GetTranslate().x, 2.f);
        QCOMPARE(nav.GetTranslate().y, 4.f);
        QCOMPARE(nav.GetTranslate().z, 106.f);
        QCOMPARE(nav.BaseTranslationY, 4.f);

        // These values are all different from the defaults, so that it shows which of them
        // ResetAxis puts back: the scale returns to 1, the band stays.
        nav.ZoomScale = 3.f;
        nav.ZoomStart = {5.f, 6.f};
        nav.ZoomEnd = {7.9f, -8.9f};
        nav.ResetAxis();
        QCOMPARE(nav.GetRotate().x, 0.f);
        QCOMPARE(nav.GetTranslate().z, 100.f);
        QCOMPARE(nav.BaseRotationX, 0.f);
        QCOMPARE(nav.BaseTranslationY, 0.f);
        QCOMPARE(nav.ZoomScale, 1.f);
        // The band is left alone, and reported truncated toward zero.
        const TRect room = nav.GetRoom();
        QCOMPARE(room.Left, 5);
        QCOMPARE(room.Top, 6);
        QCOMPARE(room.Right, 7);
        // Rounding down would turn -8.9 into -9; cutting off the fraction gives -8.
        QCOMPARE(room.Bottom, -8);
    }

    void rubberBand_data()
    {
        QTest::addColumn<bool>("useScale");
        QTest::addColumn<int>("pressShift");
        QTest::addColumn<int>("releaseShift");
        QTest::addColumn<QPoint>("end");
        QTest::addColumn<float>("startDepth");
        QTest::addColumn<float>("scale");
        QTest::addColumn<float>("translationX");
        QTest::addColumn<float>("translationY");
        QTest::addColumn<float>("depth");
        // A 400 x 300 view; every band starts at (100, 100).
        QTest::newRow("shift, 100 x 50: x4")
            << true << int(ssShift) << 0 << QPoint(200, 150) << 0.f << 4.f
            << -0.3125f << -0.15625f << 0.f;
        // Ctrl held at the release is what turns enlarging into shrinking, here by 1 / 4. At the
        // press either modifier just opens a band, as the next row shows with Ctrl.
        QTest::newRow("ctrl at release: /4")
            << true << int(ssShift) << int(ssCtrl) << QPoint(200, 150) << 0.f << 0.25f
            << -0.3125f << -0.15625f << 0.f;
        // The band runs from (100, 100) to (0, 50), and its size counts without sign: 100 x 50
        // again gives 4. Its centre (50, 75) lies (-150, -75) from the view's, hence -150 / 160
        // and -75 / 160.
        QTest::newRow("band drawn backwards")
            << true << int(ssCtrl) << 0 << QPoint(0, 50) << 0.f << 4.f
            << -0.9375f << -0.46875f << 0.f;
        // Without ZoomWindowsUseScale the band moves the depth and leaves scale and shift alone.
        // With the ratio of 4, -24.75 is -99 / 4.
        QTest::newRow("depth to -24.75")
            << false << int(ssShift) << 0 << QPoint(200, 150) << 0.f << 1.f << 0.f << 0.f << -24.75f;
        // Another -24.75 on top of -90 would give -114.75, which is past the limit of -99.
        QTest::newRow("depth clamped at -99")
            << false << int(ssShift) << 0 << QPoint(200, 150) << -90.f << 1.f << 0.f << 0.f << -99.f;
        // A band without width or height has no usable ratio, as it would mean dividing by zero;
        // the release must then leave scale, shift and depth as they were.
        QTest::newRow("zero width: nothing")
            << true << int(ssShift) << 0 << QPoint(100, 150) << 0.f << 1.f << 0.f << 0.f << 0.f;
        QTest::newRow("zero height: nothing")
            << true << int(ssShift) << int(ssCtrl) << QPoint(200, 100) << 0.f << 1.f << 0.f << 0.f << 0.f;
        QTest::newRow("zero width, by depth: nothing")
            << false << int(ssShift) << 0 << QPoint(100, 150) << 0.f << 1.f << 0.f << 0.f << 0.f;
        QTest::newRow("under one pixel: nothing")
            << true << int(ssShift) << 0 << QPoint(100, 100) << 0.f << 1.f << 0.f << 0.f << 0.f;
    }
    void rubberBand()
    {
        QFETCH(bool, useScale);
        QFETCH(int, pressShift);
        QFETCH(int, releaseShift);
        QFETCH(QPoint, end);
        QFETCH(float, startDepth);
        QFETCH(float, scale);
        QFETCH(float, translationX);
        QFETCH(float, translationY);
        QFETCH(float, depth);
        ViewNavigation nav;
        nav.ZoomWindowsUseScale = useScale;
        // Navigation starts at zero and SetTranslate adds, so this makes the depth exactly
        // startDepth. It also reaches the base, from which the press starts.
        nav.SetTranslate(0, 0, startDepth);
        nav.Press(mbLeft, TShiftState(pressShift), 100, 100);
        QVERIFY(nav.ZoomStatus);
        nav.Move(end.x(), end.y());
        // The band is only recorded while it is drawn.
        QCOMPARE(nav.GetRotate().y, 0.f);
        // The band's end follows the pointer during the move, so an application can draw the
        // rectangle from GetRoom before the release.
        QCOMPARE(nav.GetRoom().Right, end.x());
        nav.Release(TShiftState(releaseShift), end.x(), end.y(), 400, 300, 1.0);
        QVERIFY(!nav.ZoomStatus);
        QCOMPARE(nav.ZoomScale, scale);
        QCOMPARE(nav.Translation.x, translationX);
        QCOMPARE(nav.Translation.y, translationY);
        QCOMPARE(nav.Translation.z, depth);
        // This holds for the rows with an empty band too: no infinity or NaN may remain in the
        // ratios, where later arithmetic could pick it up.
        QVERIFY(std::isfinite(nav.ZoomRatioX) && std::isfinite(nav.ZoomRatioY));
        // The shift is committed to the base as well; otherwise the next press would take it back.
        QCOMPARE(nav.BaseTranslationX, translationX);
    }

    void ratiosOfTheBand()
    {
        ViewNavigation nav;
        nav.Press(mbLeft, ssShift, 100, 100);
        // There is no move between press and release here: the release's own position closes the
        // band.
        nav.Release(0, 200, 150, 400, 300, 1.0);
        QCOMPARE(nav.ZoomRatioX, 4.f);
        QCOMPARE(nav.ZoomRatioY, 6.f);
        // Equal ratios: either one.
        nav.Press(mbLeft, ssShift, 0, 0);
        // 400 / 100 and 300 / 75 are both 4, and a zoom multiplies the scale already reached: 4 x
        // 4 = 16.
        nav.Release(0, 100, 75, 400, 300, 1.0);
        QCOMPARE(nav.ZoomScale, 16.f);
    }

    void zoomStatusWithoutModifier()
    {
        // Set by the application, the next plain drag draws a band.
        ViewNavigation nav;
        // Setting the flag by hand stands in for the modifier at the press. The release clears it,
        // so it serves for one drag only.
        nav.ZoomStatus = true;
        nav.Press(mbLeft, 0, 100, 100);
        nav.Move(200, 150);
        QCOMPARE(nav.GetRotate().y, 0.f);
        nav.Release(0, 200, 150, 400, 300, 1.0);
        QCOMPARE(nav.ZoomScale, 4.f);
        QVERIFY(!nav.ZoomStatus);
    }

    void zeroSizedView()
    {
        // A view without size has no finite ratio either.
        ViewNavigation nav;
        nav.Press(mbLeft, ssShift, 100, 100);
        // The band itself is a valid 100 x 50; it is the view's size of 0 x 0 that must make the
        // release leave scale and shift alone.
        nav.Release(0, 200, 150, 0, 0, 1.0);
        QCOMPARE(nav.ZoomScale, 1.f);
        QCOMPARE(nav.Translation.x, 0.f);
    }

    // ---- Through the host's events ----------------------------------------

    void componentFigures()
    {
        // The component's own state starts as the navigation's, and its
        // accessors reach it.
        TOpenGL view(nullptr);
        QCOMPARE(view.GetTranslate().z, 100.f);
        // These are the pixels per unit of translation that the drags above count with: 16 across
        // and up, 128 in depth.
        QCOMPARE(view.GetFTranslateResX(), 16.f);
        QCOMPARE(view.GetFTranslateResY(), 16.f);
        QCOMPARE(view.GetFTranslateResZ(), 128.f);
        QCOMPARE(view.GetFInitZOffset(), 100.f);
        QCOMPARE(view.GetFZoomScale(), 1.f);
        QVERIFY(view.GetFZoomWindowsUseScale());
        QVERIFY(!view.GetZoomStatus());
        view.SetFInitZOffset(50.f);
        view.SetRotate(10, 0, 0);
        view.SetRotate(10, 0, 0);
        // SetFInitZOffset replaces the offset of 100 rather than adding to it, and with no
        // translation the depth reads as the offset alone.
        QCOMPARE(view.GetTranslate().z, 50.f);
        QCOMPARE(view.GetRotate().x, 20.f);
    }

    void formDragInOrder()
    {
        HostForm form;
        form.resize(400, 300);
        auto *view = new TOpenGL(&form);
        form.View = view;
        view->AutoMouseRotate = true;
        QStringList draws;
        // The two lists record different things: draws keeps the angle each drawing was given,
        // while the form's log keeps its place among the host's events.
        view->OnDrawScene = [&](TOpenGL *, T3DCoord r, T3DCoord) {
            draws << QStringLiteral("draw:%1").arg(r.y);
            form.Log << QStringLiteral("draw");
        };
        view->Initialize(-1, -1);

        Drag(&form, Qt::LeftButton, QPoint(100, 100), QPoint(60, 100));
        QCOMPARE(view->GetRotate().y, 10.f);
        // The timer stops and the scene is drawn once the host has had the
        // release.
        QTRY_COMPARE(form.Log, QStringList({QStringLiteral("press:held"),
                                            QStringLiteral("release:committed:timer"),
                                            QStringLiteral("draw")}));
        // One drawing only, with the final angle. The move draws nothing itself, and the redraw
        // timer gets no chance to fire because the drag is sent without running the event loop.
        QCOMPARE(draws, QStringList(QStringLiteral("draw:10")));
        QVERIFY(!view->TimerEnabled());
        QVERIFY(!view->GetAutoDrawScene());

        // A second Initialize takes nothing over twice.
        view->Initialize(-1, -1);
        form.Log.clear();
        Drag(&form, Qt::RightButton, QPoint(100, 100), QPoint(68, 100));
        QCOMPARE(view->GetTranslate().x, 2.f);
        QTRY_COMPARE(form.Log.size(), 3);
        // Once the three entries are there, pending events run once more, so that a second,
        // doubled drawing would show up as a fourth entry.
        QTest::qWait(0);
        QCOMPARE(form.Log.size(), 3);
    }

    void pressDuringTheReleaseKeepsTheNewDragRunning()
    {
        // A press delivered before the release's second part has run starts
        // a drag of its own, whose redraw timer that part leaves on.
        HostForm form;
        auto *view = new TOpenGL(&form);
        view->AutoMouseRotate = true;
        view->Initialize(-1, -1);
        // The drag returns with the second part of its release still waiting for the event loop,
        // and the press that follows gets in before it.
        Drag(&form, Qt::LeftButton, QPoint(100, 100), QPoint(60, 100));
        Send(&form, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(60, 100));
        // Runs the waiting second part. It must notice the new drag and neither stop the timer nor
        // end the drag.
        QTest::qWait(0);
        QVERIFY(view->Navigation.MouseHeld);
        QVERIFY(view->TimerEnabled());
    }

    void otherFiltersOnTheHostSeeEveryEvent()
    {
        HostForm form;
        form.resize(200, 100);
        Spy spy; // installed before the component's filter
        // Qt calls the filter installed last first, so the component's filter sees each event
        // before the spy. If it swallowed one, neither the spy nor the form would get it.
        form.installEventFilter(&spy);
        auto *view = new TOpenGL(&form);
        form.View = view;
        view->AutoMouseRotate = true;
        view->AutoResetOnResize = true;
        view->OnDrawScene = [&](TOpenGL *, T3DCoord, T3DCoord) { form.Log << QStringLiteral("draw"); };
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        view->Initialize(-1, -1);
        view->Swap(); // a frame on the form
        // Lets the events from showing the form and from the first frame pass before the counts
        // and the log are cleared, as they would add to both.
        QTest::qWait(0);
        spy.Seen.clear();
        form.Log.clear();

        // Nothing from here to the repaint runs the event loop, so the drawings that follow the
        // release, the wheel and the resize all wait. That is why the log ends with three draws in
        // a row, after the host's own entries.
        Drag(&form, Qt::LeftButton, QPoint(100, 50), QPoint(60, 50));
        Wheel(&form, -120);
        // Sent by hand with the old and new size equal: one resize event exactly, without the form
        // really changing.
        QResizeEvent resize(form.size(), form.size());
        QCoreApplication::sendEvent(&form, &resize);
        form.repaint();
        QCOMPARE(spy.Seen.value(QEvent::MouseButtonPress), 1);
        QCOMPARE(spy.Seen.value(QEvent::MouseMove), 1);
        QCOMPARE(spy.Seen.value(QEvent::MouseButtonRelease), 1);
        QCOMPARE(spy.Seen.value(QEvent::Wheel), 1);
        QCOMPARE(spy.Seen.value(QEvent::Resize), 1);
        // The window system may ask for paints of its own, so a minimum is all that can be checked
        // here.
        QVERIFY(spy.Seen.value(QEvent::Paint) >= 1);
        // In the component's order: its part, the host's, its second part.
        QTRY_COMPARE(form.Log, QStringList({QStringLiteral("press:held"),
                                            QStringLiteral("release:committed:timer"),
                                            QStringLiteral("wheel:2.5"), QStringLiteral("resize"),
                                            QStringLiteral("draw"), QStringLiteral("draw"),
                                            QStringLiteral("draw")}));
        QCOMPARE(view->GetRotate().y, 10.f);
    }

    void formBandZoomsOnRelease()
    {
        HostForm form;
        auto *view = new TOpenGL(&form);
        view->AutoMouseRotate = true;
        view->Initialize(-1, -1);
        // The band's ratios come from the view size.
        view->ViewWidth = 400;
        // Set after Initialize, which itself takes the view size from the host when there is a
        // context. With fixed figures the ratio is 4 either way.
        view->ViewHeight = 300;
        Drag(&form, Qt::LeftButton, QPoint(100, 100), QPoint(200, 150), Qt::ShiftModifier);
        QCOMPARE(view->GetFZoomScale(), 4.f);
        Drag(&form, Qt::LeftButton, QPoint(100, 100), QPoint(200, 150), Qt::ControlModifier);
        // Ctrl is held to the end, so this band shrinks by 4 and undoes the first: 4 x 1 / 4 = 1.
        QCOMPARE(view->GetFZoomScale(), 1.f);
        QCOMPARE(view->GetRotate().y, 0.f);
    }

    void wheelOnForm()
    {
        HostForm form;
        auto *view = new TOpenGL(&form);
        form.View = view;
        view->AutoMouseRotate = true;
        view->OnDrawScene = [&](TOpenGL *, T3DCoord, T3DCoord) { form.Log << QStringLiteral("draw"); };
        view->Initialize(-1, -1);
        // The roll changes first, the host sees it, and the scene is drawn last.
        Wheel(&form, -120);
        QTRY_COMPARE(form.Log, QStringList({QStringLiteral("wheel:2.5"), QStringLiteral("draw")}));
        for (int i = 0; i < 9; ++i)
            Wheel(&form, -120);
        QCOMPARE(view->GetRotate().z, 25.f);
        Wheel(&form, 120);
        QCOMPARE(view->GetRotate().z, 22.5f);
        // Eleven wheel events so far, ten down and one up, with one host entry and one drawing
        // each: 11 x 2 = 22.
        QTRY_COMPARE(form.Log.size(), 22);

        // Steps of 120 eighths of a degree: half a notch rolls nothing and
        // draws nothing, the second half rolls one step, two notches at once
        // roll two.
        view->ResetAxis();
        form.Log.clear();
        Wheel(&form, -60);
        QCOMPARE(view->GetRotate().z, 0.f);
        Wheel(&form, -60);
        QCOMPARE(view->GetRotate().z, 2.5f);
        Wheel(&form, -240);
        QCOMPARE(view->GetRotate().z, 7.5f);
        // Three events but two drawings: the first half notch took no step, and the two notches at
        // once are drawn together.
        QTRY_COMPARE(form.Log, QStringList({QStringLiteral("wheel:0"), QStringLiteral("wheel:2.5"),
                                            QStringLiteral("wheel:7.5"), QStringLiteral("draw"),
                                            QStringLiteral("draw")}));
    }

    void mouseTarget_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("onControl");
        QTest::newRow("no control: the form") << QString() << false;
        QTest::newRow("plain panel: the panel") << QStringLiteral("QFrame") << true;
        // QLabel derives from QFrame, so this row shows that the class must be QFrame itself; a
        // qobject_cast or inherits() test would wrongly accept it.
        QTest::newRow("derived panel: the form") << QStringLiteral("QLabel") << false;
        QTest::newRow("other control: the form") << QStringLiteral("QWidget") << false;
    }
    void mouseTarget()
    {
        QFETCH(QString, control);
        QFETCH(bool, onControl);
        HostForm form;
        form.resize(300, 200);
        QWidget *child = nullptr;
        if (control == QLatin1String("QFrame"))
            child = new QFrame(&form);
        else if (control == QLatin1String("QLabel"))
            child = new QLabel(&form);
        else if (!control.isEmpty())
            child = new QWidget(&form);
        // Keep the child's ignored presses from reaching the form, so that
        // each target is seen alone.
        if (child)
            child->setAttribute(Qt::WA_NoMousePropagation);
        auto *view = new TOpenGL(&form);
        view->AutoMouseRotate = true;
        view->SetWinControl(child);
        view->Initialize(-1, -1);
        // For the row without a control both sides are empty strings.
        QCOMPARE(view->WinControlClassName, control);

        if (child) {
            Drag(child, Qt::LeftButton, QPoint(50, 50), QPoint(10, 50));
            // The drag of 40 px gives 10 degrees on the widget that the component listens to and
            // nothing on the other one, so the two checks expect opposite results.
            QCOMPARE(view->GetRotate().y, onControl ? 10.f : 0.f);
        }
        // Clears the panel's drag, so that the form's is measured from zero.
        view->ResetAxis();
        Drag(&form, Qt::LeftButton, QPoint(50, 50), QPoint(10, 50));
        QCOMPARE(view->GetRotate().y, onControl ? 0.f : 10.f);
        // The wheel is always the form's.
        Wheel(&form, -120);
        QCOMPARE(view->GetRotate().z, 2.5f);
    }

    void nothingTakenWithoutAutoMouseRotate()
    {
        HostForm form;
        auto *view = new TOpenGL(&form);
        view->Initialize(-1, -1);
        Drag(&form, Qt::LeftButton, QPoint(100, 100), QPoint(60, 100));
        Wheel(&form, -120);
        QCOMPARE(view->GetRotate().y, 0.f);
        QCOMPARE(view->GetRotate().z, 0.f);
        // The host's own press, release and wheel entries, and nothing from the component.
        // HostForm does not log moves.
        QCOMPARE(form.Log.size(), 3);
    }

    void escClosesAfterLoaded_data()
    {
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QStringList>("log");
        // The component closes the form first, and the key still goes on to the host afterwards.
        QTest::newRow("loaded, enabled")
            << true << true << QStringList({QStringLiteral("close"), QStringLiteral("key")});
        QTest::newRow("loaded, not enabled") << true << false << QStringList(QStringLiteral("key"));
        // Initialize alone does not take over the Esc key, even with EnableESCtoExit set; it takes
        // Loaded.
        QTest::newRow("made at run time") << false << true << QStringList(QStringLiteral("key"));
    }
    void escClosesAfterLoaded()
    {
        QFETCH(bool, loaded);
        QFETCH(bool, enabled);
        QFETCH(QStringList, log);
        HostForm form;
        auto *view = new TOpenGL(&form);
        view->EnableESCtoExit = enabled;
        if (loaded)
            view->Loaded();
        else
            view->Initialize(-1, -1);
        // The form must be visible for isVisible to tell a close from none. Showing it logs
        // entries of its own, which are cleared before the key is sent.
        form.show();
        form.Log.clear();
        PressKey(&form, Qt::Key_Escape, QStringLiteral("\x1b"));
        QCOMPARE(form.Log, log);
        QCOMPARE(form.isVisible(), !log.contains(QStringLiteral("close")));
        // Other keys pass through.
        form.Log.clear();
        // This is sent in every row, also after the form has closed: a hidden widget still
        // receives events sent to it directly.
        PressKey(&form, Qt::Key_A, QStringLiteral("a"));
        QCOMPARE(form.Log, QStringList(QStringLiteral("key")));
    }

    void resizeResetsThenDraws()
    {
        HostForm form;
        form.resize(200, 100);
        auto *view = new TOpenGL(&form);
        view->AutoResetOnResize = true;
        view->OnDrawScene = [&](TOpenGL *, T3DCoord, T3DCoord) {
            form.Log << QStringLiteral("draw:%1").arg(view->ViewWidth);
        };
        view->Initialize(-1, -1);
        form.resize(300, 150);
        // Qt puts off the resize event of a form that is not shown, so it is sent here by hand.
        QResizeEvent event(QSize(300, 150), QSize(200, 100));
        QCoreApplication::sendEvent(&form, &event);
        // The viewport follows the form only where a context exists.
        const QString width = view->GLReady ? QStringLiteral("300") : QStringLiteral("0");
        // The drawing logs the view's width at that moment, so 300 shows that the viewport was
        // reset before the scene was drawn.
        QTRY_COMPARE(form.Log, QStringList({QStringLiteral("resize"), QStringLiteral("draw:") + width}));
    }

    void noEventReachesDestroyedComponent()
    {
        HostForm form;
        form.resize(200, 100);
        auto *panel = new QFrame(&form);
        panel->resize(100, 50);
        panel->setAttribute(Qt::WA_NoMousePropagation);
        QPointer<TOpenGL> view = new TOpenGL(&form);
        view->AutoMouseRotate = true;
        view->AutoResetOnResize = true;
        view->EnableESCtoExit = true;
        view->SetWinControl(panel);
        // Loaded rather than Initialize, so that the Esc key is taken over as well and every kind
        // of hook exists when the component goes.
        view->Loaded();
        (void)form.grab(); // settles the pending resize of a hidden form
        form.Log.clear();
        // The form and the panel outlive the component here, so its filters on both must go with
        // it; the events below would otherwise reach a destroyed object.
        delete view;
        Drag(&form, Qt::LeftButton, QPoint(100, 100), QPoint(60, 100));
        Drag(panel, Qt::LeftButton, QPoint(10, 10), QPoint(5, 5));
        Wheel(&form, -120);
        PressKey(&form, Qt::Key_Escape, QStringLiteral("\x1b"));
        QResizeEvent resize(QSize(200, 100), QSize(200, 100));
        QCoreApplication::sendEvent(&form, &resize);
        (void)panel->grab();
        // The form's View was never set, hence the plain entries. Esc leaves "key" without
        // "close", and the panel's drag leaves nothing, as the panel does not pass the mouse on.
        QCOMPARE(form.Log, QStringList({QStringLiteral("press"), QStringLiteral("release:open:idle"),
                                        QStringLiteral("wheel:0"), QStringLiteral("key"),
                                        QStringLiteral("resize")}));
    }

    void hostDestroyedFirst()
    {
        // The panel goes first, then the form with the component.
        auto form = std::make_unique<HostForm>();
        auto *panel = new QFrame(form.get());
        auto *view = new TOpenGL(form.get());
        view->AutoMouseRotate = true;
        view->SetWinControl(panel);
        view->Initialize(-1, -1);
        delete panel;
        // The component does not own the control, and must notice its deletion and read null
        // rather than keep a dangling pointer.
        QCOMPARE(view->GetWinControl(), nullptr);
        // With the panel gone these calls have no target widget left, and each must cope with
        // that.
        view->Swap();
        view->ResetViewport(0, 0, -1, -1);
        view->OnTimer(nullptr);
        Drag(form.get(), Qt::LeftButton, QPoint(100, 100), QPoint(60, 100));
        // Set up again, it falls back to the form.
        view->Initialize(-1, -1);
        Drag(form.get(), Qt::LeftButton, QPoint(100, 100), QPoint(60, 100));
        // A single drag's worth, (100 - 60) / 4 = 10: the one made after the form was taken as the
        // host again.
        QCOMPARE(view->GetRotate().y, 10.f);
        // Deletes the component along with its owner, so no separate delete may follow.
        form.reset();
    }

    void ownerThatIsNoForm()
    {
        QObject owner;
        auto *view = new TOpenGL(&owner);
        view->AutoMouseRotate = true;
        view->AutoResetOnResize = true;
        view->EnableESCtoExit = true;
        view->Loaded();
        // Without a form there is no widget to make a context for, so Loaded must end in the
        // failure state, with the text set, rather than crash.
        QVERIFY(!view->GLReady);
        QCOMPARE(view->LastErrorText, QString::fromUtf8("像點格式選取失敗!"));
        bool handled = false;
        QChar esc(27);
        // The handlers are called directly with no sender. The Esc character asks for a close,
        // though there is no form to close.
        view->KeyPress(nullptr, esc);
        view->MouseWheelDown(nullptr, 0, QPoint(), handled);
        view->Resize(nullptr);
        view->MouseDown(nullptr, mbLeft, 0, 10, 10);
        view->MouseUp(nullptr, mbLeft, 0, 10, 10);
        // The navigation works without a host: one step down is 2.5 degrees.
        QCOMPARE(view->GetRotate().z, 2.5f);
    }
};

QTEST_MAIN(NavigationTest)
#include "navigation_test.moc"
