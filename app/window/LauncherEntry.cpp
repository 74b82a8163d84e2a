/*
 * Turns a run's byte counts into progress signals on the bus. Update filters the counts and Clear
 * ends the display, both through Send. A negative lastFraction means no progress is showing, which
 * lets the next Update through at once.
 */
#include "LauncherEntry.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QVariantMap>

const QString LauncherEntry::Interface = QStringLiteral("com.canonical.Unity.LauncherEntry");
const QString LauncherEntry::AppUri = QStringLiteral("application://sumcrow.desktop");

LauncherEntry::LauncherEntry(const QDBusConnection &bus)
    : bus(bus),
      path(QStringLiteral("/com/canonical/unity/launcherentry/sumcrow_%1").arg(QCoreApplication::applicationPid()))
{
}

LauncherEntry::~LauncherEntry()
{
    Clear();
}

void LauncherEntry::Update(qint64 nowMs, qint64 bytesDone, qint64 bytesTotal, bool totalKnown)
{
    if (!totalKnown || bytesTotal <= 0)
        return;
    // Clamped, so 300 bytes done of 200 gives 1.0.
    const double fraction = qBound(0.0, double(bytesDone) / double(bytesTotal), 1.0);
    const bool first = lastFraction < 0;
    // After a first 0.5, another 0.5 is dropped, and so is 0.6 only 100 ms later.
    if (!first && (fraction <= lastFraction || nowMs - lastSentMs < MinIntervalMs))
        return;
    lastFraction = fraction;
    lastSentMs = nowMs;
    Send(fraction, true);
}

void LauncherEntry::Clear()
{
    if (lastFraction < 0)
        return;
    // Reset before sending, so a second Clear, such as the destructor's, sends nothing.
    lastFraction = -1;
    Send(0, false);
}

void LauncherEntry::Send(double progress, bool visible)
{
    if (!bus.isConnected())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(path, Interface, QStringLiteral("Update"));
    const QVariantMap properties{{QStringLiteral("progress"), progress},
                                 {QStringLiteral("progress-visible"), visible}};
    signal << AppUri << properties;
    if (bus.send(signal))
        ++sent;
}
