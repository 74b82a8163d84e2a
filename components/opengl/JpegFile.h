// JPEG pictures read and written with libjpeg.
//
// A picture that libjpeg cannot read or write raises ViewError with the text
// "JPEG error #N", N being libjpeg's message code; a file that cannot be opened
// or written raises ViewError naming the file.
#pragma once

#include <QImage>
#include <QString>

// The largest width or height read by default: the texture limit of common
// OpenGL implementations. A picture of that size already takes 768 MiB.
constexpr int JpegMaxSide = 16384;

// Decodes the file into a 24-bit RGB image (grey and colour files alike). A
// picture wider or higher than maxSide pixels is refused from its header,
// before it is decoded, with "JPEG error #N" (libjpeg's code for an image too
// big).
QImage ReadJpegFile(const QString &path, int maxSide = JpegMaxSide);

// Compresses the image into the file. With grayscale set, libjpeg converts the
// colours to a single luminance channel. Quality is clamped to 1..100.
void WriteJpegFile(const QString &path, const QImage &image, bool grayscale, int quality);
