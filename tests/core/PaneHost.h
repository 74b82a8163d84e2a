// A run host for tests that keeps what a window would show of a run: the
// pane's lines, the verdict marks, the closing box, the mode, and the run
// frame's starts and ends.
#pragma once

#include "DigestKind.h"
#include "RunHost.h"

#include <QStringList>
#include <functional>

class PaneHost : public RunHost {
public:
    QStringList lines;
    QStringList marks;  // "line+lines:verdict"
    QStringList boxes;  // "info|warning|error: caption: text"
    QStringList frames; // "start", "end"
    QStringList modes;
    int passes = 0; // since the first file's job started
    int position = 0;
    // Runs inside each event pass once the first job has started (a pass
    // while the source is awaited comes before).
    std::function<void(int pass)> onPass;

    void ProcessMessages() override
    {
        if (jobs == 0)
            return;
        ++passes;
        if (onPass)
            onPass(passes);
    }
    bool ResultShowPath() const override { return false; }
    void AppendResult(const QString &line) override { lines << line; }
    void SetProgressPosition(int p) override { position = qBound(0, p, 100); }
    int ProgressPosition() const override { return position; }
    void SetPercentCaption(const QString &) override {}
    void SetPercentColor(PercentColor) override {}
    void SetElapsedText(const QString &) override {}
    void SetByteCounts(qint64, qint64) override {}
    void ClearByteCounts() override {}

    void SetRunFrame(bool running) override { frames << (running ? QStringLiteral("start") : QStringLiteral("end")); }
    void SetCaptionFor(const QString &) override { ++jobs; }
    int NextResultLine() const override { return int(lines.size()); }
    void SetModeByKind(DigestKind kind) override { modes << DigestTag(kind); }
    void ShowVerdicts(const QVector<JudgedEntry> &entries) override
    {
        static const char *const names[] = {"match", "differs", "unreadable"};
        for (const JudgedEntry &entry : entries)
            marks << QStringLiteral("%1+%2:%3").arg(entry.line).arg(entry.lines).arg(QLatin1String(names[int(entry.verdict)]));
    }
    void ShowSummary(const RunSummary &summary) override
    {
        static const char *const names[] = {"none", "info", "warning", "error"};
        boxes << QStringLiteral("%1: %2: %3").arg(QLatin1String(names[int(summary.box)]), summary.caption, summary.text);
    }

private:
    int jobs = 0;
};
