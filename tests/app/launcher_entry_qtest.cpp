// The task manager's entry on a private session bus: a second connection
// listens to the signals the entry sends and checks each one. Without a
// session bus, nothing is sent and nothing fails.
#include "LauncherEntry.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QTest>

namespace {

struct Seen {
    QString path;
    QString uri;
    double progress = -1;
    bool visible = false;
    QStringList keys;
};

} // namespace

class LauncherEntryTest : public QObject {
    Q_OBJECT

public slots:
    void onUpdate(const QDBusMessage &message)
    {
        Seen seen;
        seen.path = message.path();
        const QList<QVariant> args = message.arguments();
        if (args.size() == 2) {
            seen.uri = args.at(0).toString();
            QVariantMap properties;
            args.at(1).value<QDBusArgument>() >> properties;
            seen.keys = properties.keys();
            seen.progress = properties.value(QStringLiteral("progress")).toDouble();
            seen.visible = properties.value(QStringLiteral("progress-visible")).toBool();
        }
        received.append(seen);
    }

private:
    QList<Seen> received;

    // A connection of its own that hears every Update of the interface.
    QDBusConnection Listen(const QString &name)
    {
        QDBusConnection listener = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
        if (!listener.isConnected())
            return listener;
        listener.connect(QString(), QString(), LauncherEntry::Interface, QStringLiteral("Update"), this,
                         SLOT(onUpdate(QDBusMessage)));
        // A call that the bus answers after the match above is in place.
        listener.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
        return listener;
    }

private slots:
    void init() { received.clear(); }

    void aRunIsShownOnceItsTotalIsKnownAndNeverGoesBack()
    {
        QDBusConnection listener = Listen(QStringLiteral("listener-run"));
        QVERIFY2(listener.isConnected(), "no session bus: run under dbus-run-session");
        {
            LauncherEntry entry;
            entry.Update(0, 0, 0, false);              // nothing known yet
            entry.Update(100, 10, 1000, false);        // a floor
            entry.Update(200, 100, 1000, true);        // 0.1: the first
            entry.Update(300, 200, 1000, true);        // too soon after it
            entry.Update(449, 290, 1000, true);        // still too soon
            entry.Update(450, 300, 1000, true);        // 0.3
            entry.Update(800, 250, 2000, true);        // 0.125: would go back
            entry.Update(1100, 300, 1000, true);       // the same: not again
            entry.Update(1200, 1800, 2000, true);      // 0.9
            entry.Clear();                             // the run ended
            entry.Clear();                             // once is enough
            QCOMPARE(entry.SignalsSent(), 4);
            QVERIFY(entry.ObjectPath().startsWith(QStringLiteral("/com/canonical/unity/launcherentry/")));

            QTRY_COMPARE_WITH_TIMEOUT(received.size(), 4, 60'000);
            const double progress[] = {0.1, 0.3, 0.9, 0};
            const bool visible[] = {true, true, true, false};
            for (int i = 0; i < 4; ++i) {
                const Seen &seen = received.at(i);
                QCOMPARE(seen.path, entry.ObjectPath());
                QCOMPARE(seen.uri, QStringLiteral("application://sumcrow.desktop"));
                QCOMPARE(seen.progress, progress[i]);
                QCOMPARE(seen.visible, visible[i]);
                QCOMPARE(seen.keys, QStringList({QStringLiteral("progress"), QStringLiteral("progress-visible")}));
            }

            // The next run starts afresh, from zero.
            received.clear();
            entry.Update(5000, 0, 500, true);
            QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 60'000);
            QCOMPARE(received.at(0).progress, 0.0);
            QVERIFY(received.at(0).visible);
        }
        // An entry that goes away during a run clears itself.
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 2, 60'000);
        QVERIFY(!received.at(1).visible);
        QDBusConnection::disconnectFromBus(listener.name());
    }

    // Updates every 10 ms over three seconds of a steady run: at most four
    // a second reach the bus, each one further on.
    void atMostFourASecond()
    {
        QDBusConnection listener = Listen(QStringLiteral("listener-rate"));
        QVERIFY(listener.isConnected());
        LauncherEntry entry;
        for (qint64 ms = 0; ms <= 3000; ms += 10)
            entry.Update(ms, ms, 3000, true);
        entry.Clear();
        QCOMPARE(entry.SignalsSent(), 3 * 4 + 1 + 1); // at 0, 250, ..., 3000, and the clear
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), entry.SignalsSent(), 60'000);
        for (int i = 1; i + 1 < received.size(); ++i)
            QCOMPARE(received.at(i).progress, received.at(i - 1).progress + 0.25 / 3);
        QDBusConnection::disconnectFromBus(listener.name());
    }

    void withoutABusNothingIsSentAndNothingFails()
    {
        const QDBusConnection none = QDBusConnection::connectToBus(
            QStringLiteral("unix:path=/nonexistent/sumcrow-test-bus"), QStringLiteral("none"));
        QVERIFY(!none.isConnected());
        LauncherEntry entry(none);
        entry.Update(0, 1, 2, true);
        entry.Update(1000, 2, 2, true);
        entry.Clear();
        QCOMPARE(entry.SignalsSent(), 0);
    }

    // Run with the session bus's address pointing nowhere: the entry on the
    // default bus sends nothing and fails nothing.
    void noSessionBus()
    {
        if (qEnvironmentVariable("SUMCROW_TEST_NO_SESSION_BUS") != QStringLiteral("1"))
            QSKIP("run by app.launcher_entry_no_bus");
        QVERIFY(!QDBusConnection::sessionBus().isConnected());
        LauncherEntry entry;
        entry.Update(0, 1, 2, true);
        entry.Clear();
        QCOMPARE(entry.SignalsSent(), 0);
    }
};

QTEST_GUILESS_MAIN(LauncherEntryTest)
#include "launcher_entry_qtest.moc"
