/*
 * Turns a picture or a plain colour into packed blue, green, red bytes and hands them to OpenGL.
 * The builders get their buffer from Allocate, so its size matches the dimensions, and fill it
 * front to back. TextureSideLimit yields a bound that can serve as maxSide for ReadTexturePicture,
 * before any pixels are built.
 */
#include "TexturePixels.h"

#include "BmpFile.h"
#include "JpegFile.h"
#include "ViewError.h"

#include <QFileInfo>
#include <cstring>
#include <limits>

#include <GL/gl.h>

QImage ReadTexturePicture(const QString &path, int maxSide)
{
    // The extension runs from the last dot of the file name, dot included.
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "a.b.JPG" gives ".JPG"; a name without a dot gives an empty extension and is read as BMP.
    const QString extension = dot < 0 ? QString() : name.mid(dot);
    if (extension.compare(QLatin1String(".jpg"), Qt::CaseInsensitive) == 0)
        return ReadJpegFile(path, maxSide);
    return ReadBmpFile(path, maxSide);
}

int TextureSideLimit()
{
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    // A query that leaves limit at 0 falls back to TextureMaxSide; 8192 is returned unchanged,
    // 32768 is cut to 16384.
    return limit > 0 && limit < TextureMaxSide ? int(limit) : TextureMaxSide;
}

namespace {

TexturePixels Allocate(int width, int height)
{
    TexturePixels pixels;
    if (width < 1 || height < 1)
        return pixels;
    // Widened before multiplying: 30000 x 30000 x 3 is 2,700,000,000, which would overflow an int
    // before the check could reject it.
    const qint64 size = qint64(width) * height * 3;
    if (size > std::numeric_limits<int>::max())
        throw ViewError(QStringLiteral("Texture of %1 x %2 pixels is too large").arg(width).arg(height));
    pixels.Width = width;
    pixels.Height = height;
    pixels.Bgr.resize(std::size_t(size));
    return pixels;
}

} // namespace

TexturePixels PixelsBottomUp(const QImage &picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    TexturePixels pixels = Allocate(rgb.width(), rgb.height());
    unsigned char *out = pixels.Bgr.data();
    for (int y = pixels.Height - 1; y >= 0; --y) {
        // Fetched anew for each row because QImage pads rows to 4 bytes: 5 pixels fill 15 bytes of
        // a 16-byte row.
        const uchar *in = rgb.constScanLine(y);
        for (int x = 0; x < pixels.Width; ++x, out += 3, in += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
    return pixels;
}

TexturePixels PixelsTopDown(const QImage &picture)
{
    TexturePixels pixels = Allocate(picture.width(), picture.height());
    unsigned char *out = pixels.Bgr.data();
    for (int y = 0; y < pixels.Height; ++y) {
        for (int x = 0; x < pixels.Width; ++x, out += 3) {
            const QRgb colour = picture.pixel(x, y);
            out[0] = static_cast<unsigned char>(qBlue(colour));
            out[1] = static_cast<unsigned char>(qGreen(colour));
            out[2] = static_cast<unsigned char>(qRed(colour));
        }
    }
    return pixels;
}

TexturePixels PlainColourPixels(int width, int height, quint32 colour)
{
    TexturePixels pixels = Allocate(width, height);
    // Lowest byte first: 0x00FF8000 becomes 00, 80, FF.
    const unsigned char bgr[3] = {static_cast<unsigned char>(colour), static_cast<unsigned char>(colour >> 8),
                                  static_cast<unsigned char>(colour >> 16)};
    unsigned char *out = pixels.Bgr.data();
    for (std::size_t i = 0, n = pixels.Bgr.size(); i < n; i += 3)
        std::memcpy(out + i, bgr, 3);
    return pixels;
}

unsigned UploadTexture(const TexturePixels &pixels)
{
    GLuint name = 0;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The default minifying filter needs mipmaps; with only level 0 uploaded, the texture would be
    // incomplete without this line.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, pixels.Width, pixels.Height, 0, GL_BGR_EXT, GL_UNSIGNED_BYTE,
                 pixels.Bgr.empty() ? nullptr : pixels.Bgr.data());
    // Leave the default alignment for whoever uploads next.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The texture is still bound here, and deleting the name is left to the caller.
    return name;
}
