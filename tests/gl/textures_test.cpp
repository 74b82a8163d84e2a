// Textures of the 3D view: plain colours, BMP and JPEG files, their row order,
// odd widths, and pictures that cannot be read. What OpenGL received is read
// back with glGetTexImage.
#include "BitmapView.h"

#include "TexturePixels.h"
#include "ViewError.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

namespace {

// The folder is joined to the slash at compile time, so the macro has to be a string literal.
QString DataFile(const char *name)
{
    return QStringLiteral(SUMCROW_TEST_DATA "/") + QLatin1String(name);
}

// A copy of a texture's pixels that stays valid after later uploads, so that several textures can
// be compared side by side.
struct Uploaded {
    int Width = 0;
    int Height = 0;
    std::vector<unsigned char> Rgb; // tightly packed, row 0 first
    QColor at(int x, int y) const
    {
        // Row y starts at y * Width pixels: with Width 3, pixel (1, 1) begins at byte (3 + 1) * 3
        // = 12. The position is not checked, so it must lie inside the picture.
        const unsigned char *p = &Rgb[size_t((y * Width + x) * 3)];
        return QColor(p[0], p[1], p[2]);
    }
};

// The level-0 picture of a texture as OpenGL holds it.
Uploaded ReadBack(GLuint name)
{
    Uploaded out;
    // The texture stays bound afterwards.
    glBindTexture(GL_TEXTURE_2D, name);
    // The size is asked of OpenGL and not taken from the caller, so the tests see what was really
    // uploaded. A texture without a picture reports 0.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &out.Width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &out.Height);
    out.Rgb.resize(size_t(out.Width * out.Height * 3));
    // With the default alignment of 4, OpenGL would pad each row. For 3 x 2 pixels the second row
    // would start at byte 12 instead of 9 and end at byte 21, beyond the 18 bytes reserved.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (!out.Rgb.empty())
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, out.Rgb.data());
    return out;
}

// PHOTO.JPG with the picture size in its frame header changed: what a crafted
// file of a few hundred bytes can claim.
QByteArray JpegClaiming(int width, int height)
{
    // If the file cannot be read, or no frame header is found in it, the result is empty.
    // WriteFile refuses empty data, so the test fails there and does not go on with a useless
    // picture.
    QFile file(DataFile("PHOTO.JPG"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray data = file.readAll();
    for (int i = 2; i + 8 < data.size(); ++i) {
        const auto marker = static_cast<unsigned char>(data[i + 1]);
        if (static_cast<unsigned char>(data[i]) == 0xFF && marker >= 0xC0 && marker <= 0xC2) {
            // Height comes before width, each with its high byte first: 30000 is 0x7530 and is
            // stored as 0x75, 0x30. The compressed data stays that of the small picture.
            data[i + 5] = char(height >> 8);
            data[i + 6] = char(height);
            data[i + 7] = char(width >> 8);
            data[i + 8] = char(width);
            return data;
        }
    }
    return {};
}

bool WriteFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    // False for empty data, a file that does not open or a short write. The file is closed on
    // return, so the loaders find all the bytes on disk.
    return !data.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// A BMP of 2 x 1 pixels at 1 bit per pixel whose palette holds one colour,
// red: the first pixel is index 0, the second index 1, beyond the palette.
QByteArray OneColourMonoBmp()
{
    // 14 + 40 bytes of headers, 4 of palette and 4 for the single row: its two bits are padded to
    // a multiple of four bytes.
    QByteArray bmp(62, '\0');
    // Writes the lowest byte first, as BMP wants it: put(10, 58, 4) gives 58, 0, 0, 0.
    auto put = [&bmp](int at, quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            bmp[at + i] = char(value >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put(2, 62, 4);  // file size
    put(10, 58, 4); // pixels after the headers and one palette entry
    put(14, 40, 4); // BITMAPINFOHEADER
    put(18, 2, 4);  // width
    put(22, 1, 4);  // height
    put(26, 1, 2);  // planes
    put(28, 1, 2);  // bits per pixel
    put(46, 1, 4);  // colours in the palette
    // Written lowest byte first this becomes 0, 0, 255, 0, and palette entries are stored in the
    // order blue, green, red, reserved.
    put(54, 0x00FF0000, 4); // blue 0, green 0, red 255
    // The leftmost pixel is the highest bit: 0x40 is binary 01000000, so the pixels are 0 and 1.
    bmp[58] = char(0x40);   // pixel 0: index 0, pixel 1: index 1
    return bmp;
}

// A 24-bit BMP whose header gives width x height pixels but which holds the
// pixels of one row at most: what a crafted file can claim.
QByteArray Bmp24Claiming(int width, int height)
{
    // Rounds a row up to a multiple of four bytes: a width of 33 gives 99 + 3 = 102, cut to 100; a
    // width of 1 gives 4.
    const int rowBytes = (width * 3 + 3) & ~3;
    QByteArray bmp(54 + rowBytes, '\0');
    auto put = [&bmp](int at, quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            bmp[at + i] = char(value >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    // The size field tells the truth about the short file; it is the height that promises more
    // rows than follow.
    put(2, quint32(bmp.size()), 4); // file size
    put(10, 54, 4);                 // pixels right after the headers
    put(14, 40, 4);                 // BITMAPINFOHEADER
    put(18, quint32(width), 4);
    put(22, quint32(height), 4);
    put(26, 1, 2);  // planes
    put(28, 24, 2); // bits per pixel
    return bmp;
}

// For colours that went through JPEG, which does not keep them exactly. A channel may be off by
// the tolerance itself, and all three have to be within it.
bool Close(const QColor &a, const QColor &b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

// Uploads pictures through SetTexture and SetTexture2 and reads them back from OpenGL, so that the
// view's own TextureData and the texture itself are checked apart. Each test function and data row
// has a new view, and with it a new context.
class TexturesTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        view = MakeBitmapView(32, 32);
        REQUIRE_GL(view);
    }
    void cleanup() { view.reset(); }

    void plainColourFillsTheGivenSize_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<uint>("colour");
        QTest::addColumn<QColor>("expected");

        QTest::newRow("red") << QString() << 64 << 64 << 0xFF0000u << QColor(255, 0, 0);
        QTest::newRow("blue") << QString() << 64 << 64 << 0x0000FFu << QColor(0, 0, 255);
        // The colour is read as 0x00RRGGBB: 0xAB102030 gives red 0x10, green 0x20 and blue 0x30.
        QTest::newRow("top byte ignored") << QString() << 2 << 2 << 0xAB102030u << QColor(0x10, 0x20, 0x30);
        QTest::newRow("odd width") << QString() << 5 << 3 << 0x00C08040u << QColor(0xC0, 0x80, 0x40);
        // A name that leads to no file is not an error: the plain colour is used, as with an empty
        // name. The folder below is treated alike.
        QTest::newRow("missing file") << QStringLiteral("/nonexistent/none.bmp") << 7 << 1 << 0x00FF00u
                                      << QColor(0, 255, 0);
        QTest::newRow("folder") << QStringLiteral(SUMCROW_TEST_DATA) << 3 << 3 << 0x000080u << QColor(0, 0, 128);
    }
    void plainColourFillsTheGivenSize()
    {
        QFETCH(QString, fileName);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(uint, colour);
        QFETCH(QColor, expected);

        const GLuint name = view->SetTexture(fileName, width, height, colour);
        QVERIFY(name != 0);
        // Rows are not padded: 5 x 3 pixels take 45 bytes, not 48.
        QCOMPARE(view->TextureData.size(), size_t(width * height * 3));
        // Stored blue, green, red.
        QCOMPARE(int(view->TextureData[0]), expected.blue());
        QCOMPARE(int(view->TextureData[2]), expected.red());
        const Uploaded texture = ReadBack(name);
        QCOMPARE(texture.Width, width);
        QCOMPARE(texture.Height, height);
        // Each pixel is compared because a wrong row alignment at upload would shift the rows of
        // the odd widths and could still leave the first pixel right.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                QCOMPARE(texture.at(x, y), expected);
        QVERIFY(view->ElapsedTicks >= 0);
    }

    void sizeBelowOneGivesAnEmptyTexture()
    {
        // One side below 1 is enough, whichever it is.
        for (const QSize size : {QSize(0, 5), QSize(-4, 3), QSize(3, -1)}) {
            const GLuint name = view->SetTexture(QString(), size.width(), size.height(), 0xFF0000);
            QVERIFY(name != 0);
            QVERIFY(view->TextureData.empty());
            // The name is valid, but no picture belongs to it.
            QCOMPARE(ReadBack(name).Width, 0);
        }
    }

    void everyCallMakesANewNameAndLeavesTheCurrentOne()
    {
        // A value of the test's own, so that any assignment by the calls below would show.
        view->SetTextureName(77);
        const GLuint first = view->SetTexture(QString(), 4, 4, 0xFF0000);
        const GLuint second = view->SetTexture2(QString(), 4, 4, 0xFF0000);
        const GLuint third = view->SetTexture(QString(), 4, 4, 0xFF0000);
        QVERIFY(first != second && second != third && first != third);
        QCOMPARE(view->TextureName, GLuint(77));
        view->SetTextureName(second);
        QCOMPARE(view->TextureName, second);
    }

    void bmpLoadersGiveRowsInOppositeOrder()
    {
        // odd3x2.bmp: top row red, green, blue; bottom row white, black,
        // yellow. Rows of 9 bytes: an odd width.
        const QString file = DataFile("odd3x2.bmp");
        // The 99 x 99 passed here is for plain colours; a picture that is read brings its own
        // size.
        const Uploaded bottomUp = ReadBack(view->SetTexture(file, 99, 99, 0));
        // 18 bytes: the padding that fills the file's 9-byte rows up to 12 is left out.
        QCOMPARE(view->TextureData.size(), size_t(3 * 2 * 3));
        const Uploaded topDown = ReadBack(view->SetTexture2(file, 99, 99, 0));
        QCOMPARE(view->TextureData.size(), size_t(3 * 2 * 3));
        QCOMPARE(bottomUp.Width, 3);
        QCOMPARE(bottomUp.Height, 2);
        QCOMPARE(topDown.Width, 3);

        const QColor top[3] = {Qt::red, Qt::green, Qt::blue};
        const QColor bottom[3] = {Qt::white, Qt::black, Qt::yellow};
        for (int x = 0; x < 3; ++x) {
            // SetTexture puts the bottom row of the picture first, which is where OpenGL has its
            // origin, and SetTexture2 the top row.
            QCOMPARE(bottomUp.at(x, 0), bottom[x]);
            QCOMPARE(bottomUp.at(x, 1), top[x]);
            QCOMPARE(topDown.at(x, 0), top[x]);
            QCOMPARE(topDown.at(x, 1), bottom[x]);
        }
    }

    void jpegIsChosenByItsNameInAnyCase_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("upper") << QStringLiteral("PHOTO.JPG");
        QTest::newRow("lower") << QStringLiteral("photo.jpg");
        QTest::newRow("mixed") << QStringLiteral("Photo.JpG");
        // The last dot decides; an extension taken from the first one would be "photo.jpg".
        QTest::newRow("two dots") << QStringLiteral("my.photo.jpg");
    }
    void jpegIsChosenByItsNameInAnyCase()
    {
        // PHOTO.JPG: 16 x 16, the top half red, the bottom half blue.
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString file = dir.filePath(name);
        // The same bytes under another name, so the name is the one thing that differs between the
        // rows.
        QVERIFY(QFile::copy(DataFile("PHOTO.JPG"), file));

        const Uploaded texture = ReadBack(view->SetTexture(file, 1, 1, 0));
        QCOMPARE(texture.Width, 16);
        QCOMPARE(texture.Height, 16);
        QCOMPARE(view->TextureData.size(), size_t(16 * 16 * 3));
        QVERIFY(Close(texture.at(8, 0), Qt::blue));   // bottom row first
        QVERIFY(Close(texture.at(8, 15), Qt::red));
        const Uploaded flipped = ReadBack(view->SetTexture2(file, 1, 1, 0));
        QVERIFY(Close(flipped.at(8, 0), Qt::red));
        QVERIFY(Close(flipped.at(8, 15), Qt::blue));
    }

    void unreadablePictureRaisesAndMakesNoTexture_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");

        // The error code comes from libjpeg's header, so the expected text follows the library in
        // use.
        const QString noSoi = QStringLiteral("JPEG error #%1").arg(int(JERR_NO_SOI));
        QTest::newRow("corrupt bmp") << DataFile("corrupt.bmp") << QStringLiteral("corrupt.bmp")
                                     << QStringLiteral("Bitmap image is not valid");
        QTest::newRow("corrupt jpg") << DataFile("corrupt.jpg") << QStringLiteral("corrupt.jpg") << noSoi;
        // A BMP named as a JPEG goes to the JPEG reader, which misses the start marker; the next
        // row is the reverse case. The content is not used to choose the reader.
        QTest::newRow("text as JPG") << DataFile("corrupt.bmp") << QStringLiteral("CORRUPT.JPG") << noSoi;
        QTest::newRow("jpeg named bmp") << DataFile("PHOTO.JPG") << QStringLiteral("photo.bmp")
                                        << QStringLiteral("Bitmap image is not valid");
        QTest::newRow("jpeg, no extension") << DataFile("PHOTO.JPG") << QStringLiteral("photo")
                                            << QStringLiteral("Bitmap image is not valid");
        // An empty source stands for a file of zero bytes, which the test creates itself.
        QTest::newRow("empty jpg") << QString() << QStringLiteral("empty.jpg")
                                   << QStringLiteral("JPEG error #%1").arg(int(JERR_INPUT_EMPTY));
        // Refused from the header, before gigabytes are asked for.
        const QString tooBig = QStringLiteral("JPEG error #%1").arg(int(JERR_IMAGE_TOO_BIG));
        // The source names a size for JpegClaiming instead of a file. In three bytes per pixel,
        // this one would need 2.7 GB.
        QTest::newRow("claims 30000 x 30000") << QStringLiteral("claims:30000x30000")
                                              << QStringLiteral("huge.jpg") << tooBig;
        QTest::newRow("claims 65500 x 65500") << QStringLiteral("claims:65500x65500")
                                              << QStringLiteral("huge.jpg") << tooBig;
        // Only about 3 MB of pixels, so it is the length of one side that is refused here, not the
        // total.
        QTest::newRow("claims 16 x 65500") << QStringLiteral("claims:16x65500")
                                           << QStringLiteral("tall.jpg") << tooBig;
    }
    void unreadablePictureRaisesAndMakesNoTexture()
    {
        QFETCH(QString, source);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString file = dir.filePath(name);
        if (source.isEmpty()) {
            // Opening for writing creates the file, and leaving the block closes it with nothing
            // in it.
            QFile empty(file);
            QVERIFY(empty.open(QIODevice::WriteOnly));
        } else if (source.startsWith(QLatin1String("claims:"))) {
            // "claims:16x65500" without its first seven characters splits into 16 and 65500.
            const QStringList size = source.mid(7).split(QLatin1Char('x'));
            QVERIFY(WriteFile(file, JpegClaiming(size[0].toInt(), size[1].toInt())));
        } else {
            QVERIFY(QFile::copy(source, file));
        }

        // Gives the view known pixels and a known latest texture name, against which the failed
        // calls are measured.
        const GLuint before = view->SetTexture(QString(), 2, 1, 0x123456);
        // A copy, since a reference would follow any change that the loaders make.
        const std::vector<unsigned char> kept = view->TextureData;
        // Both loaders have to refuse the file with the same message.
        for (int loader = 0; loader < 2; ++loader) {
            try {
                loader == 0 ? view->SetTexture(file, 4, 4, 0) : view->SetTexture2(file, 4, 4, 0);
                QFAIL("no error raised");
            } catch (const ViewError &error) {
                QCOMPARE(error.text(), message);
                // Code that knows only std::exception gets the same text.
                QCOMPARE(QString::fromStdString(error.what()), message);
            }
        }
        QVERIFY(view->TextureData == kept);
        // No texture name was taken: names are handed out in turn.
        QCOMPARE(view->SetTexture(QString(), 1, 1, 0), before + 1);
    }

    void jpegAtTheTextureLimitIsRead()
    {
        // As wide as a texture may be: read (libjpeg makes up the rows that
        // the small file lacks). One pixel wider: refused.
        const int limit = TextureSideLimit();
        // Guards the test itself: a limit of 0 or a tiny one would make the sizes below
        // meaningless, and the claimed height of 16 has to be within it.
        QVERIFY(limit >= 64);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("wide.jpg"));
        // The header has 16 bits for each side, so limit + 1 must not exceed 65535, or it would be
        // cut off to a small, valid size.
        QVERIFY(WriteFile(file, JpegClaiming(limit, 16)));
        QCOMPARE(ReadBack(view->SetTexture(file, 1, 1, 0)).Width, limit);
        QVERIFY(WriteFile(file, JpegClaiming(limit + 1, 16)));
        QVERIFY_THROWS_EXCEPTION(ViewError, view->SetTexture(file, 1, 1, 0));
    }

    void bmpBeyondTheTextureLimitIsRefused()
    {
        // A BMP as wide as a texture may be is read; one pixel wider is
        // refused from its header, whichever loader reads it, and leaves the
        // previous texture's pixels alone.
        const int limit = TextureSideLimit();
        QVERIFY(limit >= 64);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("wide.bmp"));
        // With a height of 1 the single row held by the file is the whole picture, so nothing but
        // the width is put to the test.
        QVERIFY(WriteFile(file, Bmp24Claiming(limit, 1)));
        QCOMPARE(ReadBack(view->SetTexture(file, 1, 1, 0)).Width, limit);
        // Twelve bytes of known pixels, to be found again after each refusal.
        view->SetTexture(QString(), 2, 2, 0x0000FF);
        // Too wide first, then too high; the limit holds for both sides.
        for (const QSize &size : {QSize(limit + 1, 1), QSize(1, limit + 1)}) {
            QVERIFY(WriteFile(file, Bmp24Claiming(size.width(), size.height())));
            for (bool topDown : {false, true}) {
                try {
                    topDown ? view->SetTexture2(file, 1, 1, 0) : view->SetTexture(file, 1, 1, 0);
                    QFAIL(qPrintable(QStringLiteral("%1 x %2 read").arg(size.width()).arg(size.height())));
                } catch (const ViewError &error) {
                    QCOMPARE(error.text(), QStringLiteral("Bitmap image is not valid"));
                }
                // Still the 2 x 2 texture: a loader that made room for the new picture before
                // checking its size would have changed this.
                QCOMPARE(view->TextureData.size(), size_t(2 * 2 * 3));
            }
        }
    }

    void colourBeyondTheBmpPaletteIsBlackForBothLoaders()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("mono.bmp"));
        QVERIFY(WriteFile(file, OneColourMonoBmp()));
        // The size and the white passed here differ from the picture's, so falling back to the
        // plain colour would be noticed.
        const Uploaded bottomUp = ReadBack(view->SetTexture(file, 9, 9, 0xFFFFFF));
        const Uploaded topDown = ReadBack(view->SetTexture2(file, 9, 9, 0xFFFFFF));
        QCOMPARE(bottomUp.Width, 2);
        QCOMPARE(topDown.Width, 2);
        // With a single row the order of rows makes no difference, and both loaders must give the
        // same two pixels.
        for (const Uploaded *texture : {&bottomUp, &topDown}) {
            QCOMPARE(texture->at(0, 0), QColor(Qt::red));
            QCOMPARE(texture->at(1, 0), QColor(Qt::black));
        }
    }

private:
    std::unique_ptr<TOpenGL> view;
};

// The test class is declared in this source file and not in a header, so its moc output has to be
// included behind it.
QTEST_MAIN(TexturesTest)
#include "textures_test.moc"
