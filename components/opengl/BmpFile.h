// Windows BMP pictures: read through Qt's BMP reader, written as 24-bit files.
#pragma once

#include <QImage>
#include <QString>

// Reads the file as a BMP picture whatever its name. A file that is not a
// readable BMP, or whose header gives a width or height above maxSide pixels,
// raises ViewError("Bitmap image is not valid"); the size is looked at before
// the pixels are decoded. Pixel values beyond a short palette are black.
QImage ReadBmpFile(const QString &path, int maxSide);

// Writes the image as an uncompressed 24-bit BMP: rows bottom first, pixels
// blue, green, red, each row padded to a multiple of 4 bytes. A file that
// cannot be written raises ViewError naming it.
void WriteBmpFile(const QString &path, const QImage &image);
