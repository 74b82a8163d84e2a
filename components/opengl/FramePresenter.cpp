#include "FramePresenter.h"

#include <QPainter>

FramePresenter::FramePresenter(QWidget *host) : QWidget(host)
{
    setObjectName(QStringLiteral("TOpenGLFrame"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    FitHost();
    lower();
    hide(); // until there is a frame
}

void FramePresenter::Present(const QImage &frame)
{
    // Shared with the caller's copy, not copied: nothing here changes it.
    Frame = frame;
    // The host's resize events keep the size already; this costs nothing
    // when it holds, and covers a host whose resize event a filter took.
    FitHost();
    if (isHidden())
        show();
    update();
}

void FramePresenter::FitHost()
{
    if (QWidget *host = parentWidget())
        setGeometry(host->rect());
}

void FramePresenter::paintEvent(QPaintEvent *)
{
    if (Frame.isNull())
        return;
    // Device pixels one to one: the frame's size divided by the ratio, in
    // the widget's units.
    const qreal ratio = devicePixelRatioF();
    QPainter painter(this);
    painter.drawImage(QRectF(0, 0, Frame.width() / ratio, Frame.height() / ratio), Frame);
}
