#include "VerdictMarks.h"

#include "Elide.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QToolTip>

#include <algorithm>

namespace {

// Lines above and below the view whose marks are drawn too, so that a scroll
// of a page or a few hundred lines finds them drawn already.
constexpr int MarginLines = 256;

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
        Place(Placing::InContentsChange);
        const int blocks = this->pane->document()->blockCount();
        if (removed > 0 || (blocks != blockCount && position < MarkedEnd()))
            Prune();
        blockCount = blocks;
    });
    pane->installEventFilter(this);
    pane->viewport()->installEventFilter(this);
    connect(pane->verticalScrollBar(), &QScrollBar::valueChanged, this, &VerdictMarks::FollowView);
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
    pending.append({line, qMax(lines, 1), verdict, verdict == Verdict::Differs ? recorded : QString()});
}

// A text cursor measures where it stands on screen each time it is moved,
// and to do so lays its line out (some kilobytes a line, kept with the line),
// unless the document is inside an edit block or reporting a change: the
// marks are placed inside an edit block, which changes nothing, so that
// marking lines lays none of them out.
void VerdictMarks::Place(Placing placing) const
{
    if (pending.isEmpty())
        return;
    QTextDocument *document = pane->document();
    QTextCursor batch(document);
    const bool editBlock = placing == Placing::AsAsked;
    if (editBlock)
        batch.beginEditBlock();
    entries.reserve(entries.size() + pending.size());
    for (Pending &mark : pending) {
        const QTextBlock block = document->findBlockByNumber(mark.line);
        if (!block.isValid())
            continue;
        QTextBlock last = document->findBlockByNumber(mark.line + mark.lines - 1);
        if (!last.isValid())
            last = document->lastBlock();
        QTextCursor cursor(block);
        cursor.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
        // Text added right after the line (the next result line) stays outside.
        cursor.setKeepPositionOnInsert(true);
        Entry entry{cursor, mark.verdict, std::move(mark.recorded)};
        // Kept in the order of their lines: a verification marks its lines
        // from the first, below those marked before.
        const int start = cursor.selectionStart();
        if (entries.isEmpty() || entries.last().line.selectionStart() <= start)
            entries.append(std::move(entry));
        else
            entries.insert(std::partition_point(entries.begin(), entries.end(),
                                                [start](const Entry &e) { return e.line.selectionStart() < start; }),
                           std::move(entry));
    }
    pending.clear();
    pending.squeeze();
    if (editBlock)
        batch.endEditBlock();
}

std::pair<int, int> VerdictMarks::LinesNearView() const
{
    const int top = pane->cursorForPosition(QPoint(0, 0)).blockNumber();
    const int bottom = pane->cursorForPosition(QPoint(0, pane->viewport()->height())).blockNumber();
    return {qMax(0, top - MarginLines), bottom + MarginLines};
}

void VerdictMarks::FollowView()
{
    if (entries.isEmpty() && drawnTo < drawnFrom)
        return;
    const int top = pane->cursorForPosition(QPoint(0, 0)).blockNumber();
    const int bottom = pane->cursorForPosition(QPoint(0, pane->viewport()->height())).blockNumber();
    if (top < drawnFrom || bottom > drawnTo)
        Show();
}

void VerdictMarks::Show()
{
    Place();
    QList<QTextEdit::ExtraSelection> selections;
    const QTextDocument *document = pane->document();
    const auto [from, to] = LinesNearView();
    const QTextBlock first = document->findBlockByNumber(from);
    QTextBlock last = document->findBlockByNumber(to);
    if (!last.isValid())
        last = document->lastBlock();
    drawnFrom = from;
    drawnTo = entries.isEmpty() ? -1 : to;

    const QPalette palette = pane->palette();
    QTextCharFormat formats[3];
    for (Verdict verdict : {Verdict::Match, Verdict::Differs, Verdict::Unreadable}) {
        QTextCharFormat &format = formats[int(verdict)];
        format.setBackground(Background(verdict, palette));
        format.setProperty(QTextFormat::FullWidthSelection, true);
        // A second cue besides the colour: a wavy line under a digest that
        // differs, a dotted one under an entry that gave no digest.
        if (verdict == Verdict::Differs)
            format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        else if (verdict == Verdict::Unreadable)
            format.setUnderlineStyle(QTextCharFormat::DotLine);
    }

    const int end = last.position() + last.length();
    for (auto entry = FirstEndingFrom(first.position()); entry != entries.cend(); ++entry) {
        if (entry->line.selectionStart() >= end)
            break;
        if (!entry->line.hasSelection())
            continue;
        QTextEdit::ExtraSelection selection;
        selection.cursor = entry->line;
        selection.format = formats[int(entry->verdict)];
        // An empty cursor on each line of the entry: the pane then paints the
        // line's whole width, past the end of its text.
        const QTextBlock lastOfEntry = document->findBlock(entry->line.selectionEnd());
        for (QTextBlock block = document->findBlock(qMax(entry->line.selectionStart(), first.position()));
             block.isValid() && block.position() < end; block = block.next()) {
            selection.cursor.setPosition(block.position());
            selections.append(selection);
            if (block == lastOfEntry)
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
    return entries.isEmpty() ? -1 : entries.last().line.selectionEnd();
}

QVector<VerdictMarks::Entry>::const_iterator VerdictMarks::FirstEndingFrom(int position) const
{
    return std::partition_point(entries.cbegin(), entries.cend(),
                                [position](const Entry &entry) { return entry.line.selectionEnd() < position; });
}

const VerdictMarks::Entry *VerdictMarks::EntryOn(int line) const
{
    Place();
    const QTextBlock block = pane->document()->findBlockByNumber(line);
    if (!block.isValid())
        return nullptr;
    const int end = block.position() + block.length();
    for (auto entry = FirstEndingFrom(block.position()); entry != entries.cend(); ++entry) {
        if (entry->line.selectionStart() >= end)
            break;
        if (entry->line.hasSelection())
            return &*entry;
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
    if (watched == pane->viewport() && event->type() == QEvent::Resize)
        FollowView();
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
