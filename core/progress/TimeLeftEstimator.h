// The speed of a run and the time it has left, from samples of the bytes and
// files it has done, on a clock in milliseconds that the caller gives (so a
// test can give a clock of its own).
//
// Only running time counts: from Pause to Resume the clock stands still, so
// a pause lowers neither the speed nor the estimate.
//
// The time left does not come from the speed alone. A run of uneven files
// spends time per file as well as per byte (opening, a seek, a line of
// results), so a tree of many small files runs far below the rate of one
// large file. The estimator fits
//
//     time = perByte * bytes + perFile * files
//
// by least squares over the intervals between samples, recent intervals
// weighing more (half the weight after a minute of running), and gives
//
//     left = perByte * bytesLeft + perFile * filesLeft.
//
// Neither cost can be negative. Where the intervals cannot tell the two apart
// (all of them inside one large file, or files of one size) the whole time
// is put on the bytes, which predicts the same as long as the mix stays. A
// run whose first part has large files only and whose rest has small ones
// cannot be foreseen: the per-file cost is learnt once small files come.
#pragma once

#include <QtGlobal>

#include <deque>

class TimeLeftEstimator {
public:
    static constexpr qint64 SpeedWindowMs = 5000;
    // Samples closer together than this in running time are folded into the
    // next interval: very short intervals only add rounding noise.
    static constexpr qint64 MinIntervalMs = 200;
    static constexpr double HalfLifeSeconds = 60;

    // A new run, starting at nowMs with nothing done.
    void Start(qint64 nowMs);
    void Pause(qint64 nowMs);
    void Resume(qint64 nowMs);
    bool Paused() const { return pausedAt >= 0; }

    // The bytes and files the run has done by nowMs, counted from its start.
    // Samples taken while paused are ignored; the bytes that came in during
    // the pause count in the first interval after it.
    void Sample(qint64 nowMs, qint64 bytesDone, qint64 filesDone);

    // The time the run has been running by nowMs, pauses left out.
    qint64 RunningMs(qint64 nowMs) const;

    // Bytes per second over the last five seconds of running time; negative
    // before two samples.
    double BytesPerSecond() const;
    // The bytes per second over all the running time so far, as a run shows
    // once it is done; negative before any running time.
    double AverageBytesPerSecond(qint64 nowMs) const;

    // The running time left, in milliseconds, for a run of the given totals
    // (known totals: not a floor), from the last sample; negative while too
    // little has run to say (under a second, or no interval yet).
    qint64 MsLeft(qint64 bytesTotal, qint64 filesTotal) const;

private:
    struct Point {
        qint64 runningMs;
        qint64 bytes;
        qint64 files;
    };
    void AddInterval(const Point &from, const Point &to);

    qint64 startMs = 0;
    qint64 pausedTotalMs = 0;
    qint64 pausedAt = -1;
    Point last{0, 0, 0};     // the last sample
    Point accepted{0, 0, 0}; // the end of the last interval taken
    std::deque<Point> window; // the points of the last SpeedWindowMs and one before
    bool anyInterval = false;
    // Weighted sums of the intervals: b = MiB, f = files, t = seconds.
    double sbb = 0, sbf = 0, sff = 0, sbt = 0, sft = 0;
};
