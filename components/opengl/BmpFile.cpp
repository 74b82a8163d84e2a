#include "BmpFile.h"

#include "FileError.h"
#include "ViewError.h"

#include <QImageReader>
#include <cerrno>
#include <cstdio>
#include <vector>

QImage ReadBmpFile(const QString &path, int maxSide)
{
    QImageReader reader(path, "bmp");
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    // The header alone can claim a picture far larger than any texture; such
    // a picture is refused before its pixels are decoded.
    const QSize claimed = reader.size();
    if (claimed.width() > maxSide || claimed.height() > maxSide)
        throw ViewError(QStringLiteral("Bitmap image is not valid"));
    QImage image = reader.read();
    if (image.isNull())
        throw ViewError(QStringLiteral("Bitmap image is not valid"));
    // A palette may hold fewer colours than its pixels can index. Such an
    // index is black, whether the picture is converted whole or read pixel by
    // pixel (Qt would make a missing second colour of a 1-bit picture white
    // in one case and black in the other).
    if (image.depth() <= 8 && image.colorCount() < (1 << image.depth())) {
        QList<QRgb> palette = image.colorTable();
        palette.resize(1 << image.depth(), qRgb(0, 0, 0));
        image.setColorTable(palette);
    }
    return image;
}

namespace {

void PutLe16(unsigned char *p, unsigned value)
{
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
}

void PutLe32(unsigned char *p, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(value >> (8 * i));
}

} // namespace

void WriteBmpFile(const QString &path, const QImage &image)
{
    const QImage source = image.convertToFormat(QImage::Format_RGB888);
    const int width = source.width();
    const int height = source.height();
    const quint32 rowBytes = (quint32(width) * 3 + 3) & ~quint32(3);
    const quint32 pixelBytes = rowBytes * quint32(height);

    unsigned char header[54] = {};
    header[0] = 'B';
    header[1] = 'M';
    PutLe32(header + 2, 54 + pixelBytes); // file size
    PutLe32(header + 10, 54);             // offset of the pixels
    PutLe32(header + 14, 40);             // BITMAPINFOHEADER
    PutLe32(header + 18, quint32(width));
    PutLe32(header + 22, quint32(height)); // positive: bottom row first
    PutLe16(header + 26, 1);               // planes
    PutLe16(header + 28, 24);              // bits per pixel
    PutLe32(header + 34, pixelBytes);
    PutLe32(header + 38, 2835); // 72 dots per inch, in dots per metre
    PutLe32(header + 42, 2835);

    std::FILE *file = OpenStdioFile(path, "wb");
    if (!file)
        throw ViewError(CannotCreateFileText(path, errno));
    bool written = std::fwrite(header, sizeof header, 1, file) == 1;
    std::vector<unsigned char> row(rowBytes, 0);
    for (int y = height - 1; written && y >= 0; --y) {
        const uchar *rgb = source.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = rgb[3 * x + 2];
            row[3 * x + 1] = rgb[3 * x + 1];
            row[3 * x + 2] = rgb[3 * x];
        }
        written = std::fwrite(row.data(), 1, rowBytes, file) == rowBytes;
    }
    const int writeErrno = errno;
    if (std::fclose(file) != 0 && written)
        throw ViewError(CannotCreateFileText(path, errno));
    if (!written)
        throw ViewError(CannotCreateFileText(path, writeErrno));
}
