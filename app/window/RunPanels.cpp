/*
 * Turns a file's read position and size into a percentage, a colour choice and texts for display.
 */
#include "RunPanels.h"

int ProgressPercentOf(qint64 position, qint64 size)
{
    if (size <= 0)
        return 100;
    const double percent = static_cast<double>(position) / static_cast<double>(size) * 100.0;
    if (!(percent < 100.0))
        return 100;
    return percent <= 0.0 ? 0 : static_cast<int>(percent);
}

bool PercentIsYellow(qint64 position, qint64 size)
{
    // The truncated percentage decides: 101 of 200 bytes gives 50 and stays red, 103 gives 51.
    return position > 0 && ProgressPercentOf(position, size) > 50;
}

QString ElapsedText(qint64 seconds)
{
    return QStringLiteral("歷時：%1秒").arg(seconds);
}

QString ByteCountsText(qint64 position, qint64 size)
{
    return QString::number(position) + QStringLiteral(" / ") + QString::number(size);
}
