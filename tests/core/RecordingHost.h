// A digest host that records every refresh a job makes, for tests.
#pragma once

#include "DigestHost.h"

#include <QStringList>
#include <functional>

// Setters called by a job keep the latest value in a public field and, through note, append a
// tagged string to refreshes, so a test can check both the final state and the order of updates.
// In the other direction, abort, showPath and now are set by the test and read back through the
// const getters.
class RecordingHost : public DigestHost {
public:
    bool abort = false;
    bool showPath = true;
    qint64 now = 1000;     // the clock, in seconds
    qint64 start = -1;     // JobStartTime
    int position = 0;
    QString caption;
    PercentColor color = PercentColor::Red;
    QString elapsed;
    QString counts;        // panel 2 as shown
    QStringList lines;     // the result pane
    QStringList refreshes; // "bar=33", "caption=33%", "color=red", ...
    int passes = 0;
    // When false, refreshes stops growing, but the latest values are still stored.
    bool keepRefreshes = true;
    std::function<void()> onPass; // runs inside each event pass

    void ProcessMessages() override
    {
        // Counted before the hook runs, so onPass sees 1 on the first pass.
        ++passes;
        if (onPass)
            onPass();
    }
    bool AbortRequested() const override { return abort; }
    bool ResultShowPath() const override { return showPath; }
    // Result lines bypass note, so their order relative to refreshes is not recorded.
    void AppendResult(const QString &line) override { lines << line; }
    void SetProgressPosition(int p) override
    {
        // Clamped before it is noted: 120 is stored as 100 and recorded as "bar=100".
        position = qBound(0, p, 100);
        note(QStringLiteral("bar=%1").arg(position));
    }
    int ProgressPosition() const override { return position; }
    void SetPercentCaption(const QString &c) override
    {
        caption = c;
        note(QStringLiteral("caption=") + c);
    }
    void SetPercentColor(PercentColor c) override
    {
        color = c;
        note(c == PercentColor::Red ? QStringLiteral("color=red") : QStringLiteral("color=yellow"));
    }
    void SetElapsedText(const QString &t) override
    {
        elapsed = t;
        note(QStringLiteral("panel0=") + t);
    }
    void SetByteCounts(qint64 p, qint64 s) override
    {
        counts = ByteCountsText(p, s);
        note(QStringLiteral("panel2=") + counts);
    }
    void ClearByteCounts() override
    {
        counts.clear();
        note(QStringLiteral("panel2="));
    }
    void SetJobStartTime(qint64 s) override { start = s; }
    qint64 JobStartTime() const override { return start; }
    // Nothing here advances now, so time stands still until the test changes it, for example from
    // onPass.
    qint64 Clock() const override { return now; }

private:
    void note(const QString &what)
    {
        if (keepRefreshes)
            refreshes << what;
    }
};
