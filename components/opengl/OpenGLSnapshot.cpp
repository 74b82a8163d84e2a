// TOpenGL's snapshots: what the view shows, saved as a 24-bit BMP or a JPEG.
#include "OpenGLVCL.h"

#include "BmpFile.h"
#include "JpegFile.h"

#include <QPainter>
#include <algorithm>

namespace {

QImage Blank(const QSize &size)
{
    QImage image(size.expandedTo(QSize(0, 0)), QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

} // namespace

const QImage &TOpenGL::VisibleSurface()
{
    // In bitmap mode OpenGL draws straight into the picture: what has been
    // drawn so far, swapped or not, is read back first.
    if (DrawToBMP)
        ReadSurface();
    return DrawToBMP ? Bitmap : FrameImage;
}

QSize TOpenGL::SnapshotSize() const
{
    return {DevicePixels(ViewWidth), DevicePixels(ViewHeight)};
}

void TOpenGL::SaveToBMP(const QString &fileName)
{
    // The view-sized picture receives the surface unscaled from its top-left
    // corner; what lies outside it is cut off.
    QImage snapshot = Blank(SnapshotSize());
    const QImage &surface = VisibleSurface();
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
    QImage source = VisibleSurface();
    if (!DrawToBMP) {
        const QSize size = SnapshotSize();
        source = source.isNull() || size.isEmpty()
                     ? Blank(size)
                     : source.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    WriteJpegFile(fileName, source, grayscale, quality);
}
