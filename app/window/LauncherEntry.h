// The window's entry in the task manager shows how far the run has come:
// the `com.canonical.Unity.LauncherEntry` signal `Update` on the session bus,
// which KDE Plasma's task manager and the common docks read, for
// `application://sumcrow.desktop`.
//
// The entry is fed the run's numbers as they come. It tells the bus only
// once the run's total is known (so that the fraction never goes back),
// never a smaller fraction than before, and at most four times a second;
// Clear() takes the progress off the entry when the run ends. Without a
// session bus nothing is sent and nothing fails.
#pragma once

#include <QDBusConnection>
#include <QString>
#include <QtGlobal>

class LauncherEntry {
public:
    static const QString Interface; // com.canonical.Unity.LauncherEntry
    static const QString AppUri;    // application://sumcrow.desktop
    static constexpr qint64 MinIntervalMs = 250;

    // On the given bus, the user's session bus by default.
    explicit LauncherEntry(const QDBusConnection &bus = QDBusConnection::sessionBus());
    // An entry that still shows progress is cleared.
    ~LauncherEntry();
    LauncherEntry(const LauncherEntry &) = delete;
    LauncherEntry &operator=(const LauncherEntry &) = delete;

    // The run's bytes at nowMs (milliseconds on any steady clock). Sends the
    // fraction done when the total is known and above zero, at least
    // MinIntervalMs after the last send, and larger than the last fraction
    // sent (the first one may be zero).
    void Update(qint64 nowMs, qint64 bytesDone, qint64 bytesTotal, bool totalKnown);
    // The run ended: the entry shows no progress any more. The next Update
    // starts afresh.
    void Clear();

    // The object path the signals come from: one per process.
    const QString &ObjectPath() const { return path; }
    // The signals put on the bus so far.
    int SignalsSent() const { return sent; }

private:
    void Send(double progress, bool visible);

    QDBusConnection bus;
    QString path;
    double lastFraction = -1; // none sent since the last Clear
    qint64 lastSentMs = 0;
    int sent = 0;
};
