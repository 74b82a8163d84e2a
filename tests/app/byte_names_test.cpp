// Files whose names are not UTF-8 (Big5 bytes from an old disc, stray bytes):
// digested by their real bytes, shown in a readable form, saved without loss,
// and found from a Big5 check file by the name's bytes as they stand there.
#include "AppFixture.h"
#include "CheckFile.h"
#include "Crc32.h"
#include "FileNameBytes.h"
#include "ResultText.h"

#include <QAction>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "舊檔" and "許功" in Big5; the second has trail bytes with the code of '\'.
const QByteArray OldFile("\xC2\xC2\xC0\xC9");
const QByteArray Backslashes("\xB3\x5C\xA5\x5C");

QString Crc(const QByteArray &bytes)
{
    return QString::asprintf("%08X", Crc32Finish(Crc32FeedReference(Crc32Start(), bytes.constData(), bytes.size())));
}

// Writes a file under the fixture's folder by the bytes of its relative name;
// Qt's own files would store the name as UTF-8. Returns its path as the
// program holds it.
QString WriteBytesNamed(AppFixture &fx, const QByteArray &relative, const QByteArray &content)
{
    const QByteArray path = QFile::encodeName(fx.dir.path()) + '/' + relative;
    for (qsizetype slash = path.indexOf('/', 1); slash >= 0; slash = path.indexOf('/', slash + 1))
        ::mkdir(path.left(slash).constData(), 0755);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, content.constData(), size_t(content.size())) != content.size())
        qFatal("cannot write a fixture");
    ::close(fd);
    return FileNameFromBytes(path);
}

} // namespace

class ByteNamesTest : public QObject {
    Q_OBJECT

private slots:
    // A plain run: the line shows the name decoded as Big5 where it is Big5,
    // escapes elsewhere; the caption the same; with full paths the folder too.
    void plainRunOpensByTheRealBytes_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Big5") << QByteArray(OldFile + ".bin") << QStringLiteral("舊檔.bin");
        QTest::newRow("Big5 with '\\' trail bytes") << QByteArray(Backslashes + ".bin") << QStringLiteral("許功.bin");
        QTest::newRow("not Big5") << QByteArray("caf\xE9\xFF.bin")
                                  << QStringLiteral("caf") + QChar(0xFFFD) + QStringLiteral("E9") + QChar(0xFFFD) + QStringLiteral("FF.bin");
    }

    void plainRunOpensByTheRealBytes()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, shown);
        AppFixture fx;
        const QString path = WriteBytesNamed(fx, name, "content");
        auto form = AppFixture::NewForm();
        form->MShowPath->trigger(); // bare names
        AppFixture::Drop(*form, {path});
        QCOMPARE(AppFixture::Lines(*form), QStringList(QStringLiteral("MD5 (%1) = %2").arg(shown, Md5Hex("content"))));
        QCOMPARE(form->windowTitle(), QStringLiteral("Sumcrow - ") + shown);
        QCOMPARE(form->LastRun().first().Path, path);

        form->MShowPath->trigger(); // full paths
        AppFixture::Drop(*form, {path});
        QCOMPARE(AppFixture::Lines(*form).last(),
                 QStringLiteral("MD5 (%1/%2) = %3").arg(fx.dir.path(), shown, Md5Hex("content")));
    }

    // What the pane shows of such names is saved whole and reads back the
    // same: Big5 where Big5 carries it, UTF-8 with its mark where not.
    void savedLinesReadBack()
    {
        AppFixture fx;
        const QString big5 = WriteBytesNamed(fx, OldFile + ".bin", "a");
        const QString stray = WriteBytesNamed(fx, "\xFF.bin", "b");
        auto form = AppFixture::NewForm();
        form->MShowPath->trigger();
        AppFixture::Drop(*form, {big5});
        const QString out = fx.dir.filePath(QStringLiteral("results.md5"));
        form->SaveDialog1.Answer = [&](TSaveDialog &d) { d.FileName = out; return true; };
        form->MSaveAs->trigger();
        QFile saved(out);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray bytes = saved.readAll();
        QVERIFY(IsBig5CheckFileText(bytes));
        QCOMPARE(SplitTextLines(DecodeCheckFileText(bytes)), AppFixture::Lines(*form));

        // The saved list verifies the file it names, found by its Big5 bytes.
        AppFixture::Drop(*form, {out});
        QCOMPARE(fx.boxes.size(), 1);
        QCOMPARE(fx.boxes.first().text, QStringLiteral("完成檢查, 完全吻合"));

        AppFixture::Drop(*form, {stray});
        form->MSaveAs->trigger();
        saved.close();
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray mixed = saved.readAll();
        QVERIFY(mixed.startsWith("\xEF\xBB\xBF"));
        QCOMPARE(SplitTextLines(DecodeCheckFileText(mixed)), AppFixture::Lines(*form));
    }

    // A check file's name is looked for as decoded first; when no file has
    // that name and the check file was read as Big5, by its Big5 bytes.
    void checkFileEntriesFallBackToTheirBig5Bytes_data()
    {
        QTest::addColumn<QByteArray>("checkName");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("matched");

        const QString shownOld = QStringLiteral("舊檔.bin"), shownBackslashes = QStringLiteral("許功.bin");
        const QString md5Old = Md5Hex("old"), md5Utf8 = Md5Hex("utf8");
        QTest::newRow("sfv, Big5 name with '\\' trail bytes")
            << QByteArray("list.sfv") << QByteArray(Backslashes + ".bin " + Crc("backslash").toLatin1() + "\r\n")
            << QStringList{QStringLiteral("SFV (%1) = %2").arg(shownBackslashes, Crc("backslash"))} << true;
        QTest::newRow("md5, Big5 name in a sub-folder given with '\\'")
            << QByteArray("list.md5") << QByteArray("MD5 (sub\\" + OldFile + ".bin) = " + md5Old.toLatin1() + "\r\n")
            << QStringList{QStringLiteral("MD5 (%1) = %2").arg(shownOld, md5Old)} << true;
        // The bytes the line holds come first: a list made where the names
        // were Big5 names the Big5 file.
        QTest::newRow("the line's own bytes come first when both files exist")
            << QByteArray("both.md5") << QByteArray("MD5 (" + Backslashes + ".bin) = " + Md5Hex("backslash").toLatin1() + "\n")
            << QStringList{QStringLiteral("MD5 (%1) = %2").arg(shownBackslashes, Md5Hex("backslash"))} << true;
        QTest::newRow("neither name: the failure line with the decoded name")
            << QByteArray("list.md5") << QByteArray("MD5 (\xA4\xA4.bin) = " + md5Old.toLatin1() + "\n")
            << QStringList{QStringLiteral("檔案(中.bin)無法開啟，可能不存在或為目錄")} << false;
        // A check file in UTF-8 has the decoded name's bytes already.
        QTest::newRow("UTF-8 check file tries no Big5")
            << QByteArray("utf8.md5") << QByteArray("MD5 (" + QStringLiteral("舊檔.bin").toUtf8() + ") = "
                                                   + md5Old.toLatin1() + "\n")
            << QStringList{QStringLiteral("檔案(舊檔.bin)無法開啟，可能不存在或為目錄")} << false;
        // The check file itself named by bytes that are not UTF-8, in such a
        // folder: opened by its bytes, and its entries looked for beside it.
        QTest::newRow("check file in a Big5-named folder")
            << QByteArray(OldFile + "/" + OldFile + ".sfv") << QByteArray("a.bin " + Crc("a").toLatin1() + "\n")
            << QStringList{QStringLiteral("SFV (a.bin) = %1").arg(Crc("a"))} << true;
    }

    void checkFileEntriesFallBackToTheirBig5Bytes()
    {
        QFETCH(QByteArray, checkName);
        QFETCH(QByteArray, content);
        QFETCH(QStringList, lines);
        QFETCH(bool, matched);
        AppFixture fx;
        WriteBytesNamed(fx, Backslashes + ".bin", "backslash");
        WriteBytesNamed(fx, "sub/" + OldFile + ".bin", "old");
        WriteBytesNamed(fx, OldFile + ".bin", "old");
        WriteBytesNamed(fx, OldFile + "/a.bin", "a");
        if (checkName == "both.md5")
            fx.Write(QStringLiteral("許功.bin"), "utf8");
        const QString check = WriteBytesNamed(fx, checkName, content);
        auto form = AppFixture::NewForm();
        form->MShowPath->trigger();
        AppFixture::Drop(*form, {check});
        QCOMPARE(AppFixture::Lines(*form), lines);
        QCOMPARE(fx.boxes.size(), matched ? 1 : 0);
    }

    void big5EntryPath_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes"); // empty: nothing else to try
        QTest::newRow("Big5 characters") << QStringLiteral("許功.bin") << QByteArray("/c/" + Backslashes + ".bin");
        QTest::newRow("'\\' of the name is a folder") << QStringLiteral("資料\\舊檔.bin")
                                                    << QByteArray("/c/\xB8\xEA\xAE\xC6/" + OldFile + ".bin");
        QTest::newRow("ASCII only") << QStringLiteral("a\\b.bin") << QByteArray();
        QTest::newRow("no Big5 code") << QStringLiteral("舊😀.bin") << QByteArray();
        QTest::newRow("undecodable pair") << QStringLiteral("舊") + QChar(0xFFFD) << QByteArray();
    }

    void big5EntryPath()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const QString path = Big5EntryPath(QStringLiteral("/c/list.sfv"), name);
        QCOMPARE(FileNameToBytes(path), bytes);
    }
};

QTEST_MAIN(ByteNamesTest)
#include "byte_names_test.moc"
