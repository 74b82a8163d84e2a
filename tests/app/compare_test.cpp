// 比對已知值: the value from the clipboard, the dialog that takes only a
// digest, the match marks on the pane's result lines and the box that names
// their files.
#include "AppFixture.h"
#include "KnownDigestDialog.h"
#include "ResultText.h"
#include "VerdictMarks.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

namespace {

// Drives the command that compares a known digest with the lines of the result pane, and checks
// what it leaves behind. Most tests fill the pane, put a value on the clipboard, give
// CompareDialog an Answer that plays the user, and trigger MCompareKnown. They then read the
// outcome from the marks by line number, from the message boxes collected in fx.boxes, and from
// the pane's text and cursor. Answer has to be set before the trigger, because the command asks
// for the digest while it runs. One test sets no Answer and works the real modal window from a
// timer.
const QString Caption = QStringLiteral("比對已知值");
const QString NotADigest = QStringLiteral("輸入的不是 CRC-32、MD5、SHA1、SHA256 或 SHA512 值");
const QString NoMatch = QStringLiteral("沒有與此值吻合的結果");

// Steps through the hex digits seven at a time, so 16 digits in a row use each digit once and
// letters always turn up to make upper and lower case differ at the lengths used here. Hex(8, 1)
// gives 18f6d4b2. Seeds that differ modulo 16 give different first digits, which keeps the digests
// in a test apart.
QString Hex(int length, int seed)
{
    QString text;
    for (int i = 0; i < length; ++i)
        text += QChar(u"0123456789abcdef"[(i * 7 + seed) % 16]);
    return text;
}

// A pane of old and typed lines, one per kind of digest; the MD5 digest is
// there twice, once typed in lower case.
struct Pane {
    // The five lengths tell the kinds apart, and the seeds differ so that no digest is the
    // beginning of a longer one. They are held in lower case, and Lines() raises them where the
    // pane should show upper case.
    QString crc = Hex(8, 1), md5 = Hex(32, 2), sha1 = Hex(40, 3), sha256 = Hex(64, 4), sha512 = Hex(128, 5);
    QStringList Lines() const
    {
        return {QStringLiteral("SFV (/d/a.iso) = ") + crc.toUpper(),
                QStringLiteral("MD5 (/d/a.iso) = ") + md5.toUpper(),
                QStringLiteral("SHA1 (/d/b.iso) = ") + sha1.toUpper(),
                QStringLiteral("SHA256 (/d/c.iso) = ") + sha256.toUpper(),
                QStringLiteral("SHA512 (/d/d.iso) = ") + sha512.toUpper(),
                QStringLiteral("檔案(/d/gone.iso)無法開啟，可能不存在或為目錄"),
                QStringLiteral("MD5 (/d/e.iso) = ") + md5};
    }
};

// Collects the numbers of the lines whose verdict is Match, from the top down, so the first entry
// is the topmost match. A line without a verdict compares unequal to Match and is left out, as is
// one marked Differs.
QList<int> MatchMarked(const TForm1 &form)
{
    QList<int> lines;
    for (int line = 0; line < form.Result->document()->blockCount(); ++line) {
        if (form.ResultMarks->VerdictOn(line) == Verdict::Match)
            lines << line;
    }
    return lines;
}

// The tooltip the pane shows over a line, through the event a hover sends.
QString ToolTipOver(QPlainTextEdit *pane, int line)
{
    // cursorRect answers in viewport coordinates, so the event has to go to the viewport and not
    // to the pane around it.
    const QPoint at = pane->cursorRect(QTextCursor(pane->document()->findBlockByNumber(line))).center();
    QHelpEvent help(QEvent::ToolTip, at, pane->viewport()->mapToGlobal(at));
    QApplication::sendEvent(pane->viewport(), &help);
    // sendEvent returns after the event has been handled, so the text can be read at once. It must
    // be read before hideText, which keeps this tooltip from being taken for the next line's.
    const QString text = QToolTip::text();
    QToolTip::hideText();
    return text;
}

} // namespace

// Qt Test runs each private slot as a test; a slot whose name ends in _data supplies the rows for
// the test of the same name, which then runs once per row.
class CompareTest : public QObject {
    Q_OBJECT

private slots:
    void fromTheClipboard_data()
    {
        QTest::addColumn<QString>("clipboard"); // null: an empty clipboard
        QTest::addColumn<QString>("shown");     // the dialog's line; empty: the test cancels it
        QTest::addColumn<QList<int>>("marked");
        QTest::addColumn<QString>("box");       // empty: no box

        const Pane p;
        const QString md5Names = QStringLiteral("吻合：\n/d/a.iso\n/d/e.iso");
        const struct {
            const char *name;
            QString digest;
            QList<int> marked;
            QString box;
        } kinds[] = {
            {"CRC-32", p.crc, {0}, QStringLiteral("吻合：\n/d/a.iso")},
            {"MD5", p.md5, {1, 6}, md5Names},
            {"SHA-1", p.sha1, {2}, QStringLiteral("吻合：\n/d/b.iso")},
            {"SHA-256", p.sha256, {3}, QStringLiteral("吻合：\n/d/c.iso")},
            {"SHA-512", p.sha512, {4}, QStringLiteral("吻合：\n/d/d.iso")},
        };
        for (const auto &kind : kinds) {
            QTest::addRow("%s, lower case", kind.name) << kind.digest << kind.digest.toUpper() << kind.marked << kind.box;
            QTest::addRow("%s, upper case", kind.name)
                << kind.digest.toUpper() << kind.digest.toUpper() << kind.marked << kind.box;
        }
        // The label, the spaces and the line break must all be gone from what the dialog is
        // offered.
        QTest::newRow("with a prefix") << QStringLiteral(" SHA256 = ") + p.sha256 + u'\n' << p.sha256.toUpper()
                                       << QList<int>{3} << QStringLiteral("吻合：\n/d/c.iso");
        QTest::newRow("a pasted md5sum line") << p.md5 + QStringLiteral(" *a.iso\n") << p.md5.toUpper()
                                              << QList<int>{1, 6} << md5Names;
        // A well-formed digest is still offered in the dialog. It is the search that finds
        // nothing, so a box appears but no mark.
        QTest::newRow("a digest the pane lacks") << Hex(32, 9) << Hex(32, 9).toUpper() << QList<int>{} << NoMatch;
        QTest::newRow("garbage") << QStringLiteral("see the web page") << QString() << QList<int>{} << QString();
        // 48 hex digits fit none of the five kinds, so they count as no digest, just like plain
        // words.
        QTest::newRow("a digest of another length") << Hex(48, 1) << QString() << QList<int>{} << QString();
        QTest::newRow("an empty clipboard") << QString() << QString() << QList<int>{} << QString();
    }

    void fromTheClipboard()
    {
        QFETCH(QString, clipboard);
        QFETCH(QString, shown);
        QFETCH(QList<int>, marked);
        QFETCH(QString, box);

        AppFixture fx;
        auto form = AppFixture::NewForm();
        form->Result->setPlainText(Pane().Lines().join(u'\n'));
        // Null, not merely empty, is what picks the cleared clipboard. The garbage rows hold real
        // text and go through setText.
        if (clipboard.isNull())
            QApplication::clipboard()->clear();
        else
            QApplication::clipboard()->setText(clipboard);
        // This text stays if the dialog is never asked, and it equals no expected value, so a
        // command that skips the dialog fails the first comparison.
        QString offered = QStringLiteral("not asked");
        // Text left in the dialog by an earlier run must be replaced even when the clipboard
        // offers no digest, in which case an empty text is expected.
        form->CompareDialog.Text = QStringLiteral("left from before");
        form->CompareDialog.Answer = [&](KnownDigestDialog &d) {
            offered = d.Text;
            // True stands for OK and false for Cancel, so the rows without a usable digest end in
            // a cancelled dialog, with no box and no mark.
            return !d.Text.isEmpty();
        };
        form->MCompareKnown->trigger();

        QCOMPARE(offered, shown);
        QCOMPARE(MatchMarked(*form), marked);
        QCOMPARE(form->Result->toPlainText(), Pane().Lines().join(u'\n'));
        if (box.isEmpty()) {
            QVERIFY(fx.boxes.isEmpty());
        } else {
            QCOMPARE(fx.boxes.size(), 1);
            QCOMPARE(fx.boxes.at(0).caption, Caption);
            QCOMPARE(fx.boxes.at(0).text, box);
            QCOMPARE(fx.boxes.at(0).icon, BoxIcon::Information);
        }
        if (!marked.isEmpty())
            QCOMPARE(form->Result->textCursor().blockNumber(), marked.first());
    }

    void notADigestKeepsTheDialogOpen_data()
    {
        QTest::addColumn<bool>("thenOk");
        QTest::newRow("then a digest") << true;
        QTest::newRow("then cancel") << false;
    }

    void notADigestKeepsTheDialogOpen()
    {
        QFETCH(bool, thenOk);
        AppFixture fx;
        auto form = AppFixture::NewForm();
        const Pane p;
        form->Result->setPlainText(Pane().Lines().join(u'\n'));
        QApplication::clipboard()->clear();
        QStringList asked;
        form->CompareDialog.Answer = [&](KnownDigestDialog &d) {
            asked << d.Text;
            // The first answer presses OK on a SHA256 value one digit short, 63 instead of 64. The
            // second gives a whole SHA1 value and then takes OK or Cancel from the row.
            if (asked.size() == 1) {
                d.Text = QStringLiteral("sha256: ") + p.sha256.left(63);
                return true;
            }
            d.Text = QStringLiteral("sha1:") + p.sha1;
            return thenOk;
        };
        form->MCompareKnown->trigger();

        // Asked again with the text it refused.
        QCOMPARE(asked, (QStringList{QString(), QStringLiteral("sha256: ") + p.sha256.left(63)}));
        QVERIFY(fx.boxes.size() >= 1);
        QCOMPARE(fx.boxes.at(0).caption, Caption);
        QCOMPARE(fx.boxes.at(0).text, NotADigest);
        QCOMPARE(fx.boxes.at(0).icon, BoxIcon::Warning);
        // The refusal accounts for one box. OK adds the box naming the match, while Cancel adds
        // nothing and leaves the pane unmarked although the text by then holds a valid digest.
        QCOMPARE(fx.boxes.size(), thenOk ? 2 : 1);
        QCOMPARE(MatchMarked(*form), thenOk ? QList<int>{2} : QList<int>{});
        if (thenOk)
            QCOMPARE(fx.boxes.at(1).text, QStringLiteral("吻合：\n/d/b.iso"));
    }

    // The dialog itself: filled in, a refused text keeps it open, a digest closes it.
    void theDialogWindow()
    {
        AppFixture fx;
        const Pane p;
        KnownDigestDialog dialog;
        dialog.Text = p.md5.toUpper();
        QString filled;
        bool stayedOpen = false;
        int step = 0;
        QTimer driver;
        driver.setInterval(10);
        // Execute blocks in the dialog's own event loop, so the window has to be worked from a
        // timer that was started beforehand. Ticks that come before the window is up do nothing.
        connect(&driver, &QTimer::timeout, this, [&] {
            QWidget *window = QApplication::activeModalWidget();
            if (!window || !window->isVisible())
                return;
            auto *line = window->findChild<QLineEdit *>(QStringLiteral("value"));
            QPushButton *ok = window->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
            // The whole exchange takes place in one tick; step keeps later ticks from repeating
            // it.
            if (step == 0) {
                QCOMPARE(window->windowTitle(), Caption);
                filled = line->text();
                line->setText(QStringLiteral("1234"));
                ok->click();
                // Read right after the refused click, since the second click closes the window.
                stayedOpen = window->isVisible();
                line->setText(QStringLiteral("MD5 = ") + p.md5 + u' ');
                ok->click();
                step = 1;
            }
        });
        driver.start();
        QVERIFY(dialog.Execute(nullptr));
        driver.stop();
        QCOMPARE(filled, p.md5.toUpper());
        QVERIFY(stayedOpen);
        QCOMPARE(fx.boxes.size(), 1);
        QCOMPARE(fx.boxes.at(0).text, NotADigest);
        // Digest holds the bare value in upper case, while Text keeps what was typed, with its
        // prefix and trailing space.
        QCOMPARE(dialog.Digest, p.md5.toUpper());
        QCOMPARE(dialog.Text, QStringLiteral("MD5 = ") + p.md5 + u' ');
    }

    // A name holding a line break spreads its result line over two pane
    // lines: both are marked, and the box shows the break.
    void aResultLineOverSeveralPaneLines()
    {
        AppFixture fx;
        const QString path = fx.Write(QStringLiteral("two\nlines.bin"), "payload");
        auto form = AppFixture::NewForm();
        AppFixture::Drop(*form, {fx.Write(QStringLiteral("other.bin"), "other"), path});
        QCOMPARE(form->Result->document()->blockCount(), 3);
        QApplication::clipboard()->setText(Md5Hex("payload").toLower());
        form->CompareDialog.Answer = [](KnownDigestDialog &) { return true; };
        form->MCompareKnown->trigger();
        QCOMPARE(MatchMarked(*form), (QList<int>{1, 2}));
        QCOMPARE(fx.boxes.size(), 1);
        // replace changes the string in place, so it works on a copy of the constant path.
        QCOMPARE(fx.boxes.at(0).text, QStringLiteral("吻合：\n") + QString(path).replace(u'\n', QChar(0x21B5)));
    }

    void marksStayOutOfTheTextAndGoWithTheirLines()
    {
        AppFixture fx;
        auto form = AppFixture::NewForm();
        const Pane p;
        const QStringList lines = p.Lines();
        form->Result->setPlainText(lines.join(u'\n'));
        QApplication::clipboard()->setText(p.md5);
        form->CompareDialog.Answer = [](KnownDigestDialog &) { return true; };
        form->MCompareKnown->trigger();
        QCOMPARE(MatchMarked(*form), (QList<int>{1, 6}));

        const QString saved = fx.dir.filePath(QStringLiteral("out.txt"));
        form->SaveDialog1.Answer = [&](TSaveDialog &d) { d.FileName = saved; return true; };
        form->MSaveAs->trigger();
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The saved bytes must equal the encoding of the plain lines, so a mark that put anything
        // into the text would show up here.
        QCOMPARE(file.readAll(), EncodeResultFile(lines));
        form->Result->selectAll();
        form->Result->copy();
        // This copy overwrites the digest put on the clipboard earlier. The rich text, where there
        // is any, must not carry the marks' background colour either.
        QCOMPARE(QApplication::clipboard()->text(), lines.join(u'\n'));
        const QMimeData *copied = QApplication::clipboard()->mimeData();
        if (copied->hasHtml())
            QVERIFY(!copied->html().contains(VerdictMarks::Background(Verdict::Match, form->Result->palette()).name()));

        // Deleting a marked line takes its mark; emptying the pane takes all.
        QTextCursor cursor(form->Result->document()->findBlockByNumber(1));
        cursor.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        QCOMPARE(MatchMarked(*form), (QList<int>{5}));
        form->MClearNow->trigger();
        QVERIFY(form->Result->extraSelections().isEmpty());
        // The same text put back must come up unmarked: marks belong to the lines that were
        // removed, not to their wording.
        form->Result->setPlainText(lines.join(u'\n'));
        QCOMPARE(MatchMarked(*form), QList<int>{});
    }

    // A verification's marks keep their verdicts and tooltips; the lines
    // this command marks say what they matched.
    void verificationMarksAndTooltipsStay()
    {
        AppFixture fx;
        fx.Write(QStringLiteral("a.bin"), "alpha");
        fx.Write(QStringLiteral("b.bin"), "bravo");
        const QString check = fx.Write(QStringLiteral("list.md5"),
                                       "MD5 (a.bin) = " + Md5Hex("alpha").toLatin1() + "\nMD5 (b.bin) = "
                                           + Md5Hex("wrong").toLatin1() + "\n");
        auto form = AppFixture::NewForm();
        form->resize(717, 250);
        form->show();
        AppFixture::Drop(*form, {check});
        form->Result->appendPlainText(QStringLiteral("MD5 (typed.bin) = ") + Md5Hex("bravo"));
        form->CompareDialog.Answer = [](KnownDigestDialog &) { return true; };
        QApplication::clipboard()->setText(Md5Hex("bravo"));
        form->MCompareKnown->trigger();

        QCOMPARE(form->ResultMarks->VerdictOn(0), std::optional<Verdict>(Verdict::Match));
        QCOMPARE(form->ResultMarks->VerdictOn(1), std::optional<Verdict>(Verdict::Differs));
        QCOMPARE(form->ResultMarks->VerdictOn(2), std::optional<Verdict>(Verdict::Match));
        QCOMPARE(fx.boxes.last().text, QStringLiteral("吻合：\n%1\ntyped.bin").arg(fx.dir.filePath(QStringLiteral("b.bin"))));

        QCOMPARE(ToolTipOver(form->Result, 0), QStringLiteral("吻合：與檢查檔記錄的檢查碼相同"));
        QVERIFY(ToolTipOver(form->Result, 1).startsWith(QStringLiteral("不吻合：")));
        QCOMPARE(ToolTipOver(form->Result, 2), QStringLiteral("吻合：與比對的已知值相同"));

        // The same value again adds no second mark.
        const int shown = form->Result->extraSelections().size();
        // The clipboard still holds the same value, so the command finds the same lines again.
        form->MCompareKnown->trigger();
        QCOMPARE(form->Result->extraSelections().size(), shown);
    }

    void theFirstMatchIsScrolledIntoView()
    {
        AppFixture fx;
        auto form = AppFixture::NewForm();
        QStringList lines;
        // The filler digests use seeds 1 and 2 and the wanted one seed 6, so only the two lines
        // replaced below can match.
        for (int i = 0; i < 400; ++i)
            lines << QStringLiteral("MD5 (/d/f%1.bin) = %2").arg(i).arg(Hex(32, i % 7 == 3 ? 1 : 2).toUpper());
        lines[250] = QStringLiteral("MD5 (/d/wanted.bin) = ") + Hex(32, 6).toUpper();
        lines[330] = QStringLiteral("MD5 (/d/again.bin) = ") + Hex(32, 6).toUpper();
        form->Result->setPlainText(lines.join(u'\n'));
        form->show();
        // The window must be on screen first, so that the pane has its real size when the command
        // scrolls.
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->Result->moveCursor(QTextCursor::Start);
        QCOMPARE(form->Result->verticalScrollBar()->value(), 0);

        QApplication::clipboard()->setText(Hex(32, 6));
        form->CompareDialog.Answer = [](KnownDigestDialog &) { return true; };
        form->MCompareKnown->trigger();
        QCOMPARE(MatchMarked(*form), (QList<int>{250, 330}));
        const QRect line = form->Result->cursorRect(QTextCursor(form->Result->document()->findBlockByNumber(250)));
        QVERIFY(form->Result->viewport()->rect().contains(line));
    }
};

// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_MAIN(CompareTest)
#include "compare_test.moc"
