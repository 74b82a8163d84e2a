// The fourth status panel's text: each state of a run, the units and the
// forms that fit a narrow panel.
#include "RunProgressText.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Units are powers of 1024, although the texts label them KB, MB, GB and TB.
constexpr qint64 KiB = 1024, MiB = KiB * 1024, GiB = MiB * 1024, TiB = GiB * 1024;

// 3.21 and 10.50 GiB, in bytes.
constexpr qint64 Done = qint64(3.21 * GiB);
// 10.5 is exact in binary, so this is 11274289152 bytes without rounding.
constexpr qint64 Total = qint64(10.5 * GiB);

// Ten pixels a character: the narrow rows read as character counts.
int TenPerChar(const QString &text)
{
    // Counts UTF-16 units, so a Chinese character is as wide as a digit and no real font affects
    // the results.
    return int(text.size()) * 10;
}

// The last two arguments, time left and time elapsed, have the same type and are easily swapped.
// The rows pass -1 for a speed or time left that is not known.
RunProgressNumbers Numbers(RunProgressState state, qint64 done, qint64 total, bool floor, double speed,
                           qint64 left, qint64 elapsed)
{
    RunProgressNumbers n;
    n.state = state;
    n.bytesDone = done;
    n.bytesTotal = total;
    n.totalIsFloor = floor;
    n.bytesPerSecond = speed;
    n.msLeft = left;
    n.elapsedMs = elapsed;
    return n;
}

} // namespace

// The macro specialises a Qt template, so it stands outside the unnamed namespace; it lets the
// struct serve as a column type.
Q_DECLARE_METATYPE(RunProgressNumbers)

class RunProgressTextTest : public QObject {
    Q_OBJECT

private slots:
    void panelText_data()
    {
        QTest::addColumn<RunProgressNumbers>("run");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("text");
        using S = RunProgressState;
        const double speed = 412.0 * MiB;
        const int wide = 1000;

        // The time left is shown as given, not worked out again: 7.29 GB at 412 MB/s would be
        // about 18 seconds, yet the text says 0:17.
        QTest::newRow("running") << Numbers(S::Running, Done, Total, false, speed, 17'000, 5'000) << wide
                                 << u"共 3.21 / 10.50 GB，412 MB/s，剩餘 0:17"_s;
        // A time left is passed in but dropped, because a total that may still grow cannot support
        // one.
        QTest::newRow("running with a floor: no time left")
            << Numbers(S::Running, Done, 8 * GiB, true, speed, 17'000, 5'000) << wide
            << u"共 3.21 / ≥ 8.00 GB，412 MB/s"_s;
        QTest::newRow("running, no speed or time left yet")
            << Numbers(S::Running, 0, Total, false, -1, -1, 0) << wide << u"共 0.00 / 10.50 GB"_s;
        QTest::newRow("paused") << Numbers(S::Paused, Done, Total, false, speed, 17'000, 5'000) << wide
                                << u"已暫停"_s;
        // The text needs 30 pixels and gets 10; having no shorter form, it is returned whole.
        QTest::newRow("paused, narrow") << Numbers(S::Paused, Done, Total, false, speed, 17'000, 5'000) << 10
                                        << u"已暫停"_s;
        // The time comes from the elapsed field here, and the total is shown once instead of as a
        // pair.
        QTest::newRow("done") << Numbers(S::Done, Total, Total, false, 620.0 * MiB, -1, 17'000) << wide
                              << u"共 10.50 GB，用時 0:17，620 MB/s"_s;
        QTest::newRow("aborted") << Numbers(S::Aborted, Done, Total, false, speed, 17'000, 5'000) << wide
                                 << u"已中止：3.21 / 10.50 GB"_s;
        QTest::newRow("aborted during the walk")
            << Numbers(S::Aborted, Done, 8 * GiB, true, speed, -1, 5'000) << wide << u"已中止：3.21 / ≥ 8.00 GB"_s;

        // Narrow: the speed goes first, then the total.
        const QString full = u"共 3.21 / 10.50 GB，412 MB/s，剩餘 0:17"_s;
        const QString noSpeed = u"共 3.21 / 10.50 GB，剩餘 0:17"_s;
        const RunProgressNumbers running = Numbers(S::Running, Done, Total, false, speed, 17'000, 5'000);
        // The full text has 34 characters, so 340 pixels just hold it and 339 do not. Without the
        // speed it has 25 characters, and at 249 pixels the total goes too.
        QTest::newRow("running, just wide enough") << running << int(full.size()) * 10 << full;
        QTest::newRow("running, a pixel short: no speed") << running << int(full.size()) * 10 - 1 << noSpeed;
        QTest::newRow("running, narrower: no total")
            << running << int(noSpeed.size()) * 10 - 1 << u"3.21 GB，剩餘 0:17"_s;
        QTest::newRow("running, too narrow for anything: the shortest")
            << running << 20 << u"3.21 GB，剩餘 0:17"_s;
        // With the speed the text would need 270 pixels; without it 180, which fits in 200. At 100
        // pixels only the 70 of the bare amount fit.
        QTest::newRow("floor, narrow") << Numbers(S::Running, Done, 8 * GiB, true, speed, -1, 5'000) << 200
                                       << u"共 3.21 / ≥ 8.00 GB"_s;
        QTest::newRow("floor, narrower") << Numbers(S::Running, Done, 8 * GiB, true, speed, -1, 5'000) << 100
                                         << u"3.21 GB"_s;
        // The text is exactly 180 pixels wide, so a width equal to the panel's still fits.
        QTest::newRow("done, narrow")
            << Numbers(S::Done, Total, Total, false, 620.0 * MiB, -1, 17'000) << 180 << u"共 10.50 GB，用時 0:17"_s;
        // A finished run gives up its total before its time.
        QTest::newRow("done, narrower")
            << Numbers(S::Done, Total, Total, false, 620.0 * MiB, -1, 17'000) << 100 << u"用時 0:17"_s;
        QTest::newRow("aborted, narrow")
            << Numbers(S::Aborted, Done, Total, false, speed, -1, 5'000) << 150 << u"已中止：3.21 GB"_s;
    }

    void panelText()
    {
        QFETCH(RunProgressNumbers, run);
        QFETCH(int, width);
        QFETCH(QString, text);
        QCOMPARE(RunProgressText(run, width, TenPerChar), text);
    }

    void sizes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << qint64(0) << u"0.00 KB"_s;
        QTest::newRow("under a KB is shown in KB") << qint64(512) << u"0.50 KB"_s;
        QTest::newRow("one byte") << qint64(1) << u"0.00 KB"_s;
        QTest::newRow("a KB") << KiB << u"1.00 KB"_s;
        // 1048570 / 1024 is 1023.994, which two decimals show as 1023.99.
        QTest::newRow("just under a MB stays KB") << MiB - 6 << u"1023.99 KB"_s;
        // 1048575 / 1024 is 1023.999 and would print as 1024.00 KB, so the unit is chosen after
        // rounding.
        QTest::newRow("rounds to 1024 KB: MB") << MiB - 1 << u"1.00 MB"_s;
        QTest::newRow("MB") << qint64(412.5 * MiB) << u"412.50 MB"_s;
        QTest::newRow("GB") << Total << u"10.50 GB"_s;
        QTest::newRow("TB") << 3 * TiB + TiB / 4 << u"3.25 TB"_s;
        // TB is the largest unit, so the number grows past 1024 instead.
        QTest::newRow("TB past 1024") << 2048 * TiB << u"2048.00 TB"_s;
    }

    void sizes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(RunSizeText(bytes), text);
    }

    void pairsTakeTheUnitOfTheTotal()
    {
        // The smaller amount gives up its own unit: 500 / 1024 is 0.488, shown as 0.49 GB.
        QCOMPARE(RunSizePairText(500 * MiB, Total, false), u"0.49 / 10.50 GB"_s);
        QCOMPARE(RunSizePairText(0, 0, true), u"0.00 / ≥ 0.00 KB"_s);
    }

    void speeds_data()
    {
        QTest::addColumn<double>("speed");
        QTest::addColumn<QString>("text");
        QTest::newRow("MB/s") << 412.4 * MiB << u"412 MB/s"_s;
        QTest::newRow("rounds to 1024 MB/s: GB/s") << 1023.6 * MiB << u"1 GB/s"_s;
        QTest::newRow("GB/s") << 1.6 * GiB << u"2 GB/s"_s;
        QTest::newRow("stalled") << 0.0 << u"0 KB/s"_s;
        // 100 bytes a second would round to 0 KB/s, the text of a stalled run, so a slow but
        // moving run gets its own text.
        QTest::newRow("a trickle") << 100.0 << u"< 1 KB/s"_s;
    }

    void speeds()
    {
        QFETCH(double, speed);
        QFETCH(QString, text);
        QCOMPARE(RunSpeedText(speed), text);
    }

    void durations_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << u"0:00"_s;
        // A half second rounds up: 16.5 becomes 17.
        QTest::newRow("to the nearest second") << qint64(16'500) << u"0:17"_s;
        QTest::newRow("minutes") << qint64(754'000) << u"12:34"_s;
        QTest::newRow("just under an hour") << qint64(3'599'000) << u"59:59"_s;
        QTest::newRow("an hour") << qint64(3'600'000) << u"1:00:00"_s;
        // Hours run on past 24 without turning into days, and minutes and seconds are padded to
        // two digits after them.
        QTest::newRow("hours") << qint64(((25 * 60 + 3) * 60 + 9) * 1000LL) << u"25:03:09"_s;
    }

    void durations()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(RunDurationText(ms), text);
    }
};

QTEST_APPLESS_MAIN(RunProgressTextTest)
#include "run_progress_text_test.moc"
