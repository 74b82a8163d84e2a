// TOpenGL's snapshots: what the view shows, saved as a 24-bit BMP or a JPEG.
#include "OpenGLVCL.h"

#include "BmpFile.h"
#include "JpegFile.h"

#include <QPainter>
#include <algorithm>

namespace {

// The surface as it is shown: the picture drawn into in bitmap mode, the
// last presented frame in window mode.
const QImage &VisibleSurface(const TOpenGL &view)
{
    return view.DrawToBMP ? view.Bitmap : view.FrameImage;
}

QImage BlankView(const TOpenGL &view)
{
    QImage image(std::max(view.ViewWidth, 0), std::max(view.ViewHeight, 0), QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

} // namespace

void TOpenGL::SaveToBMP(const QString &fileName)
{
    // The view-sized picture receives the surface unscaled from its top-left
    // corner; what lies outside it is cut off.
    QImage snapshot = BlankView(*this);
    const QImage &surface = VisibleSurface(*this);
    if (!snapshot.isNull() && !surface.isNull()) {
        QPainter painter(&snapshot);
        painter.drawImage(0, 0, surface);
    }
    WriteBmpFile(fileName, snapshot);
}

void TOpenGL::SaveToJPEG(const QString &fileName, bool grayscale, signed char quality)
{
    // Bitmap mode saves the picture as it is; window mode stretches the
    // shown frame to the view size.
    QImage source;
    if (DrawToBMP) {
        source = Bitmap;
    } else {
        source = BlankView(*this);
        if (!source.isNull() && !FrameImage.isNull())
            source = FrameImage.scaled(source.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    WriteJpegFile(fileName, source, grayscale, quality);
}
