// The 3D view's picture has no alpha: whatever alpha a scene clears or draws
// with, every surface that the picture reaches (the frame shown on the host,
// FrameImage, ReadSurface, Bitmap, BMP and JPEG snapshots) holds the same
// colour.
#include "BitmapView.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// 0.4, 0.2, 0.1 of 255.
const QColor Expected(102, 51, 26);

bool Close(const QColor &actual, int tolerance)
{
    return std::abs(actual.red() - Expected.red()) <= tolerance
        && std::abs(actual.green() - Expected.green()) <= tolerance
        && std::abs(actual.blue() - Expected.blue()) <= tolerance;
}

#define COMPARE_COLOUR(surface, colour, tolerance)                                            \
    QVERIFY2(Close((colour), (tolerance)),                                                    \
             qPrintable(QStringLiteral("%1: (%2, %3, %4)")                                    \
                            .arg(QLatin1String(surface))                                      \
                            .arg((colour).red())                                              \
                            .arg((colour).green())                                            \
                            .arg((colour).blue())))

// The whole view in the colour, by clearing with the given alpha or, with
// quad set, by a quad of alpha 0.25 drawn with blending off over a cleared
// transparent black.
void Paint(float alpha, bool quad)
{
    glDisable(GL_BLEND);
    if (!quad) {
        glClearColor(0.4f, 0.2f, 0.1f, alpha);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    LookAtOrigin(1);
    glColor4f(0.4f, 0.2f, 0.1f, 0.25f);
    glRectf(-1, -1, 1, 1);
}

} // namespace

class AlphaTest : public QObject {
    Q_OBJECT

private slots:
    void everySurfaceShowsTheColour_data()
    {
        QTest::addColumn<bool>("bitmap");
        QTest::addColumn<float>("alpha");
        QTest::addColumn<bool>("quad");
        for (bool bitmap : {false, true}) {
            const char *mode = bitmap ? "bitmap" : "window";
            QTest::addRow("%s, cleared, alpha 1", mode) << bitmap << 1.0f << false;
            QTest::addRow("%s, cleared, alpha 0.5", mode) << bitmap << 0.5f << false;
            QTest::addRow("%s, cleared, alpha 0", mode) << bitmap << 0.0f << false;
            QTest::addRow("%s, quad of alpha 0.25", mode) << bitmap << 0.25f << true;
        }
    }
    void everySurfaceShowsTheColour()
    {
        QFETCH(bool, bitmap);
        QFETCH(float, alpha);
        QFETCH(bool, quad);
        const auto surface = MakeFormView(QSize(64, 48), bitmap, QSize(64, 48));
        QWidget &form = surface->Form;
        TOpenGL &view = surface->View;
        if (!bitmap) {
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
        }
        view.Initialize(-1, -1);
        REQUIRE_GL(&view);
        Paint(alpha, quad);
        view.Swap();

        const QPoint at(view.ViewWidth / 2, view.ViewHeight / 2);
        COMPARE_COLOUR("read back", view.ReadSurface().pixelColor(at), 1);
        if (bitmap) {
            COMPARE_COLOUR("Bitmap", view.Bitmap.pixelColor(at), 1);
        } else {
            COMPARE_COLOUR("FrameImage", view.FrameImage.pixelColor(at), 1);
            COMPARE_COLOUR("shown", form.grab().toImage().pixelColor(at), 1);
        }
        QTemporaryDir dir;
        const QString bmp = dir.filePath(QStringLiteral("view.bmp"));
        const QString jpg = dir.filePath(QStringLiteral("view.jpg"));
        view.SaveToBMP(bmp);
        view.SaveToJPEG(jpg, false, 100);
        COMPARE_COLOUR("BMP", QImage(bmp).pixelColor(at), 1);
        COMPARE_COLOUR("JPEG", QImage(jpg).pixelColor(at), 3);
    }
};

QTEST_MAIN(AlphaTest)
#include "alpha_test.moc"
