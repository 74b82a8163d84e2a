// A window that does nothing: the digest job measured without any interface.
#pragma once

#include "DigestHost.h"

// Drops whatever a digest job reports except the latest result line, the progress position and the
// start time, which are stored so that their getters return what was last set.
class NullHost final : public DigestHost {
public:
    void ProcessMessages() override {}
    // Constantly false, so this host never asks for a measured job to be cut short.
    bool AbortRequested() const override { return false; }
    bool ResultShowPath() const override { return false; }
    // Each line overwrites the one before; LastLine is empty until the first arrives.
    void AppendResult(const QString &line) override { lastLine = line; }
    void SetProgressPosition(int position) override { progress = position; }
    int ProgressPosition() const override { return progress; }
    void SetPercentCaption(const QString &) override {}
    void SetPercentColor(PercentColor) override {}
    void SetElapsedText(const QString &) override {}
    void SetByteCounts(qint64, qint64) override {}
    void ClearByteCounts() override {}
    void SetJobStartTime(qint64 seconds) override { startTime = seconds; }
    qint64 JobStartTime() const override { return startTime; }

    const QString &LastLine() const { return lastLine; }

private:
    QString lastLine;
    int progress = 0;
    qint64 startTime = 0;
};
