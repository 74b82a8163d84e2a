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
    Frame = frame;
    Frame.setDevicePixelRatio(devicePixelRatioF());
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
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), Frame);
}
