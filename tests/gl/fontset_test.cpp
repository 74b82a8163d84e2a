// Font sets of the 3D view: one display list per character of a text, drawn
// as outlines or solid letters, kept in 1024 slots used in turn.
#include "BitmapView.h"

#include <QFontDatabase>
#include <QtTest>
#include <algorithm>

namespace {

// The tests pass this name to wglSetFontSet, and initTestCase looks for the same string among Qt's
// families, so the face counts as missing when it is installed under another family name.
const QString ChineseFace = QStringLiteral("AR PL UMing TW");

// OpenGL stores matrices by column, so elements 12 to 14 hold the translation. Starting from the
// identity, the x part is how far the drawn lists have moved the origin.
double ModelviewX()
{
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    return m[12];
}

} // namespace

class FontSetTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A skip or failure in initTestCase keeps Qt Test from running the other test functions,
        // so none of them checks for the face again.
        if (!QFontDatabase::families().contains(ChineseFace)) {
            if (qgetenv("CI") == "true")
                QFAIL("the Chinese face is missing: run scripts/setup.sh");
            QSKIP("the Chinese face is not installed");
        }
    }
    void init()
    {
        // Qt Test calls init before each data row, so every row starts with a new view whose first
        // font set lands in slot 0.
        view = MakeBitmapView(200, 100);
        REQUIRE_GL(view);
    }
    void cleanup() { view.reset(); }

    void oneListPerCharacter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("made");

        QTest::newRow("two Chinese and a letter") << QStringLiteral("中文A") << 3 << true;
        // U+20000 takes two QChars in UTF-16, so this text is three QChars long yet must give two
        // lists: characters are counted, not code units.
        QTest::newRow("outside the basic plane") << QString::fromUcs4(U"\U00020000a") << 2 << true;
        QTest::newRow("space") << QStringLiteral(" ") << 1 << true;
        // An empty text makes no lists and returns false, but it still uses up a slot, which the
        // wrap-around test relies on.
        QTest::newRow("empty") << QString() << 0 << false;
    }
    void oneListPerCharacter()
    {
        QFETCH(QString, text);
        QFETCH(int, length);
        QFETCH(bool, made);
        QCOMPARE(view->wglSetFontSet(text, dtSolid, ChineseFace), made);
        QCOMPARE(view->FontSetIndex, 0);
        QCOMPARE(view->GetTextLength(0), length);
        std::vector<GLuint> lists;
        for (int c = 0; c < length; ++c) {
            lists.push_back(view->GetFontList(0, c));
            QVERIFY(glIsList(lists.back()));
        }
        // Sorting puts equal names side by side, where std::unique can find them; it returns the
        // end only if no two characters share a list.
        std::sort(lists.begin(), lists.end());
        QVERIFY(std::unique(lists.begin(), lists.end()) == lists.end());
        QCOMPARE(view->GetFontList(0, length), 0u);
    }

    void listsAdvanceByTheGlyphWidthInEms()
    {
        // Chinese characters of a Ming face are one em wide; a Latin letter
        // is narrower.
        view->wglSetFontSet(QStringLiteral("中文"), dtWire, ChineseFace);
        view->wglSetFontSet(QStringLiteral("中文A"), dtWire, ChineseFace);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        view->DrawFontSet(0);
        // Two characters of one em each: 1 + 1 = 2.
        QVERIFY(Near(ModelviewX(), 2.0, 1e-3));
        glLoadIdentity();
        view->DrawFontSet(1);
        const double withLetter = ModelviewX();
        QVERIFY(withLetter > 2.2 && withLetter < 3.0);
    }

    void wireIsOutlinesAndSolidIsExtruded()
    {
        LookAtOrigin(2);
        glTranslatef(-1, -0.5f, 0);
        view->wglSetFontSet(QStringLiteral("文"), dtWire, ChineseFace);
        view->wglSetFontSet(QStringLiteral("文"), dtSolid, ChineseFace);

        // Feedback mode reports a line segment as a reset token where the stipple pattern starts
        // anew and as a plain line token otherwise, so both kinds are added up.
        const auto wire = Feedback(2, [&] { view->DrawFontSet(0); });
        QVERIFY(CountTokens(wire, GL_LINE_TOKEN) + CountTokens(wire, GL_LINE_RESET_TOKEN) > 20);
        QCOMPARE(CountTokens(wire, GL_POLYGON_TOKEN), 0);
        for (const FedPrimitive &p : wire)
            for (const FedVertex &v : p.Vertices)
                QVERIFY(Near(v.z, 0));

        // Drawing a set leaves the modelview matrix moved on by the text's width, so the start is
        // set again for the solid letter.
        glLoadIdentity();
        glTranslatef(-1, -0.5f, 0);
        const auto solid = Feedback(2, [&] { view->DrawFontSet(1); });
        QVERIFY(CountTokens(solid, GL_POLYGON_TOKEN) > 20);
        // Each limit starts beyond the far end of the expected range, so the first vertex replaces
        // it.
        double front = -10, back = 10, left = 10, right = -10;
        for (const FedPrimitive &p : solid)
            for (const FedVertex &v : p.Vertices) {
                front = std::max(front, v.z);
                back = std::min(back, v.z);
                left = std::min(left, v.x);
                right = std::max(right, v.x);
            }
        QVERIFY(Near(front, 0));
        QVERIFY(Near(back, -0.5));
        // The glyph lies within its one-em cell.
        QVERIFY2(left >= -1 && right <= 0.01 && right - left > 0.6,
                 qPrintable(QStringLiteral("%1 .. %2").arg(left).arg(right)));
    }

    void solidTextDrawsWhitePixels()
    {
        LookAtOrigin(1);
        glTranslatef(-0.5f, -0.4f, 0);
        view->ClearColor(0, 0, 0, 1);
        view->Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        view->wglSetFontSet(QStringLiteral("國"), dtSolid, ChineseFace);
        view->DrawFontSet(0);
        view->Swap();
        int white = 0;
        // The view has 200 x 100 = 20000 pixels; the check below wants more than 200 of them white
        // and fewer than half, 10000.
        for (int y = 0; y < view->Bitmap.height(); ++y)
            for (int x = 0; x < view->Bitmap.width(); ++x)
                white += BitmapPixel(*view, x, y) == QColor(Qt::white);
        // 國 is a box around strokes: plenty of ink, yet mostly open.
        QVERIFY2(white > 200 && white < 200 * 100 / 2, qPrintable(QString::number(white)));
    }

    void longTextKeepsItsFirst1024Characters()
    {
        // Of these 1030 characters the first 1024 are kept: 1000 spaces and 24 dashes. Index 1023
        // is thus a dash, and the last six dashes are dropped.
        const QString text = QString(1000, QLatin1Char(' ')) + QString(30, QLatin1Char('-'));
        view->wglSetFontSet(text, dtWire, ChineseFace);
        QCOMPARE(view->GetTextLength(0), 1024);
        QVERIFY(glIsList(view->GetFontList(0, 1023)));
        QCOMPARE(view->GetFontList(0, 1024), 0u);
    }

    void slotsWrapAfter1024AndFreeTheirOldLists()
    {
        view->wglSetFontSet(QStringLiteral("ab"), dtWire, ChineseFace);
        const GLuint oldA = view->GetFontList(0, 0);
        const GLuint oldB = view->GetFontList(0, 1);
        view->wglSetFontSet(QStringLiteral("c"), dtWire, ChineseFace);
        const GLuint oldC = view->GetFontList(1, 0);
        // Calls 3 to 1024 fill slots 2 to 1023 with empty texts, so "ab" in slot 0 and "c" in slot
        // 1 stay untouched.
        for (int call = 3; call <= 1024; ++call)
            view->wglSetFontSet(QString(), dtWire, ChineseFace);
        QCOMPARE(view->FontSetIndex, 1023);
        QCOMPARE(view->GetTextLength(1), 1);

        // The 1025th call takes set 0 again; set 1 is out of reach until it
        // is filled again.
        view->wglSetFontSet(QString(), dtWire, ChineseFace);
        QCOMPARE(view->FontSetIndex, 0);
        QCOMPARE(view->GetTextLength(0), 0);
        QCOMPARE(view->GetTextLength(1), 0);
        QCOMPARE(view->GetFontList(1, 0), 0u);
        // The text that replaced "ab" is empty and makes no lists, so the old names cannot have
        // been given out again in the meantime. The list of "c" lives on until the next call takes
        // slot 1.
        QVERIFY(!glIsList(oldA));
        QVERIFY(!glIsList(oldB));
        QVERIFY(glIsList(oldC));
        view->wglSetFontSet(QString(), dtWire, ChineseFace);
        QVERIFY(!glIsList(oldC));
    }

    void outOfRangeGivesNothing_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("character");
        QTest::newRow("negative set") << -1 << 0;
        QTest::newRow("set after the latest") << 1 << 0;
        QTest::newRow("beyond the table") << 1024 << 0;
        // The text has two characters, at 0 and 1, so index 2 is the first one past its end.
        QTest::newRow("character at length") << 0 << 2;
        QTest::newRow("negative character") << 0 << -1;
    }
    void outOfRangeGivesNothing()
    {
        QFETCH(int, set);
        QFETCH(int, character);
        view->wglSetFontSet(QStringLiteral("中A"), dtWire, ChineseFace);
        QCOMPARE(view->GetFontList(set, character), 0u);
        // The rows with set 0 test a bad character in a set that does exist, so its length and its
        // drawing are not expected to be empty.
        if (set != 0)
            QCOMPARE(view->GetTextLength(set), 0);
        LookAtOrigin(2);
        const auto fed = Feedback(2, [&] { view->DrawFontSet(set); });
        if (set != 0)
            QVERIFY(fed.empty());
    }

private:
    std::unique_ptr<TOpenGL> view;
};

QTEST_MAIN(FontSetTest)
#include "fontset_test.moc"
