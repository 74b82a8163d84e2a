// Texture pictures as tightly packed rows of blue, green, red bytes, and their
// upload to OpenGL.
//
// A texture of width w and height h holds exactly w * h * 3 bytes; rows are
// not padded. The upload tells OpenGL so (unpack alignment 1), which makes any
// width safe: OpenGL never reads past the buffer, whatever 3 * w is modulo 4.
#pragma once

#include <QImage>
#include <QString>
#include <vector>

struct TexturePixels {
    int Width = 0;
    int Height = 0;
    std::vector<unsigned char> Bgr; // Width * Height * 3 bytes
};

// Reads a texture's picture: a name ending in ".jpg" (any letter case) as
// JPEG, any other file as BMP. Raises ViewError for a file it cannot read,
// and for a picture of either kind wider or higher than maxSide pixels.
QImage ReadTexturePicture(const QString &path, int maxSide);

// The largest texture side taken whatever the context allows: a picture of
// that size already holds 768 MiB of pixels.
constexpr int TextureMaxSide = 16384;

// The largest texture side that the current context takes, at most
// TextureMaxSide. Needs a current context.
int TextureSideLimit();

// The picture's rows from the bottom row up, copied a whole row at a time.
TexturePixels PixelsBottomUp(const QImage &picture);

// The picture's rows from the top row down, asking for each pixel's colour.
TexturePixels PixelsTopDown(const QImage &picture);

// width x height pixels of one colour given as 0x00RRGGBB. A width or height
// below 1 gives an empty picture.
TexturePixels PlainColourPixels(int width, int height, quint32 colour);

// Makes a new texture name, binds it to GL_TEXTURE_2D with clamped, linearly
// filtered sampling and uploads the pixels to level 0. Needs a current
// context. Returns the new name.
unsigned UploadTexture(const TexturePixels &pixels);
