// TOpenGL's textures: a picture file (JPEG by its ".jpg" name, BMP otherwise)
// or a plain colour, uploaded under a new texture name. The solids lay the
// texture named by TextureName over their faces; only SetTextureName sets it.
#include "OpenGLVCL.h"

#include "TexturePixels.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <utility>

namespace {

enum class RowOrder { BottomUp, TopDown };

// Builds and uploads one texture. A picture that cannot be read raises
// ViewError before anything changes: no texture is made and TextureData keeps
// the previous pixels.
unsigned MakeTexture(TOpenGL &view, const QString &fileName, int width, int height, unsigned colour,
                     RowOrder order)
{
    QElapsedTimer clock;
    clock.start();
    TexturePixels pixels;
    if (!fileName.isEmpty() && QFileInfo(fileName).isFile()) {
        const QImage picture = ReadTexturePicture(fileName, TextureSideLimit());
        pixels = order == RowOrder::BottomUp ? PixelsBottomUp(picture) : PixelsTopDown(picture);
    } else {
        pixels = PlainColourPixels(width, height, colour);
    }
    const unsigned name = UploadTexture(pixels);
    view.TextureData = std::move(pixels.Bgr);
    view.ElapsedTicks = int(clock.elapsed());
    return name;
}

} // namespace

void TOpenGL::SetTextureName(unsigned name)
{
    TextureName = name;
}

unsigned TOpenGL::SetTexture(const QString &fileName, int width, int height, unsigned colour)
{
    return MakeTexture(*this, fileName, width, height, colour, RowOrder::BottomUp);
}

unsigned TOpenGL::SetTexture2(const QString &fileName, int width, int height, unsigned colour)
{
    return MakeTexture(*this, fileName, width, height, colour, RowOrder::TopDown);
}
