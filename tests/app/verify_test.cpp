// Verifying .sfv, .md5 and .sha256 check files: entry rules, relative paths,
// the summary box, mismatches, unreadable check files and a close mid-way.
#include "AppFixture.h"
#include "../core/GatedReader.h"
#include "Crc32.h"
#include "VerdictMarks.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

namespace {

QString Crc(const QByteArray &bytes)
{
    return QString::asprintf("%08X", Crc32Finish(Crc32FeedReference(Crc32Start(), bytes.constData(), bytes.size())));
}

// Big5 (code page 950) bytes of "資料" and "測試".
const QByteArray Big5Data("\xB8\xEA\xAE\xC6");
const QByteArray Big5Test("\xB4\xFA\xB8\xD5");

} // namespace

class VerifyTest : public QObject {
    Q_OBJECT

    const QString Match = QStringLiteral("完成檢查, 完全吻合");
    const QString NoEntries = QStringLiteral("檢查檔中沒有列出任何檔案");

private slots:
    void checkFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("box"); // the summary box's text; empty for none
        QTest::addColumn<int>("lines");

        const QByteArray a = "alpha", b = "bravo";
        const QByteArray crcA = Crc(a).toLower().toLatin1(), crcB = Crc(b).toLower().toLatin1();
        const QByteArray md5A = Md5Hex(a).toLower().toLatin1(), md5B = Md5Hex(b).toLatin1();

        QTest::newRow("sfv with comment and blank line, lower-case digits")
            << "list.sfv" << QByteArray("; made by hand\r\n\r\na.bin " + crcA + "\r\nsub/b.bin " + crcB + "\r\n")
            << Match << 2;
        QTest::newRow("sfv name with a backslash folder")
            << "list.SFV" << QByteArray("sub\\b.bin " + crcB + "\n") << Match << 1;
        QTest::newRow("sfv names with spaces, by the last space")
            << "list.sfv" << QByteArray("my file.bin " + crcA + "\r\nsub/my other file.bin " + crcB + "\r\n")
            << Match << 2;
        QTest::newRow("sfv name with spaces, missing file")
            << "list.sfv" << QByteArray("a b.bin " + crcA + "\n") << QString() << 1;
        QTest::newRow("sfv trailing space after the digest fails")
            << "list.sfv" << QByteArray("a.bin " + crcA + " \n") << QString() << 1;
        QTest::newRow("sfv wrong entry among several")
            << "list.sfv" << QByteArray("a.bin " + crcA + "\nsub/b.bin 00000000\na.bin " + crcA + "\n")
            << QString() << 3;
        QTest::newRow("sfv missing file")
            << "list.sfv" << QByteArray("a.bin " + crcA + "\nnothere.bin " + crcA + "\n") << QString() << 2;
        QTest::newRow("md5 in the job's own form, lower case")
            << "list.md5" << QByteArray("MD5 (a.bin) = " + md5A + "\r\n") << Match << 1;
        QTest::newRow("md5 lone CR line breaks")
            << "list.Md5" << QByteArray("MD5 (a.bin) = " + md5A + "\rMD5 (sub/b.bin) = " + md5B + "\r")
            << Match << 2;
        QTest::newRow("md5 in md5sum's form, text and binary mode, spaces and parentheses")
            << "list.md5" << QByteArray(md5A + "  a.bin\n" + Md5Hex("alpha").toLatin1() + " *my file (1).bin\n"
                                        + md5B + "  sub\\b.bin\n")
            << Match << 3;
        QTest::newRow("md5 escaped md5sum form")
            << "list.md5" << QByteArray("\\" + md5A + "  my file (1).bin\n") << Match << 1;
        QTest::newRow("md5 md5sum form, wrong digest")
            << "list.md5" << QByteArray(md5B + "  a.bin\n") << QString() << 1;
        QTest::newRow("md5 name with ')' fails")
            << "list.md5" << QByteArray("MD5 (a).bin) = " + md5A + "\n") << QString() << 1;
        // No entries is no pass: an empty or cut-off check file says so.
        QTest::newRow("only comments and blank lines")
            << "list.md5" << QByteArray(";nothing\n\n;here\n") << NoEntries << 0;
        QTest::newRow("empty check file") << "list.sfv" << QByteArray() << NoEntries << 0;
        QTest::newRow("Big5 names")
            << "list.sfv" << QByteArray(Big5Data + ".bin " + Crc("big5") .toLatin1() + "\r\n" + Big5Test
                                        + ".bin " + Crc("test").toLatin1() + "\r\n")
            << Match << 2;
        QTest::newRow("UTF-8 names with a byte-order mark")
            << "list.md5" << QByteArray("\xEF\xBB\xBFMD5 (" + QStringLiteral("資料.bin").toUtf8() + ") = "
                                        + Md5Hex("big5").toLatin1() + "\n")
            << Match << 1;
    }

    void checkFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, box);
        QFETCH(int, lines);
        AppFixture fx;
        fx.Write(QStringLiteral("a.bin"), "alpha");
        fx.Write(QStringLiteral("sub/b.bin"), "bravo");
        fx.Write(QStringLiteral("資料.bin"), "big5");
        fx.Write(QStringLiteral("測試.bin"), "test");
        fx.Write(QStringLiteral("my file.bin"), "alpha");
        fx.Write(QStringLiteral("my file (1).bin"), "alpha");
        fx.Write(QStringLiteral("sub/my other file.bin"), "bravo");
        const QString check = fx.Write(name, content);
        auto form = AppFixture::NewForm();
        form->Result->setPlainText(QStringLiteral("earlier line"));
        const bool sfv = name.endsWith(QStringLiteral("sfv"), Qt::CaseInsensitive);
        (sfv ? form->MMD5_Check : form->MSFV_Check)->trigger(); // the other mode first

        AppFixture::Drop(*form, {check});

        QCOMPARE(AppFixture::Lines(*form).size(), 1 + lines);
        QCOMPARE(AppFixture::Lines(*form).first(), QStringLiteral("earlier line"));
        QCOMPARE(fx.boxes.size(), box.isEmpty() ? 0 : 1);
        if (!box.isEmpty()) {
            QCOMPARE(fx.boxes.first().caption, QStringLiteral("檢查結果報告"));
            QCOMPARE(fx.boxes.first().text, box);
            QCOMPARE(fx.boxes.first().icon, BoxIcon::Information);
        }
        QCOMPARE(form->MSFV_Check->isChecked(), sfv);
        QCOMPARE(form->MMD5_Check->isChecked(), !sfv);
        QVERIFY(!form->Running());
    }

    // .sha256 files in both forms; the mode is SHA256檢查 after the run, and
    // a plain run then digests in that mode.
    void sha256CheckFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("matched");
        QTest::addColumn<QString>("verdicts"); // per line: Match, Differs, Unreadable

        const QByteArray shaA = Sha256Hex("alpha").toLower().toLatin1();
        const QByteArray shaB = Sha256Hex("bravo").toLatin1();
        const QByteArray shaS = Sha256Hex("spaced").toLatin1();

        QTest::newRow("tag form, comment and blank line, lower-case digits")
            << "list.sha256" << QByteArray("; made by hand\r\n\r\nSHA256 (a.bin) = " + shaA
                                           + "\r\nSHA256 (sub/b.bin) = " + shaB + "\r\n")
            << true << u"MM"_qs;
        QTest::newRow("sha256sum form, text and binary mode, a name with spaces and parentheses")
            << "LIST.SHA256" << QByteArray(shaA + "  a.bin\n" + shaS + " *my file (1).bin\n" + shaB
                                           + "  sub\\b.bin\n")
            << true << u"MMM"_qs;
        QTest::newRow("both forms in one file")
            << "list.Sha256" << QByteArray(shaA + "  a.bin\nSHA256 (my file (1).bin) = " + shaS + "\n")
            << true << u"MM"_qs;
        QTest::newRow("tag form, wrong digest among several")
            << "list.sha256" << QByteArray("SHA256 (a.bin) = " + shaB + "\nSHA256 (sub/b.bin) = " + shaB
                                           + "\n")
            << false << u"DM"_qs;
        QTest::newRow("sha256sum form, wrong digest")
            << "list.sha256" << QByteArray(shaB + " *my file (1).bin\n") << false << u"D"_qs;
        QTest::newRow("tag form, missing file")
            << "list.sha256" << QByteArray("SHA256 (a.bin) = " + shaA + "\nSHA256 (gone.bin) = " + shaA + "\n")
            << false << u"MU"_qs;
        QTest::newRow("sha256sum form, missing file with spaces")
            << "list.sha256" << QByteArray(shaA + "  a.bin\n" + shaS + "  my file (2).bin\n") << false << u"MU"_qs;
        QTest::newRow("an MD5 line is no entry of a .sha256 file")
            << "list.sha256" << QByteArray("MD5 (a.bin) = " + Md5Hex("alpha").toLatin1() + "\n") << false << u"U"_qs;
    }

    void sha256CheckFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, matched);
        QFETCH(QString, verdicts);
        AppFixture fx;
        const QString a = fx.Write(QStringLiteral("a.bin"), "alpha");
        fx.Write(QStringLiteral("sub/b.bin"), "bravo");
        fx.Write(QStringLiteral("my file (1).bin"), "spaced");
        const QString check = fx.Write(name, content);
        auto form = AppFixture::NewForm();
        form->MSFV_Check->trigger(); // another mode first

        AppFixture::Drop(*form, {check});

        const QStringList pane = AppFixture::Lines(*form);
        QCOMPARE(pane.size(), verdicts.size());
        for (int i = 0; i < pane.size(); ++i) {
            const QString &line = pane.at(i);
            QVERIFY2(line.startsWith(QStringLiteral("SHA256 (")) || line.startsWith(QStringLiteral("檔案("))
                         || line.startsWith(QStringLiteral("第 ")),
                     qPrintable(line));
            const Verdict verdict = verdicts.at(i) == u'M'   ? Verdict::Match
                                    : verdicts.at(i) == u'D' ? Verdict::Differs
                                                             : Verdict::Unreadable;
            QVERIFY2(form->ResultMarks->VerdictOn(i) == verdict, qPrintable(line));
        }
        QCOMPARE(fx.boxes.size(), matched ? 1 : 0);
        if (matched)
            QCOMPARE(fx.boxes.first().text, Match);
        QVERIFY(form->MSHA256_Check->isChecked());
        QVERIFY(!form->MSFV_Check->isChecked() && !form->MMD5_Check->isChecked());

        // The mode stays: a plain run afterwards digests with SHA-256.
        AppFixture::Drop(*form, {a});
        QCOMPARE(AppFixture::Lines(*form).last(), QStringLiteral("SHA256 (%1) = %2").arg(a, Sha256Hex("alpha")));
    }

    // A saved SHA-256 run with bare names verifies as a .sha256 file, names
    // with spaces and ')' included.
    void savedSha256ResultsVerify()
    {
        AppFixture fx;
        const QString a = fx.Write(QStringLiteral("x (1)/a.bin"), "alpha");
        const QString c = fx.Write(QStringLiteral("x (1)/c (2).bin"), "charlie");
        auto form = AppFixture::NewForm();
        form->MSHA256_Check->trigger();
        form->MShowPath->trigger(); // bare names
        AppFixture::Drop(*form, {a, c});
        const QString saved = fx.dir.filePath(QStringLiteral("x (1)/results.sha256"));
        form->SaveDialog1.Answer = [&](TSaveDialog &d) { d.FileName = saved; return true; };
        form->MSaveAs->trigger();
        form->MMD5_Check->trigger();
        AppFixture::Drop(*form, {saved});
        QCOMPARE(fx.boxes.size(), 1);
        QCOMPARE(fx.boxes.first().text, Match);
    }

    void savedResultsVerifyWhenNamesAreBare()
    {
        AppFixture fx;
        fx.Write(QStringLiteral("a.bin"), "alpha");
        fx.Write(QStringLiteral("c.bin"), "charlie");
        auto form = AppFixture::NewForm();
        form->MShowPath->trigger();
        AppFixture::Drop(*form, {fx.dir.filePath(QStringLiteral("a.bin")), fx.dir.filePath(QStringLiteral("c.bin"))});
        const QString saved = fx.dir.filePath(QStringLiteral("results.md5"));
        form->SaveDialog1.Answer = [&](TSaveDialog &d) { d.FileName = saved; return true; };
        form->MSaveAs->trigger();
        AppFixture::Drop(*form, {saved});
        QCOMPARE(fx.boxes.size(), 1);
        QCOMPARE(fx.boxes.first().text, Match);
    }

    void checkFileThatCannotBeReadShowsTheErrorAndEndsTheRun()
    {
        AppFixture fx;
        const QString folder = fx.dir.filePath(QStringLiteral("folder.md5"));
        QDir().mkpath(folder);
        auto form = AppFixture::NewForm();
        form->MSFV_Check->trigger();
        AppFixture::Drop(*form, {folder});
        QCOMPARE(fx.boxes.size(), 1);
        QCOMPARE(fx.boxes.first().caption, QStringLiteral("Sumcrow"));
        QVERIFY(fx.boxes.first().text.contains(folder));
        QVERIFY(AppFixture::Lines(*form).isEmpty());
        QVERIFY(form->Nothing->menuAction()->isEnabled());
        QVERIFY(!form->MStop->isVisible());
        QVERIFY(form->FileDrop1 != nullptr);
        QVERIFY(form->MMD5_Check->isChecked()); // the mode was switched first
    }

    // X ends the connection on a request longer than its limit; a caption
    // holding a whole long name would take the program down with it.
    void aVeryLongNameGivesAShortCaption()
    {
        AppFixture fx;
        const QByteArray name(1 << 20, 'n');
        const QString check = fx.Write(QStringLiteral("list.sfv"), name + " 00000000\n");
        auto form = AppFixture::NewForm();
        AppFixture::Drop(*form, {check});
        QVERIFY(form->windowTitle().startsWith(QStringLiteral("Sumcrow - nnnn")));
        QVERIFY(form->windowTitle().size() <= 300);
        QCOMPARE(AppFixture::Lines(*form).size(), 1);
        // The line, too, holds the name cut to 4,096 characters.
        const QString line = AppFixture::Lines(*form).first();
        QVERIFY(line.contains(QStringLiteral("nnnn") + QChar(0x2026) + QStringLiteral("nnnn")));
        QVERIFY(line.size() < 4096 + 100);
    }

    void closingDuringAVerificationStopsAfterTheCurrentEntry()
    {
        AppFixture fx;
        fx.Write(QStringLiteral("a.bin"), QByteArray(4096, 'a'));
        fx.Write(QStringLiteral("b.bin"), QByteArray(4096, 'b'));
        const QString check = fx.Write(
            QStringLiteral("list.md5"),
            "MD5 (a.bin) = " + Md5Hex(QByteArray(4096, 'a')).toLatin1() + "\nMD5 (b.bin) = "
                + Md5Hex(QByteArray(4096, 'b')).toLatin1() + "\n");
        // The close comes while a.bin is being read.
        auto gate = std::make_shared<ReadGate>();
        RunHooks hooks;
        hooks.ReadFile = [gate](const QString &path) -> std::unique_ptr<ChunkReader> {
            if (path.endsWith(QStringLiteral("a.bin")))
                return std::make_unique<GatedReader>(gate, QByteArray(4096, 'a'));
            return OpenDiskFile(path);
        };
        auto form = AppFixture::NewForm(hooks);
        form->show();
        QTimer::singleShot(0, form.get(), [&] {
            QVERIFY(gate->WaitFor(&ReadGate::reading));
            form->close();
            gate->Open();
        });
        AppFixture::Drop(*form, {check});
        QCOMPARE(AppFixture::Lines(*form).size(), 1);
        QVERIFY(AppFixture::Lines(*form).first().endsWith(QStringLiteral("==> 計算中斷 ")));
        QVERIFY(fx.boxes.isEmpty());
        QVERIFY(!form->isVisible());
    }
};

QTEST_MAIN(VerifyTest)
#include "verify_test.moc"
