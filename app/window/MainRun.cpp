// What the window shows of a run: the snapshot the run's controller gives,
// taken every 25 ms while the run lasts, and turned into the pane's lines,
// the caption, the progress bar with its percentage and colour, and the
// elapsed time and byte counts of the status bar.
#include "Main.h"

#include "RunPanels.h"

#include <QEventLoop>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTextDocument>

// How many pane lines a text takes once appended: the pane starts a new line
// at every '\n', '\r' (a CR LF pair once) and U+2029, and at the two frame
// marks its document reserves.
static int PaneLineCount(const QString &text)
{
    int lines = 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            continue;
        if (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == 0xFDD0 || c == 0xFDD1)
            ++lines;
    }
    return lines;
}

int TForm1::NextResultLine() const
{
    const QTextDocument *pane = Result->document();
    return pane->isEmpty() ? 0 : pane->blockCount();
}

void TForm1::ApplyRun()
{
    if (!run.Running())
        return;
    const RunSnapshot snapshot = run.Take();
    if (!snapshot.lines.isEmpty()) {
        // Added together: adding a line at a time costs a layout of the pane
        // for each.
        int line = NextResultLine();
        for (const QString &text : snapshot.lines) {
            const int lines = PaneLineCount(text);
            runLines.append({line, lines});
            line += lines;
        }
        Result->appendPlainText(snapshot.lines.join(u'\n'));
    }
    if (snapshot.caption)
        SetCaptionFor(*snapshot.caption);
    if (snapshot.mode)
        SetMode(ModeAction(*snapshot.mode));
    if (snapshot.lastEnded)
        ShowFileEnded(*snapshot.lastEnded);
    if (snapshot.clearProgress)
        ClearFileProgress();
    if (snapshot.shown)
        ShowFileProgress(*snapshot.shown);
    ShowRunTotals(snapshot.totals, snapshot.ended);
    if (!snapshot.ended)
        return;
    verdicts = snapshot.verdicts;
    summary = snapshot.summary;
    if (runWait)
        runWait->quit();
}

// The fourth panel and the task manager's entry, from the run's numbers at
// each tick. The pace is sampled here, on the window's steady clock: the
// pause dialog stops that clock for as long as it is open.
void TForm1::ShowRunTotals(const RunTotals &totals, bool ended)
{
    const qint64 now = runClock.elapsed();
    runPace.Sample(now, totals.bytesDone, totals.filesDone);
    RunProgressNumbers &n = runNumbers;
    n.bytesDone = totals.bytesDone;
    n.bytesTotal = totals.bytesTotal;
    n.totalIsFloor = totals.totalIsFloor && !ended;
    n.elapsedMs = runPace.RunningMs(now);
    if (ended) {
        n.state = run.AbortRequested() ? RunProgressState::Aborted : RunProgressState::Done;
        n.bytesPerSecond = runPace.AverageBytesPerSecond(now);
        n.msLeft = -1;
        launcher->Clear();
    } else {
        if (n.state != RunProgressState::Paused)
            n.state = RunProgressState::Running;
        n.bytesPerSecond = runPace.BytesPerSecond();
        n.msLeft = n.totalIsFloor ? -1 : runPace.MsLeft(totals.bytesTotal, totals.filesTotal);
        launcher->Update(now, totals.bytesDone, totals.bytesTotal, !totals.totalIsFloor);
    }
    if (totals.filesTotal > 1)
        Panel3->show();
    ShowRunText();
}

void TForm1::ShowRunText()
{
    if (Panel3->isHidden())
        return;
    const int width = Panel3->contentsRect().width();
    Panel3->setText(RunProgressText(runNumbers, width > 0 ? width : 250, Panel3->fontMetrics()));
}

void TForm1::SetPercentColour(bool yellow)
{
    const QColor color = yellow ? Qt::yellow : Qt::red;
    if (ProgressPercent->palette().color(QPalette::WindowText) == color)
        return;
    QPalette palette = ProgressPercent->palette();
    palette.setColor(QPalette::WindowText, color);
    ProgressPercent->setPalette(palette);
}

void TForm1::ShowFileProgress(const FileProgress &file)
{
    const int percent = ProgressPercentOf(file.position, file.size);
    ProgressBar1->setValue(percent);
    ProgressPercent->setText(QString::number(percent) + u'%');
    SetPercentColour(PercentIsYellow(file.position, file.size));
    Panel0->setText(ElapsedText(file.seconds));
    Panel2->setText(ByteCountsText(file.position, file.size));
}

// A file given its line leaves its elapsed time and the colour it reached;
// the bar, its percentage and the byte counts are cleared.
void TForm1::ShowFileEnded(const FileProgress &file)
{
    Panel0->setText(ElapsedText(file.seconds));
    SetPercentColour(PercentIsYellow(file.position, file.size));
    ClearFileProgress();
}

void TForm1::ClearFileProgress()
{
    ProgressBar1->setValue(0);
    ProgressPercent->clear();
    Panel2->clear();
}
