// TOpenGL: taking over the events of the host widgets, and the navigation
// handlers that turn them into changes of the view.
//
// A take-over is an event filter that lets every event go on: to any filter
// installed on the host before the component's, and to the host's own
// handling, which stands where a replaced handler would have been called.
// The component does its part of a handler first; the part that must follow
// the host's handling is queued to run as soon as the event has been
// delivered.
#include "OpenGLVCL.h"

#include "FramePresenter.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>

namespace {

constexpr char16_t EscapeKey = 27;

TShiftState ShiftOf(Qt::KeyboardModifiers modifiers)
{
    TShiftState shift = 0;
    if (modifiers & Qt::ShiftModifier)
        shift |= ssShift;
    if (modifiers & Qt::ControlModifier)
        shift |= ssCtrl;
    if (modifiers & Qt::AltModifier)
        shift |= ssAlt;
    return shift;
}

// The navigated buttons; false for the others, which pass untouched.
bool ButtonOf(Qt::MouseButton qtButton, TMouseButton &button)
{
    switch (qtButton) {
    case Qt::LeftButton:
        button = mbLeft;
        return true;
    case Qt::RightButton:
        button = mbRight;
        return true;
    case Qt::MiddleButton:
        button = mbMiddle;
        return true;
    default:
        return false;
    }
}

} // namespace

void TOpenGL::ReleaseTakeOvers()
{
    MouseTarget = nullptr;
    WheelTarget = nullptr;
    ResizeTarget = nullptr;
    UpdateFilters();
}

void TOpenGL::UpdateFilters()
{
    std::vector<QWidget *> wanted;
    for (QWidget *w : {MouseTarget.data(), WheelTarget.data(), ResizeTarget.data(),
                       KeyTarget.data(), PresentHost()}) {
        if (w && std::find(wanted.begin(), wanted.end(), w) == wanted.end())
            wanted.push_back(w);
    }
    for (const QPointer<QWidget> &w : Filtered) {
        if (w && std::find(wanted.begin(), wanted.end(), w.data()) == wanted.end())
            w->removeEventFilter(this);
    }
    std::vector<QPointer<QWidget>> now;
    for (QWidget *w : wanted) {
        const bool had = std::any_of(Filtered.begin(), Filtered.end(),
                                     [w](const QPointer<QWidget> &f) { return f.data() == w; });
        if (!had)
            w->installEventFilter(this);
        now.emplace_back(w);
    }
    Filtered = std::move(now);
}

bool TOpenGL::eventFilter(QObject *watched, QEvent *event)
{
    return FilterEvent(watched, event) || QObject::eventFilter(watched, event);
}

void TOpenGL::AfterDelivery(void (TOpenGL::*work)())
{
    // Queued on the component: dropped if it is destroyed first.
    QMetaObject::invokeMethod(this, work, Qt::QueuedConnection);
}

bool TOpenGL::FilterEvent(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (watched == MouseTarget) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            TMouseButton button;
            if (ButtonOf(mouse->button(), button)) {
                const QPoint p = mouse->position().toPoint();
                MouseDown(watched, button, ShiftOf(mouse->modifiers()), p.x(), p.y());
            }
        }
        return false;
    case QEvent::MouseMove:
        if (watched == MouseTarget) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            const QPoint p = mouse->position().toPoint();
            MouseMove(watched, ShiftOf(mouse->modifiers()), p.x(), p.y());
        }
        return false;
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        TMouseButton button;
        if (watched != MouseTarget || !ButtonOf(mouse->button(), button))
            return false;
        const QPoint p = mouse->position().toPoint();
        MouseUpCommit(ShiftOf(mouse->modifiers()), p.x(), p.y());
        AfterDelivery(&TOpenGL::MouseUpFinishAfterHost);
        return false;
    }
    case QEvent::Wheel: {
        if (watched != WheelTarget)
            return false;
        // Steps of 120 eighths of a degree; a turn short of one only adds up.
        const int steps = Navigation.Wheel(static_cast<QWheelEvent *>(event)->angleDelta().y());
        if (steps != 0)
            AfterDelivery(&TOpenGL::DrawSceneCurrent);
        return false;
    }
    case QEvent::KeyPress:
        if (watched == KeyTarget) {
            auto *key = static_cast<QKeyEvent *>(event);
            QChar c = key->key() == Qt::Key_Escape ? QChar(EscapeKey)
                      : key->text().isEmpty()      ? QChar()
                                                   : key->text().at(0);
            if (!c.isNull())
                KeyPress(watched, c);
        }
        return false;
    case QEvent::Resize:
        if (Presenter && watched == PresentHost())
            Presenter->FitHost();
        if (watched != ResizeTarget)
            return false;
        if (AutoResetOnResize)
            ResetViewport(0, 0, -1, -1);
        AfterDelivery(&TOpenGL::DrawSceneCurrent);
        return false;
    default:
        return false;
    }
}

void TOpenGL::MouseDown(QObject *, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    SetAutoDrawScene(true);
    Navigation.Press(Button, Shift, X, Y);
}

void TOpenGL::MouseMove(QObject *, TShiftState, int X, int Y)
{
    Navigation.Move(X, Y);
}

void TOpenGL::MouseUp(QObject *, TMouseButton, TShiftState Shift, int X, int Y)
{
    MouseUpCommit(Shift, X, Y);
    MouseUpFinish();
}

void TOpenGL::MouseUpCommit(TShiftState Shift, int X, int Y)
{
    Navigation.Release(Shift, X, Y, ViewWidth, ViewHeight, Perspective.zNear);
}

void TOpenGL::MouseUpFinish()
{
    SetAutoDrawScene(false);
    DrawSceneCurrent();
}

void TOpenGL::MouseUpFinishAfterHost()
{
    // A press delivered in the meantime has started a new drag, whose redraw
    // timer stays on.
    if (Navigation.MouseHeld)
        DrawSceneCurrent();
    else
        MouseUpFinish();
}

void TOpenGL::MouseWheelDown(QObject *, TShiftState, QPoint, bool &)
{
    Navigation.WheelDown();
    DrawSceneCurrent();
}

void TOpenGL::MouseWheelUp(QObject *, TShiftState, QPoint, bool &)
{
    Navigation.WheelUp();
    DrawSceneCurrent();
}

void TOpenGL::KeyPress(QObject *, QChar &Key)
{
    if (EnableESCtoExit && Key == QChar(EscapeKey)) {
        if (QWidget *form = OwnerForm())
            form->close();
    }
}

void TOpenGL::Resize(QObject *)
{
    if (AutoResetOnResize)
        ResetViewport(0, 0, -1, -1);
    DrawSceneCurrent();
}
