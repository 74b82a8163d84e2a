// Check files that can be trusted: a damaged line is reported, never passed
// over; a file that is no list is refused at once; names that are absolute
// paths name that file; lists that mix UTF-8 and Big5 lines read both; a list
// written after such a verification names the files as they were opened; and
// a settings store that cannot be written never stops a run.
#include "AppFixture.h"
#include "Crc32.h"
#include "FileNameBytes.h"

#include <QAction>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Big5 (code page 950) bytes of "資料".
const QByteArray Big5Data("\xB8\xEA\xAE\xC6");

QString Crc(const QByteArray &bytes)
{
    return QString::asprintf("%08X", Crc32Finish(Crc32FeedReference(Crc32Start(), bytes.constData(), bytes.size())));
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class CheckFileTrustTest : public QObject {
    Q_OBJECT

    const QString Match = QStringLiteral("完成檢查, 完全吻合");

private slots:
    void damagedLinesAreReported_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("reported"); // the pane's lines for the damaged ones
        const QByteArray md5 = Md5Hex("alpha").toLower().toLatin1();
        const QByteArray sha = Sha256Hex("alpha").toLower().toLatin1();
        const QByteArray crc = Crc("alpha").toLatin1();
        QTest::newRow("any name: a digest one digit short")
            << "SUMS" << QByteArray("# list\n" + md5 + "  a.bin\n" + md5.left(31) + "  a.bin\n")
            << QStringList{u"第 3 行無法辨識："_qs + QString::fromLatin1(md5.left(31)) + u"  a.bin"_qs};
        QTest::newRow("any name: a 7-digit CRC")
            << "list.txt" << QByteArray("a.bin " + crc + "\r\n\r\na.bin " + crc.left(7) + "\r\n")
            << QStringList{u"第 3 行無法辨識：a.bin "_qs + QString::fromLatin1(crc.left(7))};
        QTest::newRow("any name: one space after the digest")
            << "SHA256SUMS" << QByteArray(sha + " a.bin\n" + sha + "  a.bin\n")
            << QStringList{u"第 1 行無法辨識："_qs + QString::fromLatin1(sha) + u" a.bin"_qs};
        QTest::newRow(".sha256: one space after the digest")
            << "list.sha256" << QByteArray(sha + "  a.bin\n" + sha + " a.bin\n")
            << QStringList{u"第 2 行無法辨識："_qs + QString::fromLatin1(sha) + u" a.bin"_qs};
    }

    void damagedLinesAreReported()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QStringList, reported);
        AppFixture fx;
        fx.Write(QStringLiteral("a.bin"), "alpha");
        const QString check = fx.Write(name, content);
        auto form = AppFixture::NewForm();
        form->VerifyAnyCheckFile(check);
        const QStringList lines = AppFixture::Lines(*form);
        QStringList damaged;
        for (const QString &line : lines) {
            if (line.startsWith(u'第'))
                damaged << line;
        }
        QCOMPARE(damaged, reported);
        QCOMPARE(lines.size(), 2);
        QVERIFY2(fx.boxes.isEmpty(), qPrintable(fx.boxes.value(0).text)); // no summary: not all was checked
    }

    // A disc image chosen under 所有檔案 is refused from its first bytes: it
    // is neither read to its end nor held in memory.
    void aFileThatIsNoListIsRefusedAtOnce()
    {
        AppFixture fx;
        QByteArray image(4 << 20, '\0');
        for (int i = 0; i < image.size(); i += 97)
            image[i] = char(i);
        const QString check = fx.Write(QStringLiteral("disc.iso"), image);
        auto form = AppFixture::NewForm();
        form->VerifyAnyCheckFile(check);
        QCOMPARE(fx.boxes.size(), 1);
        QCOMPARE(fx.boxes.first().caption, QStringLiteral("驗證檢查檔"));
        QCOMPARE(fx.boxes.first().text, QStringLiteral("「disc.iso」不是檢查檔"));
        QVERIFY(AppFixture::Lines(*form).isEmpty());
    }

    // A NUL byte alone does not refuse a list whose start holds entries.
    void aListWithANulByteStillVerifies()
    {
        AppFixture fx;
        fx.Write(QStringLiteral("a.bin"), "alpha");
        const QString check = fx.Write(QStringLiteral("SUMS"),
                                       Md5Hex("alpha").toLatin1() + "  a.bin\n" + QByteArray("x\0y\n", 4));
        auto form = AppFixture::NewForm();
        form->VerifyAnyCheckFile(check);
        QCOMPARE(AppFixture::Lines(*form).size(), 2);
        QVERIFY(AppFixture::Lines(*form).last().startsWith(QStringLiteral("第 2 行無法辨識：")));
    }

    void absoluteNamesNameThatFile_data()
    {
        QTest::addColumn<QString>("name"); // the check file's name, in the folder "lists"
        QTest::addColumn<QString>("line"); // %1 is the file's absolute path
        const QString md5 = Md5Hex("alpha");
        QTest::newRow("tagged form") << "list.txt" << u"MD5 (%1) = "_qs + md5;
        QTest::newRow("md5 job form") << "list.md5" << u"MD5 (%1) = "_qs + md5;
        QTest::newRow("md5sum form") << "list.md5" << md5.toLower() + u"  %1"_qs;
        QTest::newRow("md5sum form, any name") << "MD5SUMS" << md5.toLower() + u" *%1"_qs;
        QTest::newRow("sfv") << "list.sfv" << u"%1 "_qs + Crc("alpha");
        QTest::newRow("sfv, any name") << "list.txt" << u"%1 "_qs + Crc("alpha");
    }

    void absoluteNamesNameThatFile()
    {
        QFETCH(QString, name);
        QFETCH(QString, line);
        AppFixture fx;
        const QString file = fx.Write(QStringLiteral("data/a.bin"), "alpha");
        const QString check = fx.Write(u"lists/"_qs + name, line.arg(file).toUtf8() + '\n');
        auto form = AppFixture::NewForm();
        if (name.endsWith(u".txt") || !name.contains(u'.'))
            form->VerifyAnyCheckFile(check);
        else
            AppFixture::Drop(*form, {check});
        QCOMPARE(fx.boxes.size(), 1);
        QCOMPARE(fx.boxes.first().text, Match);
    }

    // The pane of a run with full paths (the default), saved and verified.
    void aPaneSavedWithFullPathsVerifies()
    {
        AppFixture fx;
        const QString a = fx.Write(QStringLiteral("data/a.bin"), "alpha");
        const QString b = fx.Write(QStringLiteral("data/b c.bin"), "bravo");
        const QString saved = fx.dir.filePath(QStringLiteral("lists/pane.md5"));
        QDir().mkpath(QFileInfo(saved).path());
        auto form = AppFixture::NewForm();
        QVERIFY(form->ShowPath);
        AppFixture::Drop(*form, {a, b});
        form->SaveDialog1.Answer = [&saved](TSaveDialog &dialog) {
            dialog.FileName = saved;
            return true;
        };
        form->MSaveAs->trigger();
        form->Result->clear();
        AppFixture::Drop(*form, {saved});
        QCOMPARE(fx.boxes.size(), 1);
        QCOMPARE(fx.boxes.first().text, Match);
    }

    // A list that mixes a UTF-8 line and a Big5 line (as a folder walk over
    // both kinds of names writes it, and as md5sum reads it), with the Big5
    // file named on disk by its Big5 bytes: both verify. Written again, the
    // list names each file by the bytes it was opened by.
    void mixedUtf8AndBig5LinesVerifyAndAreWrittenAsOpened()
    {
        AppFixture fx;
        const QByteArray big5Path = QFile::encodeName(fx.dir.path()) + '/' + Big5Data + ".bin";
        // QTemporaryDir cannot remove a name that is no UTF-8.
        const auto unlinkBig5 = qScopeGuard([&big5Path] { ::unlink(big5Path.constData()); });
        {
            QFile named;
            const int fd = ::open(big5Path.constData(),
                                  O_WRONLY | O_CREAT | O_TRUNC, 0644);
            QVERIFY(fd >= 0 && named.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
            named.write("bravo");
        }
        fx.Write(QStringLiteral("中文.bin"), "alpha");
        const QByteArray list = Md5Hex("alpha").toLower().toLatin1() + "  " + QStringLiteral("中文.bin").toUtf8() + "\n"
            + Md5Hex("bravo").toLower().toLatin1() + "  " + Big5Data + ".bin\n";
        const QString check = fx.Write(QStringLiteral("old.md5"), list);
        auto form = AppFixture::NewForm();
        AppFixture::Drop(*form, {check});
        QVERIFY2(fx.boxes.size() == 1, qPrintable(AppFixture::Lines(*form).join(u'\n')));
        QCOMPARE(fx.boxes.first().text, Match);

        fx.boxes.clear();
        const QString path = fx.dir.filePath(QStringLiteral("new.md5"));
        form->CheckFileDialog.Answer = [path](CheckFileSaveDialog &dialog) {
            dialog.FileName = path;
            return true;
        };
        form->MSaveCheckFile->trigger();
        QCOMPARE(fx.boxes.size(), 0);
        QCOMPARE(ReadAll(path), list);
    }

    // Every entry that starts a run still digests when the settings file
    // cannot be written (a folder stands in its place; the tests run as root,
    // which a read-only bit would not stop): the error box shows, once, with
    // its text, and the run goes on.
    void anUnwritableStoreNeverStopsARun_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("選擇檔案") << "MNew";
        QTest::newRow("選擇資料夾") << "MChooseFolder";
        QTest::newRow("驗證檢查檔") << "MVerify";
        QTest::newRow("a drop") << "drop";
        QTest::newRow("a dropped check file") << "dropCheck";
    }

    void anUnwritableStoreNeverStopsARun()
    {
        QFETCH(QString, entry);
        AppFixture fx;
        const QString settings = AppFixture::SettingsPath();
        QFile::remove(settings);
        QVERIFY(QDir().mkpath(settings));
        const auto cleanUp = qScopeGuard([&settings] { QDir(settings).removeRecursively(); });
        const QString a = fx.Write(QStringLiteral("files/a.bin"), "alpha");
        const QString check = fx.Write(QStringLiteral("files/list.md5"), "MD5 (a.bin) = " + Md5Hex("alpha").toLatin1() + "\n");
        auto form = AppFixture::NewForm();
        fx.boxes.clear(); // the start-up's own write failed too
        form->OpenDialog1.Answer = [&](TOpenDialog &d) {
            d.FileName = a;
            d.Files = {a};
            return true;
        };
        form->CheckFileOpenDialog.Answer = [&](TOpenDialog &d) {
            d.FileName = check;
            d.Files = {check};
            return true;
        };
        form->ChooseFolderDialog.Answer = [&](FolderDialog &d) {
            d.Folder = QFileInfo(a).path();
            return true;
        };
        if (entry == u"MNew")
            form->MNew->trigger();
        else if (entry == u"MChooseFolder")
            form->MChooseFolder->trigger();
        else if (entry == u"MVerify")
            form->MVerify->trigger();
        else if (entry == u"drop")
            AppFixture::Drop(*form, {a});
        else
            AppFixture::Drop(*form, {check});
        const QString lines = AppFixture::Lines(*form).join(u'\n');
        QVERIFY2(lines.contains(u"MD5 ("_qs) && lines.contains(Md5Hex("alpha")), qPrintable(lines));
        const bool choseInADialog = entry.startsWith(u'M');
        QVERIFY(!fx.boxes.isEmpty() || !choseInADialog);
        if (choseInADialog) {
            QCOMPARE(fx.boxes.first().caption, QStringLiteral("Sumcrow"));
            QVERIFY(fx.boxes.first().text.startsWith(QStringLiteral("Failed to create key")));
        }
    }
};

QTEST_MAIN(CheckFileTrustTest)
#include "checkfile_trust_test.moc"
