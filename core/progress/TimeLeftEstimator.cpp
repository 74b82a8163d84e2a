#include "TimeLeftEstimator.h"

#include "Check.h"

#include <cmath>

namespace {

constexpr double MiB = 1024.0 * 1024.0;

} // namespace

void TimeLeftEstimator::Start(qint64 nowMs)
{
    *this = TimeLeftEstimator();
    startMs = nowMs;
    window.push_back(last);
}

void TimeLeftEstimator::Pause(qint64 nowMs)
{
    if (pausedAt < 0)
        pausedAt = nowMs;
}

void TimeLeftEstimator::Resume(qint64 nowMs)
{
    if (pausedAt < 0)
        return;
    pausedTotalMs += qMax<qint64>(0, nowMs - pausedAt);
    pausedAt = -1;
}

qint64 TimeLeftEstimator::RunningMs(qint64 nowMs) const
{
    const qint64 until = pausedAt >= 0 ? pausedAt : nowMs;
    return qMax<qint64>(0, until - startMs - pausedTotalMs);
}

void TimeLeftEstimator::Sample(qint64 nowMs, qint64 bytesDone, qint64 filesDone)
{
    if (Paused())
        return;
    const Point now{RunningMs(nowMs), bytesDone, filesDone};
    SUMCROW_CHECK(now.runningMs >= last.runningMs);
    last = now;
    if (now.runningMs - accepted.runningMs < MinIntervalMs)
        return;
    AddInterval(accepted, now);
    accepted = now;

    window.push_back(now);
    // Keep one point at or before the window's start, so that the speed
    // covers the whole window.
    while (window.size() > 2 && window[1].runningMs <= now.runningMs - SpeedWindowMs)
        window.pop_front();
}

void TimeLeftEstimator::AddInterval(const Point &from, const Point &to)
{
    const double t = double(to.runningMs - from.runningMs) / 1000.0;
    const double b = double(to.bytes - from.bytes) / MiB;
    const double f = double(to.files - from.files);
    const double keep = std::exp2(-t / HalfLifeSeconds);
    sbb = sbb * keep + b * b;
    sbf = sbf * keep + b * f;
    sff = sff * keep + f * f;
    sbt = sbt * keep + b * t;
    sft = sft * keep + f * t;
    anyInterval = true;
}

double TimeLeftEstimator::BytesPerSecond() const
{
    if (window.size() < 2)
        return -1;
    const Point &from = window.front();
    const Point &to = window.back();
    const qint64 ms = to.runningMs - from.runningMs;
    return ms > 0 ? double(to.bytes - from.bytes) * 1000.0 / double(ms) : -1;
}

double TimeLeftEstimator::AverageBytesPerSecond(qint64 nowMs) const
{
    const qint64 ms = RunningMs(nowMs);
    return ms > 0 ? double(last.bytes) * 1000.0 / double(ms) : -1;
}

qint64 TimeLeftEstimator::MsLeft(qint64 bytesTotal, qint64 filesTotal) const
{
    if (!anyInterval || last.runningMs < 1000)
        return -1;
    // Solve [sbb sbf; sbf sff] [perByte; perFile] = [sbt; sft]. A slight
    // ridge on the diagonal keeps the system solvable when one column is
    // empty; then, and whenever the two columns move together, the time goes
    // on the bytes alone (or on the files, when no bytes moved).
    const double a = sbb * (1 + 1e-9), d = sff * (1 + 1e-9);
    double perByte = 0, perFile = 0;
    const double det = a * d - sbf * sbf;
    bool solved = false;
    if (a > 0 && d > 0 && det > 1e-6 * a * d) {
        perByte = (sbt * d - sbf * sft) / det;
        perFile = (a * sft - sbf * sbt) / det;
        solved = perByte >= 0 && perFile >= 0;
    }
    if (!solved) {
        // One cost alone: whichever of the two fits, bytes first.
        perByte = a > 0 ? sbt / a : 0;
        perFile = a > 0 ? 0 : (d > 0 ? sft / d : 0);
        if (a > 0 && d > 0 && perByte <= 0) {
            perByte = 0;
            perFile = sft / d;
        }
    }
    if (perByte <= 0 && perFile <= 0)
        return -1;
    const double bytesLeft = double(qMax<qint64>(0, bytesTotal - last.bytes)) / MiB;
    const double filesLeft = double(qMax<qint64>(0, filesTotal - last.files));
    return qint64(std::llround((perByte * bytesLeft + perFile * filesLeft) * 1000.0));
}
