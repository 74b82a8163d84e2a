// Names in a check file that can name no file: one holding a NUL (which would
// end the name early where the system reads it), one longer than the longest
// path the system opens. Each gets its failure line at once, without an open,
// with the name in that line cut to at most 4,096 characters, "…" in the
// middle; the entries after it are verified as usual.
#include "AppFixture.h"
#include "ChunkReader.h"

#include <mutex>
#include "VerdictMarks.h"

#include <QAction>

class NamesTest : public QObject {
    Q_OBJECT

private slots:
    void namesThatCanNameNoFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("showPath");
        QTest::addColumn<bool>("refused");
        const QString withNul = QStringLiteral("a.txt") + QChar(0) + QStringLiteral(".evil.iso");
        QTest::newRow("NUL after the name of a file that exists") << withNul << true << true;
        QTest::newRow("NUL, bare names") << withNul << false << true;
        QTest::newRow("a megabyte name") << QString(1 << 20, u'n') << true << true;
        QTest::newRow("a megabyte name, bare names") << QString(1 << 20, u'n') << false << true;
        // Fewer characters than the limit, more bytes: 3 bytes each in UTF-8.
        QTest::newRow("1,400 characters of 4,200 bytes") << QString(1400, QChar(0x5B57)) << true << true;
        // Up to the limit the system answers itself (here: the name is too
        // long for one folder entry), so it is asked.
        QTest::newRow("a path of 4,095 bytes is opened") << QString() << true << false;
    }

    void namesThatCanNameNoFile()
    {
        QFETCH(QString, name);
        QFETCH(bool, showPath);
        QFETCH(bool, refused);
        AppFixture fx;
        fx.Write(QStringLiteral("a.txt"), "alpha");
        fx.Write(QStringLiteral("b.bin"), "bravo");
        if (name.isEmpty())
            name = QString(4095 - QFile::encodeName(fx.dir.path() + u'/').size(), u'n');
        const QString check = fx.Write(QStringLiteral("list.md5"),
                                       "MD5 (" + name.toUtf8() + ") = " + Md5Hex("alpha").toLatin1()
                                           + "\nMD5 (b.bin) = " + Md5Hex("bravo").toLatin1() + "\n");
        QStringList opened; // by the workers, in any order
        std::mutex openedMutex;
        RunHooks hooks;
        hooks.ReadFile = [&](const QString &path) {
            std::lock_guard<std::mutex> lock(openedMutex);
            opened << path;
            return OpenDiskFile(path);
        };
        auto form = AppFixture::NewForm(hooks);
        if (!showPath)
            form->MShowPath->trigger();
        AppFixture::Drop(*form, {check});

        const QString path = fx.dir.filePath(name);
        const QString b = fx.dir.filePath(QStringLiteral("b.bin"));
        const QStringList expectedOpens = refused ? QStringList{b} : QStringList{path, b};
        opened.sort();
        QStringList expected = expectedOpens;
        expected.sort();
        QCOMPARE(opened, expected);
        QVERIFY(fx.boxes.isEmpty());
        const QStringList lines = AppFixture::Lines(*form);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(1), QStringLiteral("MD5 (%1) = %2").arg(showPath ? b : QStringLiteral("b.bin"), Md5Hex("bravo")));
        QCOMPARE(form->ResultMarks->VerdictOn(0), std::optional<Verdict>(Verdict::Unreadable));
        QCOMPARE(form->ResultMarks->VerdictOn(1), std::optional<Verdict>(Verdict::Match));

        const QString shown = showPath ? path : name;
        const QString prefix = QStringLiteral("檔案("), suffix = QStringLiteral(")無法開啟，可能不存在或為目錄");
        QVERIFY(lines.at(0).startsWith(prefix) && lines.at(0).endsWith(suffix));
        const QString inLine = lines.at(0).mid(prefix.size(), lines.at(0).size() - prefix.size() - suffix.size());
        if (shown.size() <= 4096) {
            QCOMPARE(inLine, shown);
        } else {
            QCOMPARE(inLine.size(), 4096);
            QCOMPARE(inLine.at(2048), QChar(0x2026));
            QCOMPARE(inLine.left(2048), shown.left(2048));
            QCOMPARE(inLine.mid(2049), shown.right(2047));
        }
    }
};

QTEST_MAIN(NamesTest)
#include "names_test.moc"
