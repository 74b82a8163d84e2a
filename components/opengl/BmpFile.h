// Windows BMP pictures: read through Qt's BMP reader, written as 24-bit files.
#pragma once

#include <QImage>
#include <QString>

// Reads the file as a BMP picture whatever its name. A file that is not a
// readable BMP raises ViewError("Bitmap image is not valid"). Pixel values
// beyond a short palette are black.
QImage ReadBmpFile(const QString &path);

// Writes the image as an uncompressed 24-bit BMP: rows bottom first, pixels
// blue, green, red, each row padded to a multiple of 4 bytes. A file that
// cannot be written raises ViewError naming it.
void WriteBmpFile(const QString &path, const QImage &image);
