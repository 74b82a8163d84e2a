// Commands on the result pane: the bytes of a saved file, a save that cannot
// be made, clearing, and the marks of the three modes.
#include "AppFixture.h"
#include "KindHex.h"
#include "ResultText.h"
#include "SaveFile.h"

#include <QAction>
#include <QMenu>

#include <unistd.h>

// Triggers the form's menu actions and checks what comes out: saved bytes, message boxes, check
// marks and result lines. A save test fills the pane, gives SaveDialog1 an answer that names the
// path in place of the user, triggers MSaveAs and looks at the file; the answer must be set before
// the trigger. SaveWriter is shared beyond a single test, so the test that replaces it puts it
// back. The mode tests switch modes on one form and, where they need lines, drop the same file
// again in each mode.
class PaneTest : public QObject {
    Q_OBJECT

private slots:
    void savedBytes_data()
    {
        QTest::addColumn<QString>("pane");
        // Each line ends in CRLF, the last one too, though the pane has no break there; an empty
        // pane gives an empty file and not a lone CRLF. Where a literal is cut after a hex escape,
        // as in "\xA0" "b", the cut keeps the next letter from being read as another hex digit.
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("two result lines")
            << QStringLiteral("MD5 (a.iso) = D41D8CD98F00B204E9800998ECF8427E\nSFV (b.iso) = 00000000")
            << QByteArray("MD5 (a.iso) = D41D8CD98F00B204E9800998ECF8427E\r\nSFV (b.iso) = 00000000\r\n");
        QTest::newRow("empty pane") << QString() << QByteArray();
        // Six characters of two bytes each, with no byte order mark. One character that Big5
        // lacks, as é in the next row, switches the whole file to UTF-8 with the mark EF BB BF in
        // front.
        QTest::newRow("Big5 text")
            << QStringLiteral("檔案(x)無法開啟")
            << QByteArray("\xC0\xC9\xAE\xD7(x)\xB5\x4C\xAA\x6B\xB6\x7D\xB1\xD2\r\n");
        QTest::newRow("a character outside Big5 keeps everything as UTF-8")
            << QStringLiteral("MD5 (café.iso) = 0")
            << QByteArray("\xEF\xBB\xBF" "MD5 (caf\xC3\xA9.iso) = 0\r\n");
        // Characters that the pane's plain text would turn into a space and a
        // line break are saved as they stand, so that the file lists the name.
        QTest::newRow("no-break space and line separator kept")
            << QStringLiteral("MD5 (a\u00A0b\u2028c.iso) = 0\nSFV (d) = 1")
            << QByteArray("\xEF\xBB\xBF" "MD5 (a\xC2\xA0" "b\xE2\x80\xA8" "c.iso) = 0\r\nSFV (d) = 1\r\n");
    }

    void savedBytes()
    {
        QFETCH(QString, pane);
        QFETCH(QByteArray, bytes);
        AppFixture fx;
        const QString path = fx.dir.filePath(QStringLiteral("results"));
        // The file exists already, so a save that only overwrote its beginning would leave old
        // bytes at the end where the new text is shorter.
        fx.Write(QStringLiteral("results"), "old content that is longer than the new one");
        auto form = AppFixture::NewForm();
        form->Result->setPlainText(pane);
        TSaveDialog seen;
        form->SaveDialog1.Answer = [&](TSaveDialog &d) {
            // Copied before the file name is filled in, so that title, filter and folder are
            // checked as the form set them.
            seen = d;
            d.FileName = path;
            return true;
        };
        form->MSaveAs->trigger();
        QCOMPARE(seen.Title, QStringLiteral("另存新檔"));
        QCOMPARE(seen.Filter, QStringLiteral("All Files(*.*)|*.*|Text Files(*.txt)|*.txt"));
        QCOMPARE(seen.InitialDir, form->StartupDir);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
        QVERIFY(fx.boxes.isEmpty());
        // Read back as a check file is, the file holds the pane's lines.
        QCOMPARE(SplitTextLines(DecodeCheckFileText(bytes)), PaneLines(pane));
    }

    void saveThatCannotBeMadeShowsTheError_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("missing folder") << QStringLiteral("no/such/folder/out.txt");
        QTest::newRow("a folder in place of the file") << QStringLiteral("taken");
    }

    void saveThatCannotBeMadeShowsTheError()
    {
        QFETCH(QString, where);
        AppFixture fx;
        // Made for both rows: a folder by this name already stands where the second row wants its
        // file, while the first row fails for want of its parent folder.
        QDir(fx.dir.path()).mkdir(QStringLiteral("taken"));
        const QString path = fx.dir.filePath(where);
        auto form = AppFixture::NewForm();
        form->Result->setPlainText(QStringLiteral("keep me"));
        form->SaveDialog1.Answer = [&](TSaveDialog &d) { d.FileName = path; return true; };
        form->MSaveAs->trigger();
        QCOMPARE(fx.boxes.size(), 1);
        QCOMPARE(fx.boxes.first().caption, QStringLiteral("Sumcrow"));
        QCOMPARE(fx.boxes.first().text, QStringLiteral("Cannot create file %1").arg(path));
        QCOMPARE(form->Result->toPlainText(), QStringLiteral("keep me"));
    }

    // A save that fails part-way (a full disk) reports it and leaves the old
    // file as it was, with no half-written file and no leftover beside it.
    void aWriteThatFailsPartWayKeepsTheOldFile_data()
    {
        // Bytes let through before the failure; -1 stands for all but one, whatever the length.
        QTest::addColumn<int>("failAfter");
        QTest::newRow("nothing written") << 0;
        QTest::newRow("after 10 bytes") << 10;
        QTest::newRow("all but the last byte") << -1;
    }

    void aWriteThatFailsPartWayKeepsTheOldFile()
    {
        QFETCH(int, failAfter);
        AppFixture fx;
        const QByteArray old = "the results saved yesterday\r\n";
        const QString path = fx.Write(QStringLiteral("results.txt"), old);
        auto form = AppFixture::NewForm();
        form->Result->setPlainText(QStringLiteral("MD5 (a.iso) = D41D8CD98F00B204E9800998ECF8427E\nSFV (b.iso) = 00000000"));
        form->SaveDialog1.Answer = [&](TSaveDialog &d) { d.FileName = path; return true; };
        // Writes the first n bytes and reports n, a short count and not an error, so the save has
        // to compare the count with the size. The pane's text encodes to 48 + 24 = 72 bytes, so
        // the last row stops at 71.
        SaveWriter = [failAfter](QIODevice &file, const QByteArray &bytes) -> qint64 {
            const qsizetype n = failAfter >= 0 ? failAfter : bytes.size() - 1;
            return file.write(bytes.left(n)) < 0 ? -1 : n;
        };
        form->MSaveAs->trigger();
        // Put back before the first check: a failing QCOMPARE leaves the function at once, and the
        // replacement would stay for the tests after it.
        SaveWriter = nullptr;
        QCOMPARE(fx.boxes.size(), 1);
        QCOMPARE(fx.boxes.first().caption, QStringLiteral("Sumcrow"));
        QCOMPARE(fx.boxes.first().text, QStringLiteral("Stream write error"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), old);
        QCOMPARE(QDir(fx.dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("results.txt")});
    }

    // Where nothing can be created beside the old file, the old file is not
    // written over either.
    void aFolderThatTakesNoNewFileKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("procFs");
        QTest::newRow("read-only folder") << false;
        QTest::newRow("folder that takes no files, for every user") << true;
    }

    void aFolderThatTakesNoNewFileKeepsTheOldFile()
    {
        QFETCH(bool, procFs);
        AppFixture fx;
        QString path;
        QByteArray old;
        const QString folder = fx.dir.filePath(QStringLiteral("locked"));
        if (procFs) {
            // An existing file in a folder where not even the super-user can create another. It
            // holds the process name, and writing to it would change that, so the comparison at
            // the end would notice.
            path = QStringLiteral("/proc/self/comm");
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            old = file.readAll();
        } else {
            if (geteuid() == 0)
                QSKIP("permissions do not bind the super-user; the other row covers it");
            old = "old";
            path = fx.Write(QStringLiteral("locked/results.txt"), old);
            // Read and search rights only: the old file can still be reached and read, but no new
            // one can be created beside it.
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        }
        auto form = AppFixture::NewForm();
        form->Result->setPlainText(QStringLiteral("new"));
        form->SaveDialog1.Answer = [&](TSaveDialog &d) { d.FileName = path; return true; };
        form->MSaveAs->trigger();
        // Given back before the checks, which may leave early, so that the folder can be emptied
        // and removed afterwards.
        if (!procFs)
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(fx.boxes.size(), 1);
        QCOMPARE(fx.boxes.first().text, QStringLiteral("Cannot create file %1").arg(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), old);
    }

    void saveDialogStartsInTheStoredFolder()
    {
        AppFixture fx;
        const QString a = fx.Write(QStringLiteral("deep/a.bin"), "x");
        auto form = AppFixture::NewForm();
        form->OpenDialog1.Answer = [&](TOpenDialog &d) { d.Files = {a}; d.FileName = a; return true; };
        form->MNew->trigger(); // stores the folder; the copy in memory is the one read before
        form->OpenDialog1.Answer = [](TOpenDialog &) { return false; };
        form->MNew->trigger(); // reads it back
        QString initial;
        form->SaveDialog1.Answer = [&](TSaveDialog &d) { initial = d.InitialDir; return false; };
        form->MSaveAs->trigger();
        QCOMPARE(initial, fx.dir.filePath(QStringLiteral("deep/")));
    }

    void clearNowAndModeMarks()
    {
        AppFixture fx;
        auto form = AppFixture::NewForm();
        form->Result->setPlainText(QStringLiteral("typed by the user"));
        form->MClearNow->trigger();
        QVERIFY(form->Result->toPlainText().isEmpty());
        QVERIFY(!form->ClearScreenEveryTime);

        form->MMD5_Check->trigger(); // clicking the marked item keeps its mark
        QVERIFY(form->MMD5_Check->isChecked() && !form->MSFV_Check->isChecked());
        form->MSFV_Check->trigger();
        QVERIFY(!form->MMD5_Check->isChecked() && form->MSFV_Check->isChecked());
        // A checkable action flips on each trigger, so this second click would clear the mark if
        // nothing set it again.
        form->MSFV_Check->trigger();
        QVERIFY(!form->MMD5_Check->isChecked() && form->MSFV_Check->isChecked());
    }

    // MD5 at start-up; each mode item marks itself and unmarks the others;
    // the mode is never stored. The modes stand in the menu in the order
    // MD5, SFV, SHA256, SHA1, SHA512, BLAKE3, XXH128, SHA3-256.
    void everyModeCarriesOneMark()
    {
        AppFixture fx;
        auto form = AppFixture::NewForm();
        // value() gives a null pointer for an index that does not exist, where at() would assert.
        // The size check below therefore comes before the first item is used.
        const QList<QAction *> modes{form->MMD5_Check, form->MSFV_Check, form->MSHA256_Check, form->MSHA1_Check,
                                     form->MSHA512_Check, form->ModeItems.value(5), form->ModeItems.value(6),
                                     form->ModeItems.value(7)};
        QCOMPARE(form->ModeItems.size(), modes.size());
        const QStringList captions{u"MD5檢查"_qs, u"SFV檢查"_qs, u"SHA256檢查"_qs, u"SHA1檢查"_qs, u"SHA512檢查"_qs,
                                   u"BLAKE3檢查"_qs, u"XXH128檢查"_qs, u"SHA3-256檢查"_qs};
        // Each mode must stand directly after the one before it, so a separator or another item
        // between two modes fails as well.
        const QList<QAction *> items = form->MOption->actions();
        for (int i = 0; i < modes.size(); ++i) {
            QCOMPARE(modes.at(i)->text(), captions.at(i));
            if (i > 0)
                QCOMPARE(items.indexOf(modes.at(i)), items.indexOf(modes.at(i - 1)) + 1);
        }
        // Taken before any mode is triggered; the same keys afterwards show that choosing a mode
        // adds none.
        const QStringList storedAtStart =
            QSettings(QStringLiteral("Marrowfieldlabs"), QStringLiteral("Sumcrow")).allKeys();

        // SHA-1 comes twice in a row to cover a click on the item already marked; MD5, marked at
        // start-up, comes first for the same reason.
        for (QAction *chosen : {form->MMD5_Check, form->MSHA256_Check, form->MSHA1_Check, form->MSHA1_Check,
                                form->MSFV_Check, modes.at(7), modes.at(5), form->MSHA512_Check, modes.at(6),
                                form->MMD5_Check}) {
            chosen->trigger();
            for (QAction *mode : modes)
                QCOMPARE(mode->isChecked(), mode == chosen);
        }
        QCOMPARE(QSettings(QStringLiteral("Marrowfieldlabs"), QStringLiteral("Sumcrow")).allKeys(),
                 storedAtStart);

        // The first form is left in another mode and still exists when the second is built, which
        // must start in MD5 all the same.
        form->ModeItems.value(5)->trigger();
        auto next = AppFixture::NewForm();
        for (QAction *mode : next->ModeItems)
            QCOMPARE(mode->isChecked(), mode == next->MMD5_Check);
    }

    // A run in the BLAKE3, XXH128 and SHA3-256 modes: their lines, in upper
    // case as the SHA lines are.
    void blake3Xxh128AndSha3Lines()
    {
        AppFixture fx;
        const QString a = fx.Write(QStringLiteral("a.bin"), "alpha");
        auto form = AppFixture::NewForm();
        QStringList expected;
        for (int i : {5, 6, 7}) {
            form->ModeItems.value(i)->trigger();
            AppFixture::Drop(*form, {a});
            // The index serves both lists, so DigestKinds() and ModeItems have to keep the same
            // order.
            const DigestKind kind = DigestKinds().at(i);
            // All three values go in with one call, so a "%1" inside the path would not be filled
            // in again.
            expected << u"%1 (%2) = %3"_qs.arg(DigestTag(kind), a, KindHex(kind, "alpha"));
        }
        QCOMPARE(expected.first().left(8), u"BLAKE3 ("_qs);
        QCOMPARE(AppFixture::Lines(*form).mid(AppFixture::Lines(*form).size() - 3), expected);
    }

    // A run in the SHA-1 and SHA-512 modes: their lines, 40 and 128 digits.
    void sha1AndSha512Lines()
    {
        AppFixture fx;
        const QString a = fx.Write(QStringLiteral("a.bin"), "alpha");
        auto form = AppFixture::NewForm();
        form->MSHA1_Check->trigger();
        AppFixture::Drop(*form, {a});
        form->MSHA512_Check->trigger();
        AppFixture::Drop(*form, {a});
        const auto hex = [](QCryptographicHash::Algorithm algorithm) {
            return QString::fromLatin1(QCryptographicHash::hash("alpha", algorithm).toHex().toUpper());
        };
        QCOMPARE(AppFixture::Lines(*form).mid(AppFixture::Lines(*form).size() - 2),
                 QStringList({u"SHA1 (%1) = %2"_qs.arg(a, hex(QCryptographicHash::Sha1)),
                              u"SHA512 (%1) = %2"_qs.arg(a, hex(QCryptographicHash::Sha512))}));
    }
};

QTEST_MAIN(PaneTest)
#include "pane_test.moc"
