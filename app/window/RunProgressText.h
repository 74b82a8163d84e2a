// The text of the status bar's fourth panel: how far the whole run has come.
// One pure function of the run's numbers, so that every state and width is
// testable without a window.
#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

class QFontMetrics;

enum class RunProgressState { Running, Paused, Done, Aborted };

struct RunProgressNumbers {
    RunProgressState state = RunProgressState::Running;
    qint64 bytesDone = 0;
    // The bytes of the whole run. While the folder walk or the list is still
    // being read it is a floor: the run holds at least this much.
    qint64 bytesTotal = 0;
    bool totalIsFloor = false;
    // Bytes per second: while running, over the last seconds of running
    // time; once done, over the whole run. Negative when not known yet; the
    // speed is then left out.
    double bytesPerSecond = -1;
    // The running time left in milliseconds; negative when not known yet.
    // Never shown while the total is a floor.
    qint64 msLeft = -1;
    // The run's time so far (once done: the time it took), in milliseconds.
    qint64 elapsedMs = 0;
};

// The width in pixels a text takes on screen.
using TextWidthFn = std::function<int(const QString &)>;

// The panel's text, in the longest form that fits in availableWidth pixels:
//   running   "共 3.21 / 10.50 GB，412 MB/s，剩餘 0:17"
//   floor     "共 3.21 / ≥ 8.00 GB，412 MB/s"
//   paused    "已暫停"
//   done      "共 10.50 GB，用時 0:17，620 MB/s"
//   aborted   "已中止：3.21 / 10.50 GB"
// Where the full text does not fit, the speed goes first ("共 3.21 / 10.50
// GB，剩餘 0:17"), then the total ("3.21 GB，剩餘 0:17"; once done "用時
// 0:17"; aborted "已中止：3.21 GB"). When even that does not fit it is
// returned as it is, for the label to cut.
QString RunProgressText(const RunProgressNumbers &run, int availableWidth, const TextWidthFn &width);
QString RunProgressText(const RunProgressNumbers &run, int availableWidth, const QFontMetrics &metrics);

// A size in units of 1,024 with two decimals, in the largest of KB, MB, GB
// and TB that keeps the number under 1,024 ("3.21 GB"). Sizes under 1 KB
// are shown in KB too ("0.50 KB", "0.00 KB"): the panel speaks of large
// runs, and one unit fewer keeps its columns steady.
QString RunSizeText(qint64 bytes);
// Two sizes in the unit of the second: "3.21 / 10.50 GB", or with the floor
// mark "3.21 / ≥ 8.00 GB".
QString RunSizePairText(qint64 done, qint64 total, bool floor);
// A speed in the same units, per second, without decimals ("412 MB/s"). A
// speed above zero that would show as 0 KB/s is "< 1 KB/s".
QString RunSpeedText(double bytesPerSecond);
// A duration as m:ss, or h:mm:ss from an hour on, to the nearest second.
QString RunDurationText(qint64 ms);
