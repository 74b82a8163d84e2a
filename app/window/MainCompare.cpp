// 比對已知值: comparing the pane's result lines with a digest a person has at
// hand, as a download page publishes it. The matching lines get the match
// mark, and a box names their files.
#include "Main.h"

#include "Elide.h"
#include "KnownDigest.h"
#include "MessageBoxes.h"
#include "VerdictMarks.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QToolTip>

#include <algorithm>

namespace {

const QString Caption = QStringLiteral("比對已知值");

// A box taller than the screen cannot be closed: at most this many names are
// listed, and how many there are in all.
constexpr qsizetype MaxNamesListed = 20;

// The tooltip of the lines this command marked. The marks' own tooltip for a
// match speaks of a check file; this filter, installed after the marks' own,
// answers first for the lines it knows and leaves every other line to them.
class ComparedLineTips : public QObject {
public:
    ComparedLineTips(QPlainTextEdit *pane, const VerdictMarks *marks)
        : QObject(pane->viewport()), pane(pane), marks(marks)
    {
        pane->viewport()->installEventFilter(this);
    }

    // Forgets the lines whose text is gone, as their marks are.
    void Prune()
    {
        compared.erase(std::remove_if(compared.begin(), compared.end(),
                                      [](const QTextCursor &c) { return !c.hasSelection(); }),
                       compared.end());
    }

    // The result line of `lines` pane lines from `line` was marked.
    void Add(int line, int lines)
    {
        QTextDocument *document = pane->document();
        const QTextBlock first = document->findBlockByNumber(line);
        QTextBlock last = document->findBlockByNumber(line + lines - 1);
        if (!first.isValid())
            return;
        if (!last.isValid())
            last = document->lastBlock();
        QTextCursor cursor(document);
        cursor.setPosition(first.position());
        cursor.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
        cursor.setKeepPositionOnInsert(true);
        compared.append(cursor);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ToolTip || watched != pane->viewport())
            return false;
        const auto *help = static_cast<QHelpEvent *>(event);
        const int line = pane->cursorForPosition(help->pos()).blockNumber();
        if (marks->VerdictOn(line) != Verdict::Match || !Covers(line))
            return false;
        QToolTip::showText(help->globalPos(), QStringLiteral("吻合：與比對的已知值相同"), pane->viewport());
        return true;
    }

private:
    bool Covers(int line) const
    {
        for (const QTextCursor &cursor : compared) {
            if (!cursor.hasSelection())
                continue;
            const QTextDocument *document = cursor.document();
            if (document->findBlock(cursor.selectionStart()).blockNumber() <= line
                && line <= document->findBlock(cursor.selectionEnd()).blockNumber())
                return true;
        }
        return false;
    }

    QPlainTextEdit *pane;
    const VerdictMarks *marks;
    QVector<QTextCursor> compared;
};

QStringList PaneBlockTexts(const QPlainTextEdit *pane)
{
    QStringList lines;
    const QTextDocument *document = pane->document();
    lines.reserve(document->blockCount());
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        lines << block.text();
    return lines;
}

QString MatchReport(const QVector<DigestLineMatch> &matches)
{
    if (matches.isEmpty())
        return QStringLiteral("沒有與此值吻合的結果");
    QStringList names;
    for (const DigestLineMatch &match : matches) {
        QString name = match.Name;
        name.replace(u'\n', QChar(0x21B5)); // a name's line break, shown
        names << ElideMiddle(name);
    }
    names.removeDuplicates();
    const qsizetype all = names.size();
    if (all > MaxNamesListed) {
        names.erase(names.begin() + MaxNamesListed, names.end());
        names << QStringLiteral("…（共 %1 個）").arg(all);
    }
    return QStringLiteral("吻合：\n") + names.join(u'\n');
}

} // namespace

void TForm1::MCompareKnownClick()
{
    GuardHandler([this] {
        if (Running())
            return;
        const std::optional<QString> held = ParseKnownDigest(QGuiApplication::clipboard()->text());
        CompareDialog.Text = held.value_or(QString());
        CompareDialog.Digest.clear();
        if (!CompareDialog.Execute(this))
            return;

        const QVector<DigestLineMatch> matches = FindDigestLines(PaneBlockTexts(Result), CompareDialog.Digest);
        if (!matches.isEmpty()) {
            auto *tips = Result->viewport()->findChild<ComparedLineTips *>(QString(), Qt::FindDirectChildrenOnly);
            if (!tips)
                tips = new ComparedLineTips(Result, ResultMarks);
            tips->Prune();
            // A line that holds a mark already (a verification's, or this
            // command's from before) keeps it. Asked before any new mark is
            // set, so that the new ones are not searched through.
            QVector<bool> marked(matches.size(), false);
            for (qsizetype i = 0; i < matches.size(); ++i) {
                const DigestLineMatch &match = matches.at(i);
                for (int line = match.Line; line < match.Line + match.Lines && !marked[i]; ++line)
                    marked[i] = ResultMarks->VerdictOn(line).has_value();
            }
            for (qsizetype i = 0; i < matches.size(); ++i) {
                if (marked.at(i))
                    continue;
                ResultMarks->Mark(matches.at(i).Line, Verdict::Match, CompareDialog.Digest, matches.at(i).Lines);
                tips->Add(matches.at(i).Line, matches.at(i).Lines);
            }
            ResultMarks->Show();
            Result->setTextCursor(QTextCursor(Result->document()->findBlockByNumber(matches.first().Line)));
            Result->ensureCursorVisible();
        }
        ShowMessageBox(Caption, MatchReport(matches), BoxIcon::Information);
    });
}
