// Snapshots of the 3D view: a 24-bit BMP of the view size and JPEGs with their
// grayscale flag and quality, and files that cannot be written.
#include "BitmapView.h"

#include "ViewError.h"

#include <QFile>
#include <QImageReader>

#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The number of colour components that a JPEG file's frame header declares.
int JpegComponents(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray data = file.readAll();
    // The scan starts behind the two-byte start marker. From the 0xFF at i, a frame header has its
    // height at i + 5, its width at i + 7 and its component count at i + 9; the loop bound keeps
    // that last read inside the data.
    for (int i = 2; i + 9 < data.size(); ++i) {
        const auto marker = static_cast<unsigned char>(data[i + 1]);
        // 0xC0 to 0xC2 are the baseline, extended and progressive frame headers.
        if (static_cast<unsigned char>(data[i]) == 0xFF && marker >= 0xC0 && marker <= 0xC2)
            return static_cast<unsigned char>(data[i + 9]);
    }
    // No real component count is -1, so a missing file or header fails the caller's comparison.
    return -1;
}

// Left half red, right half blue, with a white square of fine detail.
void DrawScene()
{
    // Draws with plain GL calls, so the context of the view that is meant must be current.
    LookAtOrigin(1);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3f(1, 0, 0);
    // Covers x from -1 to 0. In a 96-pixel-wide view, pixel 10 lies at about x = -0.78 and is red.
    glRectf(-1, -1, 0, 1);
    glColor3f(1, 1, 1);
    // Twenty stripes, each 0.02 wide and 0.04 apart, in the upper right part; the last one ends at
    // x = 0.88. Their sharp edges give the JPEG quality setting something to lose.
    for (int i = 0; i < 20; ++i)
        glRectf(0.1f + 0.04f * i, 0.1f, 0.12f + 0.04f * i, 0.9f);
}

} // namespace

// Each test function, and each of its data rows, starts with a fresh 96 x 64 bitmap view on which
// the scene has been drawn and swapped. Tests that need another size or window mode make their own
// view.
class SnapshotTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        view = MakeBitmapView(96, 64);
        REQUIRE_GL(view);
        DrawScene();
        view->Swap();
    }
    void cleanup() { view.reset(); }

    void bmpIsTheViewIn24Bits()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("view.bmp"));
        view->SaveToBMP(file);

        QFile raw(file);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        // 14 bytes of file header and 40 of picture header. Byte 28 is the low byte of the bits
        // per pixel.
        const QByteArray header = raw.read(54);
        QCOMPARE(header.left(2), QByteArrayLiteral("BM"));
        QCOMPARE(int(header[28]), 24);
        QCOMPARE(raw.size(), qint64(54 + 96 * 3 * 64)); // 288-byte rows need no padding

        const QImage saved(file);
        QCOMPARE(saved.size(), QSize(96, 64));
        QCOMPARE(saved.pixelColor(10, 32), QColor(Qt::red));
        QCOMPARE(saved.pixelColor(90, 60), QColor(Qt::blue));
        // Both blue samples avoid the white stripes: column 90 is at about x = 0.885, just right
        // of the last stripe, and row 2 is at about y = 0.92, above their top edge at 0.9.
        QCOMPARE(saved.pixelColor(90, 2), QColor(Qt::blue));
        // QImage's comparison includes the format, so the picture is converted first. This is also
        // the check that would notice rows saved upside down.
        QCOMPARE(saved, view->Bitmap.convertToFormat(saved.format()));
    }

    void bmpOfAnOddWidthView()
    {
        // Rows of 3 * 33 = 99 bytes are padded to 100 in the file.
        view = MakeBitmapView(33, 7);
        REQUIRE_GL(view);
        DrawScene();
        view->Swap();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("odd.bmp"));
        view->SaveToBMP(file);
        // 54 + 700 = 754 bytes; without the padding it would be 747.
        QCOMPARE(QFileInfo(file).size(), qint64(54 + 100 * 7));
        QCOMPARE(QImage(file), view->Bitmap.convertToFormat(QImage::Format_RGB32));
    }

    void jpegHonoursGrayscaleAndQuality()
    {
        QTemporaryDir dir;
        const QString colour = dir.filePath(QStringLiteral("colour.jpg"));
        const QString grey = dir.filePath(QStringLiteral("grey.jpg"));
        const QString poor = dir.filePath(QStringLiteral("poor.jpg"));
        view->SaveToJPEG(colour, false, 95);
        view->SaveToJPEG(grey, true, 95);
        view->SaveToJPEG(poor, false, 10);

        QCOMPARE(JpegComponents(colour), 3);
        QCOMPARE(JpegComponents(grey), 1);
        // Same picture, same size and same colour mode, so the quality alone accounts for the
        // smaller file.
        QVERIFY(QFileInfo(poor).size() < QFileInfo(colour).size());

        // Bitmap mode saves the picture as it is: same size, same colours.
        const QImage saved(colour);
        QCOMPARE(saved.size(), view->Bitmap.size());
        const QColor left = saved.pixelColor(10, 32);
        // JPEG is lossy, so the red is checked within a margin. Pixel 10 is far from the colour
        // edge at column 48, which could bleed into it.
        QVERIFY(left.red() > 230 && left.green() < 25 && left.blue() < 25);
        const QImage greyImage(grey);
        QVERIFY(greyImage.isGrayscale());
    }

    void jpegQualityOutsideItsRangeIsClamped()
    {
        QTemporaryDir dir;
        const QString low = dir.filePath(QStringLiteral("low.jpg"));
        const QString lowest = dir.filePath(QStringLiteral("lowest.jpg"));
        view->SaveToJPEG(low, false, -20);
        view->SaveToJPEG(lowest, false, 1);
        // A file that was not written has size 0 too, and two such files would pass the comparison
        // below.
        QVERIFY(QFileInfo(low).size() > 0);
        // The same picture at the same quality gives the same length, so equal sizes show that -20
        // was taken as 1.
        QCOMPARE(QFileInfo(low).size(), QFileInfo(lowest).size());
    }

    void bitmapModeSavesWhatWasDrawnWithoutSwap()
    {
        // OpenGL draws straight into the picture: no Swap is needed.
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glFlush();
        QTemporaryDir dir;
        const QString bmp = dir.filePath(QStringLiteral("drawn.bmp"));
        const QString jpg = dir.filePath(QStringLiteral("drawn.jpg"));
        view->SaveToBMP(bmp);
        QCOMPARE(QImage(bmp).pixelColor(10, 32), QColor(Qt::green));
        glClearColor(1, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // No glFlush stands between the clear and this call, so the save has to wait for the
        // drawing itself.
        view->SaveToJPEG(jpg, false, 100);
        const QColor saved = QImage(jpg).pixelColor(10, 32);
        QVERIFY2(saved.red() > 240 && saved.green() > 240 && saved.blue() < 15,
                 qPrintable(saved.name()));
        // Reading the surface brings the picture up to date as well.
        glClearColor(1, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        view->ReadSurface();
        QCOMPARE(view->Bitmap.pixelColor(10, 32), QColor(Qt::magenta));
    }

    void jpegOfAnEmptyViewFailsBeforeAFileIsMade_data()
    {
        QTest::addColumn<bool>("bitmap");
        QTest::newRow("bitmap") << true;
        QTest::newRow("window") << false;
    }
    void jpegOfAnEmptyViewFailsBeforeAFileIsMade()
    {
        QFETCH(bool, bitmap);
        const auto surface = MakeFormView(QSize(40, 30), bitmap, QSize(0, 0));
        TOpenGL &empty = surface->View;
        empty.Initialize(-1, -1);
        REQUIRE_GL(&empty);
        empty.Swap();
        // The size is zeroed after a successful set-up, so the error comes from the empty picture
        // and not from a missing context.
        empty.ViewWidth = 0;
        empty.ViewHeight = 0;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("empty.jpg"));
        try {
            empty.SaveToJPEG(file, false, 75);
            QFAIL("no error raised");
        } catch (const ViewError &error) {
            // The number comes from libjpeg's own header, so the test holds whatever value that
            // version gives the code.
            QCOMPARE(error.text(), QStringLiteral("JPEG error #%1").arg(int(JERR_EMPTY_IMAGE)));
        }
        QVERIFY(!QFileInfo::exists(file));
    }

    void unwritableFileRaisesNamingIt_data()
    {
        QTest::addColumn<bool>("jpeg");
        QTest::newRow("bmp") << false;
        QTest::newRow("jpeg") << true;
    }
    void unwritableFileRaisesNamingIt()
    {
        QFETCH(bool, jpeg);
        QTemporaryDir dir;
        // The folder does not exist, so the file cannot be created. The name is not ASCII, to show
        // that it reaches the message unharmed.
        const QString file = dir.filePath(QStringLiteral("no such folder/快照.out"));
        try {
            jpeg ? view->SaveToJPEG(file, false, 75) : view->SaveToBMP(file);
            QFAIL("no error raised");
        } catch (const ViewError &error) {
            // The message shows the path in the platform's notation, so the expected one is
            // converted as well.
            QVERIFY2(error.text().contains(QDir::toNativeSeparators(file)), qPrintable(error.text()));
        }
    }

    void windowModeSavesTheShownFrameAtTheViewSize()
    {
        QWidget form;
        form.resize(120, 80);
        // Declared after its parent form and so destroyed before it; in the other order the form
        // would try to delete an object on the stack.
        TOpenGL windowView(&form);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        windowView.Initialize(-1, -1);
        REQUIRE_GL(&windowView);
        // GL calls go to the current context, which is now that of the window view and no longer
        // that of the view made in init().
        DrawScene();
        windowView.Swap();
        QTemporaryDir dir;
        const QString bmp = dir.filePath(QStringLiteral("window.bmp"));
        const QString jpg = dir.filePath(QStringLiteral("window.jpg"));
        windowView.SaveToBMP(bmp);
        windowView.SaveToJPEG(jpg, false, 90);
        const QSize viewSize(windowView.ViewWidth, windowView.ViewHeight);
        QVERIFY(!viewSize.isEmpty());
        QCOMPARE(QImage(bmp).size(), viewSize);
        QCOMPARE(QImage(jpg).size(), viewSize);
        QCOMPARE(QImage(bmp).pixelColor(5, viewSize.height() / 2), QColor(Qt::red));

        // A frame larger than the view: the BMP keeps its top-left corner
        // unscaled (all red here), the JPEG squeezes it all in (red, then blue).
        windowView.ViewWidth = viewSize.width() / 2;
        windowView.ViewHeight = viewSize.height() / 2;
        windowView.SaveToBMP(bmp);
        windowView.SaveToJPEG(jpg, false, 95);
        const QImage cropped(bmp), squeezed(jpg);
        QCOMPARE(cropped.size(), viewSize / 2);
        QCOMPARE(squeezed.size(), viewSize / 2);
        // For a 120 x 80 view the files are 60 x 40 and the sample is (57, 30). Unscaled, that is
        // frame pixel (57, 30), left of the middle and red. Squeezed to half, it stands for frame
        // pixel (114, 60), in the right half and below the stripes, so blue.
        const int right = cropped.width() - 3, middle = cropped.height() * 3 / 4;
        QCOMPARE(cropped.pixelColor(right, middle), QColor(Qt::red));
        QVERIFY(squeezed.pixelColor(right, middle).blue() > 200);
        QVERIFY(squeezed.pixelColor(right, middle).red() < 60);
    }

private:
    // Owned here; a test may replace it with a view of another size, which destroys the one from
    // init().
    std::unique_ptr<TOpenGL> view;
};

QTEST_MAIN(SnapshotTest)
#include "snapshot_test.moc"
