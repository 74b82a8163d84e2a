// The verdict marks of a verification: one per entry on its own line, drawn
// as extra selections of the pane and never part of its text; they follow
// their lines through edits, go with their lines, and keep apart for red-green
// colour blindness on light and dark panes.
#include "AppFixture.h"
#include "ResultText.h"
#include "VerdictMarks.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTextCursor>

#include <cmath>

namespace {

// One match, one digest that differs, one file that is missing.
struct ThreeEntries {
    AppFixture fx;
    std::unique_ptr<TForm1> form = AppFixture::NewForm();
    // Thirty-two hex digits, the length of an MD5 digest, so the entry for b.bin is well formed
    // and fails on its value alone.
    QString wrong = QStringLiteral("0123456789abcdef0123456789abcdef");

    ThreeEntries()
    {
        fx.Write(QStringLiteral("a.bin"), "alpha");
        fx.Write(QStringLiteral("b.bin"), "bravo");
        // gone.bin is listed but never written, which is what makes the third entry unreadable;
        // its recorded digest plays no part.
        const QString check = fx.Write(
            QStringLiteral("list.md5"),
            "MD5 (a.bin) = " + Md5Hex("alpha").toLatin1() + "\nMD5 (b.bin) = " + wrong.toLatin1()
                + "\nMD5 (gone.bin) = " + Md5Hex("x").toLatin1() + "\n");
        form->Result->setPlainText(QStringLiteral("earlier line"));
        AppFixture::Drop(*form, {check});
    }

    // The verdict shown on each line of the pane, from its extra selections.
    QStringList Shown() const { return ShownOn(*form, form->Result->document()->blockCount()); }

    // Starts with "-" for each of the given lines and overwrites it where a selection begins. A
    // selection is named by comparing its format with what VerdictMarks gives for the pane's
    // current palette; one that fits no verdict stays "?", so a wrong colour or underline fails
    // the test's comparison. Static, so that tests with their own form can use it too.
    static QStringList ShownOn(const TForm1 &form, int lines)
    {
        QStringList shown(lines, QStringLiteral("-"));
        const QPalette palette = form.Result->palette();
        for (const QTextEdit::ExtraSelection &s : form.Result->extraSelections()) {
            // The block number counts paragraphs of the document, not rows on the screen, so
            // wrapping a long path does not shift the result.
            const int line = s.cursor.document()->findBlock(s.cursor.selectionStart()).blockNumber();
            const QColor background = s.format.background().color();
            QString name = QStringLiteral("?");
            if (background == VerdictMarks::Background(Verdict::Match, palette))
                name = QStringLiteral("match");
            else if (background == VerdictMarks::Background(Verdict::Differs, palette)
                     && s.format.underlineStyle() == QTextCharFormat::WaveUnderline)
                name = QStringLiteral("differs");
            else if (background == VerdictMarks::Background(Verdict::Unreadable, palette)
                     && s.format.underlineStyle() == QTextCharFormat::DotLine)
                name = QStringLiteral("unreadable");
            if (!s.format.boolProperty(QTextFormat::FullWidthSelection))
                name += QStringLiteral(" (not the whole line)");
            if (line < shown.size())
                shown[line] = name;
        }
        return shown;
    }
};

// Relative luminance and contrast ratio of two colours (WCAG 2).
double Luminance(const QColor &c)
{
    // The sRGB curve is undone before weighting: a straight division near black, a power above it.
    // For 0x1e, v is about 0.118 and the result about 0.013.
    auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

// The lighter colour goes on top, so the order of the arguments does not matter. Black and white
// give 1.05 / 0.05 = 21, two equal colours give 1.
double Contrast(const QColor &a, const QColor &b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// A colour as seen with protanopia or deuteranopia (Viénot, Brettel and
// Mollon 1999, in linear RGB), in sRGB 0..1.
QVector<double> SeenWith(const QColor &c, bool protan)
{
    // The threshold differs slightly from the one in Luminance, but no 8-bit level lies between
    // them: 10/255 is about 0.0392 and 11/255 about 0.0431, so both functions linearise such
    // colours alike.
    auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    auto gamma = [](double v) {
        v = qBound(0.0, v, 1.0);
        return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
    };
    const double r = linear(c.redF()), g = linear(c.greenF()), b = linear(c.blueF());
    double rr, gg, bb;
    // In both branches red and green get the same mix, so two colours stay apart only by that mix
    // or by blue. The factors of each row add up to 1, which leaves greys, white and black
    // unchanged.
    if (protan) {
        rr = 0.11238 * r + 0.88762 * g;
        gg = 0.11238 * r + 0.88762 * g;
        bb = 0.00401 * r - 0.00401 * g + b;
    } else {
        rr = 0.29275 * r + 0.70725 * g;
        gg = 0.29275 * r + 0.70725 * g;
        bb = -0.02234 * r + 0.02234 * g + b;
    }
    // Scaled to 0..255, unrounded, so that the limit of 30 in the colour test reads in 8-bit
    // steps.
    return {gamma(rr) * 255, gamma(gg) * 255, gamma(bb) * 255};
}

double Distance(const QVector<double> &a, const QVector<double> &b)
{
    return std::sqrt(std::pow(a[0] - b[0], 2) + std::pow(a[1] - b[1], 2) + std::pow(a[2] - b[2], 2));
}

} // namespace

// Slots that look at the pane build their own fixture and form, so no marks carry over between
// them. They compare what the pane draws, through Shown or ShownOn, and what ResultMarks answers
// for a line, through VerdictOn and ToolTipFor.
class MarksTest : public QObject {
    Q_OBJECT

private slots:
    void eachEntryIsMarkedWithItsVerdict()
    {
        ThreeEntries t;
        QCOMPARE(t.Shown(), (Names({"-", "match", "differs", "unreadable"})));
        QVERIFY(t.fx.boxes.isEmpty()); // a mismatch still shows no box
        QCOMPARE(t.form->ResultMarks->ToolTipFor(1), QStringLiteral("吻合：與檢查檔記錄的檢查碼相同"));
        QCOMPARE(t.form->ResultMarks->ToolTipFor(2), QStringLiteral("不吻合：檢查檔記錄的檢查碼為 ") + t.wrong);
        QCOMPARE(t.form->ResultMarks->ToolTipFor(3), QStringLiteral("無法計算：檔案無法開啟或讀取，或計算已中斷"));
        QVERIFY(t.form->ResultMarks->ToolTipFor(0).isEmpty());
    }

    // Entries are judged by the digests their jobs computed: shown with full
    // paths, a folder holding ')' or a line break cannot be read back from
    // the lines, yet intact files match, the box comes, and each mark covers
    // exactly the pane lines of its own result line.
    void foldersThatDoNotReadBack_data()
    {
        QTest::addColumn<QString>("folder");
        // One name per pane line, the unmarked first line included. A break in the folder splits
        // each of the two result lines in two, so those rows expect 1 + 2 * 2 = 5 lines.
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("')' in the folder") << u"a)b"_qs << Names({"-", "match", "match"});
        QTest::newRow("line break in the folder")
            << u"a\nb"_qs << Names({"-", "match", "match", "match", "match"});
        QTest::newRow("paragraph separator in the folder")
            << u"a\u2029b"_qs << Names({"-", "match", "match", "match", "match"});
    }

    void foldersThatDoNotReadBack()
    {
        QFETCH(QString, folder);
        QFETCH(QStringList, shown);
        AppFixture fx;
        fx.Write(folder + u"/a.bin"_qs, "alpha");
        fx.Write(folder + u"/b.bin"_qs, "bravo");
        const QString check = fx.Write(folder + u"/list.md5"_qs, "MD5 (a.bin) = " + Md5Hex("alpha").toLatin1()
                                                                    + "\nMD5 (b.bin) = " + Md5Hex("bravo").toLatin1() + "\n");
        auto form = AppFixture::NewForm();
        // Only full paths bring the folder into the result lines; with bare names the rows would
        // test nothing special.
        QVERIFY(form->MShowPath->isChecked());
        form->Result->setPlainText(u"earlier line"_qs);
        AppFixture::Drop(*form, {check});

        QCOMPARE(fx.boxes.size(), 1);
        QCOMPARE(fx.boxes.first().text, u"完成檢查, 完全吻合"_qs);
        QCOMPARE(ThreeEntries::ShownOn(*form, shown.size()), shown);
        // Where the folder holds a break, the last pane line is the tail of b.bin's result, so the
        // tooltip has to answer on a continuation line as well.
        QCOMPARE(form->ResultMarks->ToolTipFor(shown.size() - 1), u"吻合：與檢查檔記錄的檢查碼相同"_qs);
    }

    // The same with one entry that differs: only its own lines carry its mark.
    void aDifferingEntryInAFolderWithALineBreak()
    {
        AppFixture fx;
        const QString folder = u"a\nb"_qs;
        fx.Write(folder + u"/a.bin"_qs, "alpha");
        fx.Write(folder + u"/b.bin"_qs, "bravo");
        const QString check = fx.Write(folder + u"/list.md5"_qs, "MD5 (a.bin) = " + Md5Hex("other").toLatin1()
                                                                    + "\nMD5 (b.bin) = " + Md5Hex("bravo").toLatin1() + "\n");
        auto form = AppFixture::NewForm();
        AppFixture::Drop(*form, {check});
        QVERIFY(fx.boxes.isEmpty());
        QCOMPARE(ThreeEntries::ShownOn(*form, 4), (Names({"differs", "differs", "match", "match"})));
    }

    void marksNeverEnterTheTextTheSaveOrTheClipboard()
    {
        ThreeEntries t;
        const QStringList lines = AppFixture::Lines(*t.form);
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines.at(1).startsWith(QStringLiteral("MD5 (")));

        const QString saved = t.fx.dir.filePath(QStringLiteral("out.txt"));
        t.form->SaveDialog1.Answer = [&](TSaveDialog &d) { d.FileName = saved; return true; };
        t.form->MSaveAs->trigger();
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), EncodeResultFile(lines));

        t.form->Result->selectAll();
        t.form->Result->copy();
        const QMimeData *copied = QApplication::clipboard()->mimeData();
        QVERIFY(copied);
        QCOMPARE(copied->text(), lines.join(u'\n'));
        // HTML is optional on the clipboard. A mark set as a character format in the document
        // would be exported there with its colour as #rrggbb, the form name() gives.
        if (copied->hasHtml())
            QVERIFY(!copied->html().contains(VerdictMarks::Background(Verdict::Differs, t.form->Result->palette()).name()));
    }

    void marksFollowTheirLinesThroughEdits()
    {
        // Each step works on the document the step before left, so the block numbers below hold
        // only in this order.
        ThreeEntries t;
        QPlainTextEdit *pane = t.form->Result;
        QTextCursor cursor(pane->document());

        // A line typed at the top moves every mark down one line.
        cursor.movePosition(QTextCursor::Start);
        cursor.insertText(QStringLiteral("note\n"));
        QCOMPARE(t.Shown(), (Names({"-", "-", "match", "differs", "unreadable"})));

        // Typing at the end of a marked line, and a new line after it.
        cursor.setPosition(pane->document()->findBlockByNumber(2).position());
        cursor.movePosition(QTextCursor::EndOfBlock);
        cursor.insertText(QStringLiteral(" (checked)\nmy own line"));
        QCOMPARE(t.Shown(), (Names({"-", "-", "match", "-", "differs", "unreadable"})));
        QVERIFY(pane->document()->findBlockByNumber(2).text().endsWith(QStringLiteral(" (checked)")));

        // Deleting an unmarked line above keeps the marks on their lines.
        cursor.setPosition(0);
        // Moving down with the anchor kept selects up to the start of the next line, break
        // included, so the whole line goes and not just its text.
        cursor.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        QCOMPARE(t.Shown(), (Names({"-", "match", "-", "differs", "unreadable"})));

        // Deleting a marked line takes its mark with it.
        cursor.setPosition(pane->document()->findBlockByNumber(3).position());
        cursor.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        QCOMPARE(t.Shown(), (Names({"-", "match", "-", "unreadable"})));
        // The line that was number 4 is now 3, so the lookup by line has to follow the document as
        // the drawing does.
        QVERIFY(!t.form->ResultMarks->VerdictOn(2).has_value());
        QCOMPARE(t.form->ResultMarks->VerdictOn(3), std::optional<Verdict>(Verdict::Unreadable));

        // A line break typed at the start of a marked line: the mark goes
        // down with the line's text.
        cursor.setPosition(pane->document()->findBlockByNumber(1).position());
        cursor.insertText(QStringLiteral("\n"));
        QCOMPARE(t.Shown(), (Names({"-", "-", "match", "-", "unreadable"})));
        QVERIFY(pane->document()->findBlockByNumber(2).text().startsWith(QStringLiteral("MD5 (")));

        // Lines appended by a later run are not marked.
        AppFixture::Drop(*t.form, {t.fx.dir.filePath(QStringLiteral("a.bin"))});
        QCOMPARE(t.Shown(), (Names({"-", "-", "match", "-", "unreadable", "-"})));
    }

    void marksGoWhenThePaneIsEmptied()
    {
        ThreeEntries t;
        t.form->MClearNow->trigger();
        QVERIFY(t.form->Result->extraSelections().isEmpty());
        t.form->Result->setPlainText(QStringLiteral("a\nb\nc\nd"));
        QVERIFY(t.form->Result->extraSelections().isEmpty());
        QVERIFY(!t.form->ResultMarks->VerdictOn(1).has_value());
    }

    void aPlainRunMarksNothing()
    {
        AppFixture fx;
        auto form = AppFixture::NewForm();
        // A missing file dropped directly gets its line in the pane but no unreadable mark, since
        // no check file is involved.
        AppFixture::Drop(*form, {fx.Write(QStringLiteral("a.bin"), "alpha"), fx.dir.filePath(QStringLiteral("gone"))});
        QCOMPARE(AppFixture::Lines(*form).size(), 2);
        QVERIFY(form->Result->extraSelections().isEmpty());
    }

    void aLongRecordedDigestGivesAShortTooltip()
    {
        AppFixture fx;
        fx.Write(QStringLiteral("a.bin"), "alpha");
        // The recorded digest is 1 << 20 = 1,048,576 zeros. The entry still counts as one that
        // differs, while the tooltip has to stay under 300 characters and so cannot quote it
        // whole.
        const QString check = fx.Write(QStringLiteral("list.sfv"), "a.bin " + QByteArray(1 << 20, '0') + "\n");
        auto form = AppFixture::NewForm();
        AppFixture::Drop(*form, {check});
        QCOMPARE(form->ResultMarks->VerdictOn(0), std::optional<Verdict>(Verdict::Differs));
        QVERIFY(form->ResultMarks->ToolTipFor(0).size() < 300);
    }

    void coloursStayApartAndReadable_data()
    {
        QTest::addColumn<QColor>("base");
        QTest::addColumn<QColor>("text");
        QTest::newRow("light pane") << QColor(Qt::white) << QColor(Qt::black);
        QTest::newRow("dark pane") << QColor(0x1e, 0x1e, 0x1e) << QColor(0xe8, 0xe8, 0xe8);
    }

    void coloursStayApartAndReadable()
    {
        QFETCH(QColor, base);
        QFETCH(QColor, text);
        QPalette palette;
        palette.setColor(QPalette::Base, base);
        palette.setColor(QPalette::Text, text);
        const QList<Verdict> verdicts{Verdict::Match, Verdict::Differs, Verdict::Unreadable};
        for (Verdict v : verdicts) {
            const QColor background = VerdictMarks::Background(v, palette);
            // 4.5 is the WCAG AA minimum for text of normal size.
            QVERIFY2(Contrast(background, text) >= 4.5, qPrintable(background.name()));
            QVERIFY2(Distance(SeenWith(background, false), SeenWith(base, false)) > 30, "a mark shows on the pane");
        }
        for (int i = 0; i < verdicts.size(); ++i) {
            // Starting at i + 1 takes each pair once: three pairs, each seen both ways.
            for (int j = i + 1; j < verdicts.size(); ++j) {
                const QColor a = VerdictMarks::Background(verdicts[i], palette);
                const QColor b = VerdictMarks::Background(verdicts[j], palette);
                for (bool protan : {true, false})
                    QVERIFY2(Distance(SeenWith(a, protan), SeenWith(b, protan)) > 30,
                             qPrintable(a.name() + u' ' + b.name()));
            }
        }
    }

    void aDarkPaletteRecolours()
    {
        ThreeEntries t;
        QPalette dark = t.form->Result->palette();
        dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
        dark.setColor(QPalette::Text, QColor(0xe8, 0xe8, 0xe8));
        // Shown compares with the palette the pane has now, so the marks must be redrawn on the
        // palette change; one whose background is no longer the current one comes out as "?".
        t.form->Result->setPalette(dark);
        QCOMPARE(t.Shown(), (Names({"-", "match", "differs", "unreadable"})));
    }
};

QTEST_MAIN(MarksTest)
#include "marks_test.moc"
