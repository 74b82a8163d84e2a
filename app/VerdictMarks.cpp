#include "VerdictMarks.h"

#include "Elide.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QToolTip>

namespace {

QColor Mix(const QColor &base, const QColor &hue, double weight)
{
    auto channel = [weight](int a, int b) { return int(a + (b - a) * weight + 0.5); };
    return QColor(channel(base.red(), hue.red()), channel(base.green(), hue.green()),
                  channel(base.blue(), hue.blue()));
}

} // namespace

VerdictMarks::VerdictMarks(QPlainTextEdit *pane)
    : QObject(pane), pane(pane)
{
    // Characters typed within lines leave every mark on its line, and are
    // the common edit: the marks are redrawn only when text is removed (a
    // line may have gone) or lines are added above the last mark (a line may
    // have moved down). The lines a later run appends below them move none.
    connect(pane->document(), &QTextDocument::contentsChange, this, [this](int position, int removed, int) {
        const int blocks = this->pane->document()->blockCount();
        if (removed > 0 || (blocks != blockCount && position < MarkedEnd()))
            Prune();
        blockCount = blocks;
    });
    pane->installEventFilter(this);
    pane->viewport()->installEventFilter(this);
}

QColor VerdictMarks::Background(Verdict verdict, const QPalette &palette)
{
    // On a dark pane orange darkens to brown quickly and grey meets blue, so
    // the weights differ: the text keeps a contrast of at least 4.5 to 1.
    const QColor base = palette.color(QPalette::Base);
    const bool dark = base.lightnessF() < 0.5;
    switch (verdict) {
    case Verdict::Match: return Mix(base, QColor(0x56, 0xB4, 0xE9), dark ? 0.45 : 0.40);      // sky blue
    case Verdict::Differs: return Mix(base, QColor(0xE6, 0x9F, 0x00), dark ? 0.36 : 0.60);    // orange
    case Verdict::Unreadable: return Mix(base, QColor(0x80, 0x80, 0x80), dark ? 0.30 : 0.45); // grey
    }
    return base;
}

void VerdictMarks::Mark(int line, Verdict verdict, const QString &recorded, int lines)
{
    const QTextBlock block = pane->document()->findBlockByNumber(line);
    QTextBlock last = pane->document()->findBlockByNumber(line + qMax(lines, 1) - 1);
    if (!block.isValid())
        return;
    if (!last.isValid())
        last = pane->document()->lastBlock();
    QTextCursor cursor(pane->document());
    cursor.setPosition(block.position());
    cursor.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
    // Text added right after the line (the next result line) stays outside.
    cursor.setKeepPositionOnInsert(true);
    entries.append({cursor, verdict, recorded});
}

void VerdictMarks::Show()
{
    QList<QTextEdit::ExtraSelection> selections;
    selections.reserve(entries.size());
    const QPalette palette = pane->palette();
    for (const Entry &entry : entries) {
        QTextEdit::ExtraSelection selection;
        selection.cursor = entry.line;
        selection.format.setBackground(Background(entry.verdict, palette));
        selection.format.setProperty(QTextFormat::FullWidthSelection, true);
        // A second cue besides the colour: a wavy line under a digest that
        // differs, a dotted one under an entry that gave no digest.
        if (entry.verdict == Verdict::Differs)
            selection.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        else if (entry.verdict == Verdict::Unreadable)
            selection.format.setUnderlineStyle(QTextCharFormat::DotLine);
        // An empty cursor on each line of the entry: the pane then paints the
        // line's whole width, past the end of its text.
        const QTextDocument *document = entry.line.document();
        const QTextBlock last = document->findBlock(entry.line.selectionEnd());
        for (QTextBlock block = document->findBlock(entry.line.selectionStart()); block.isValid();
             block = block.next()) {
            selection.cursor.setPosition(block.position());
            selections.append(selection);
            if (block == last)
                break;
        }
    }
    pane->setExtraSelections(selections);
}

// After every change of the pane's text: a mark whose line has lost all its
// text (the line was deleted, or the pane emptied or refilled) goes, and the
// others are drawn where their lines now are.
void VerdictMarks::Prune()
{
    if (entries.isEmpty())
        return;
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const Entry &entry) { return !entry.line.hasSelection(); }),
                  entries.end());
    Show();
}

int VerdictMarks::MarkedEnd() const
{
    int end = -1;
    for (const Entry &entry : entries)
        end = qMax(end, entry.line.selectionEnd());
    return end;
}

const VerdictMarks::Entry *VerdictMarks::EntryOn(int line) const
{
    for (const Entry &entry : entries) {
        if (!entry.line.hasSelection())
            continue;
        const QTextDocument *document = entry.line.document();
        if (document->findBlock(entry.line.selectionStart()).blockNumber() <= line
            && line <= document->findBlock(entry.line.selectionEnd()).blockNumber())
            return &entry;
    }
    return nullptr;
}

std::optional<Verdict> VerdictMarks::VerdictOn(int line) const
{
    if (const Entry *entry = EntryOn(line))
        return entry->verdict;
    return std::nullopt;
}

QString VerdictMarks::ToolTipFor(int line) const
{
    const Entry *entry = EntryOn(line);
    if (!entry)
        return QString();
    switch (entry->verdict) {
    case Verdict::Match: return QStringLiteral("吻合：與檢查檔記錄的檢查碼相同");
    case Verdict::Differs:
        return ElideMiddle(QStringLiteral("不吻合：檢查檔記錄的檢查碼為 %1").arg(entry->recorded));
    case Verdict::Unreadable: return QStringLiteral("無法計算：檔案無法開啟或讀取，或計算已中斷");
    }
    return QString();
}

bool VerdictMarks::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == pane && event->type() == QEvent::PaletteChange && !entries.isEmpty())
        Show();
    if (watched == pane->viewport() && event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QString tip = ToolTipFor(pane->cursorForPosition(help->pos()).blockNumber());
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, pane->viewport());
        return true;
    }
    return QObject::eventFilter(watched, event);
}
