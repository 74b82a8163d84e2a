// The marks a verification puts on the result pane's lines: a background per
// verdict (match, differs, could not be digested), drawn as extra selections
// of the pane. They are presentation only: the pane's text, what is saved,
// copied or read back never holds them. Each mark keeps to its line while the
// user edits the pane, and goes when its line's text is removed or the pane is
// emptied.
//
// A verification may mark hundreds of thousands of lines. The pane lays out
// every line an extra selection names and walks all of them at each paint, so
// only the marks on and near the lines in view are handed to it, and the rest
// wait, each a text cursor and a verdict, until the view comes near them.
#pragma once

#include "CheckFile.h"

#include <QObject>
#include <QString>
#include <QTextCursor>
#include <QVector>

#include <optional>

class QPalette;
class QPlainTextEdit;

class VerdictMarks : public QObject {
    Q_OBJECT

public:
    explicit VerdictMarks(QPlainTextEdit *pane);

    // Marks `lines` pane lines from line `line` (0-based), lines not marked
    // yet: one result line, which a name holding a line break spreads over
    // several. recorded is the digest the check file gave, shown in a
    // mismatch's tooltip. The mark shows once Show() is called, so that a
    // long verification sets the pane's marks once; the lines are taken as
    // the pane has them then (or at the first question about a mark).
    void Mark(int line, Verdict verdict, const QString &recorded, int lines = 1);
    void Show();

    // The verdict marked on a line, if any.
    std::optional<Verdict> VerdictOn(int line) const;
    // What a marked line's tooltip says; empty for an unmarked line.
    QString ToolTipFor(int line) const;

    // The background of a line with this verdict on a pane of this palette: a
    // tint of the pane's base colour. Blue, orange and grey-violet stay apart
    // for red-green colour blindness, and the tints are light on a light pane
    // and dark on a dark one, so the text stays readable.
    static QColor Background(Verdict verdict, const QPalette &palette);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry {
        QTextCursor line; // selects the line's text; follows edits
        Verdict verdict;
        QString recorded; // only for a digest that differs: its tooltip names it
    };
    // A mark asked for and not yet placed.
    struct Pending {
        int line;
        int lines;
        Verdict verdict;
        QString recorded;
    };
    // Places the marks asked for since the last time.
    enum class Placing { AsAsked, InContentsChange };
    void Place(Placing placing = Placing::AsAsked) const;
    const Entry *EntryOn(int line) const;
    // The first entry whose text ends at or after the position; entries are
    // kept in the order of their lines.
    QVector<Entry>::const_iterator FirstEndingFrom(int position) const;
    void Prune();
    // Where the last marked line's text ends; -1 without marks.
    int MarkedEnd() const;
    // The pane lines that marks are drawn on: those in view and a margin
    // above and below them.
    std::pair<int, int> LinesNearView() const;
    // Draws the marks anew when the view has moved past the lines drawn on.
    void FollowView();

    QPlainTextEdit *pane;
    // Placed when first needed, which a question about a mark may be.
    mutable QVector<Entry> entries;
    mutable QVector<Pending> pending;
    int blockCount = 1; // the pane's line count at the last change
    int drawnFrom = 0;  // the pane lines the drawn marks were chosen for
    int drawnTo = -1;
};
