// JPEG pictures read and written with libjpeg.
//
// A picture that libjpeg cannot read or write raises ViewError with the text
// "JPEG error #N", N being libjpeg's message code; a file that cannot be opened
// or written raises ViewError naming the file.
#pragma once

#include <QImage>
#include <QString>

// Decodes the file into a 24-bit RGB image (grey and colour files alike).
QImage ReadJpegFile(const QString &path);

// Compresses the image into the file. With grayscale set, libjpeg converts the
// colours to a single luminance channel. Quality is clamped to 1..100.
void WriteJpegFile(const QString &path, const QImage &image, bool grayscale, int quality);
