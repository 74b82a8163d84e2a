// The child widget that shows the 3D view's frames on its host widget.
//
// It lies over the whole host, below the host's other children, and lets every
// mouse, wheel and drop event through to the host, so that the host paints
// itself first, the frame goes over that, and the host's children over the
// frame, while the host's events stay the host's. Painting on the host from
// an event filter instead would have to swallow the host's paint events, and
// with them every other filter's view of them.
#pragma once

#include <QImage>
#include <QWidget>

class FramePresenter : public QWidget {
public:
    explicit FramePresenter(QWidget *host);

    // Shows the frame, given in device pixels: drawn at the host's
    // device-pixel ratio, it covers the host from its top-left corner.
    void Present(const QImage &frame);
    // Follows the host's size.
    void FitHost();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage Frame;
};
