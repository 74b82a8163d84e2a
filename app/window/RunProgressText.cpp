/*
 * Builds the panel text in two layers. The small functions turn bytes, speeds and milliseconds
 * into text, with UnitFor choosing the unit and InUnit scaling to it. RunProgressText then
 * assembles candidate texts for the run's state, fullest first, and returns the first whose
 * measured width fits. Measuring goes through a function argument, and the overload for
 * QFontMetrics only supplies that function.
 */
#include "RunProgressText.h"

#include <QFontMetrics>
#include <QStringList>

#include <cmath>

namespace {

// Smallest first, since UnitFor counts upwards through them; UnitCount must match the number of
// entries.
const char *const Units[] = {"KB", "MB", "GB", "TB"};
constexpr int UnitCount = 4;

// The unit in which value (in bytes), rounded to `decimals` places, stays
// under 1,024; TB for anything larger.
int UnitFor(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    int unit = 0;
    double inUnit = value / 1024.0;
    // The rounded number is tested, not the exact one: 1,048,575 bytes is 1023.999 KB, which would
    // print as 1024.00 KB, so it moves on to 1.00 MB.
    while (unit + 1 < UnitCount && std::round(inUnit * scale) / scale >= 1024.0) {
        inUnit /= 1024.0;
        ++unit;
    }
    return unit;
}

double InUnit(double value, int unit)
{
    // Unit 0 is KB, already one division by 1,024, hence the added one.
    return value / std::pow(1024.0, unit + 1);
}

QString Number(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

QString UnitName(int unit)
{
    return QString::fromLatin1(Units[unit]);
}

const QString Comma = QStringLiteral("，");

} // namespace

QString RunSizeText(qint64 bytes)
{
    const double value = double(qMax<qint64>(bytes, 0));
    const int unit = UnitFor(value, 2);
    return Number(InUnit(value, unit), 2) + u' ' + UnitName(unit);
}

QString RunSizePairText(qint64 done, qint64 total, bool floor)
{
    const double t = double(qMax<qint64>(total, 0));
    // The total alone picks the unit, so a small start can read 0.00: 1 MB of 2 GB gives "0.00 /
    // 2.00 GB".
    const int unit = UnitFor(t, 2);
    return Number(InUnit(double(qMax<qint64>(done, 0)), unit), 2) + QStringLiteral(" / ")
        + (floor ? QStringLiteral("≥ ") : QString()) + Number(InUnit(t, unit), 2) + u' ' + UnitName(unit);
}

QString RunSpeedText(double bytesPerSecond)
{
    const double value = qMax(bytesPerSecond, 0.0);
    const int unit = UnitFor(value, 0);
    const double shown = std::round(InUnit(value, unit));
    // 400 bytes per second is 0.39 KB and rounds to 0, though data is moving.
    if (shown == 0 && value > 0)
        return QStringLiteral("< 1 KB/s");
    return Number(shown, 0) + u' ' + UnitName(unit) + QStringLiteral("/s");
}

QString RunDurationText(qint64 ms)
{
    // Rounding comes before the split so that it carries: 3,599,500 ms becomes 3,600 seconds and
    // shows as 1:00:00, not as 59 minutes and 60 seconds.
    const qint64 seconds = (qMax<qint64>(ms, 0) + 500) / 1000;
    const qint64 h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    const QString ss = QStringLiteral("%1").arg(s, 2, 10, QLatin1Char('0'));
    if (h == 0)
        return QStringLiteral("%1:%2").arg(m).arg(ss);
    return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(ss);
}

QString RunProgressText(const RunProgressNumbers &run, int availableWidth, const TextWidthFn &width)
{
    // The paused text is returned whatever the width, so the Paused case in the switch below is
    // there only to name every state.
    if (run.state == RunProgressState::Paused)
        return QStringLiteral("已暫停");

    const bool hasSpeed = run.bytesPerSecond >= 0;
    const QString speed = hasSpeed ? RunSpeedText(run.bytesPerSecond) : QString();
    // Each form from the fullest to the shortest, as parts joined by commas.
    QList<QStringList> forms;
    switch (run.state) {
    case RunProgressState::Running: {
        const QString pair = QStringLiteral("共 ") + RunSizePairText(run.bytesDone, run.bytesTotal, run.totalIsFloor);
        const QString done = RunSizeText(run.bytesDone);
        const bool hasLeft = !run.totalIsFloor && run.msLeft >= 0;
        const QString left = hasLeft ? QStringLiteral("剩餘 ") + RunDurationText(run.msLeft) : QString();
        auto form = [&](const QString &size, bool withSpeed) {
            QStringList parts{size};
            if (withSpeed && hasSpeed)
                parts << speed;
            if (hasLeft)
                parts << left;
            return parts;
        };
        // The order is the order of preference. Without a known speed the first two forms are
        // equal, which costs one more measurement and changes nothing.
        forms << form(pair, true) << form(pair, false) << form(done, false);
        break;
    }
    case RunProgressState::Done: {
        const QString took = QStringLiteral("用時 ") + RunDurationText(run.elapsedMs);
        const QString total = QStringLiteral("共 ") + RunSizeText(run.bytesDone);
        QStringList full{total, took};
        if (hasSpeed)
            full << speed;
        forms << full << QStringList{total, took} << QStringList{took};
        break;
    }
    case RunProgressState::Aborted:
        forms << QStringList{QStringLiteral("已中止：") + RunSizePairText(run.bytesDone, run.bytesTotal, run.totalIsFloor)}
              << QStringList{QStringLiteral("已中止：") + RunSizeText(run.bytesDone)};
        break;
    case RunProgressState::Paused:
        break;
    }

    // If no form fits, the loop runs out and text still holds the last, shortest one.
    QString text;
    for (const QStringList &form : forms) {
        text = form.join(Comma);
        if (width(text) <= availableWidth)
            break;
    }
    return text;
}

QString RunProgressText(const RunProgressNumbers &run, int availableWidth, const QFontMetrics &metrics)
{
    return RunProgressText(run, availableWidth,
                           [&metrics](const QString &text) { return metrics.horizontalAdvance(text); });
}
