// Verifying a check file of any name (驗證檢查檔, --check): each line in its
// own form and with its own checksum, the mode afterwards, the "no entries"
// box, the menu item and its dialog; and lone .sha1 and .sha512 files.
#include "AppFixture.h"
#include "Crc32.h"
#include "KindHex.h"
#include "VerdictMarks.h"

#include <QAction>
#include <QMenu>

namespace {

// The expected digests come straight from Qt, so they do not depend on the code under test. Upper
// case is the form used in the pane.
QString Hex(const QByteArray &bytes, QCryptographicHash::Algorithm algorithm)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, algorithm).toHex().toUpper());
}

// The usual checksum tools write lower-case digits, so lists built with this also show that the
// comparison ignores case.
QByteArray Lower(const QString &hex)
{
    return hex.toLower().toLatin1();
}

// Uses the reference routine, not the one KindHex calls. The format pads to eight digits, so a
// checksum with leading zeros keeps its full width.
QString Crc(const QByteArray &bytes)
{
    return QString::asprintf("%08X", Crc32Finish(Crc32FeedReference(Crc32Start(), bytes.constData(), bytes.size())));
}

} // namespace

// The tests reach verification by two ways. VerifyAnyCheckFile, also behind the menu item, reads a
// list of any name in every form, while dropping a lone list ties it to the checksum of its
// extension. Most expectations are tables: tags, one verdict letter per line, the box and the
// checked mode item.
class CheckAnyTest : public QObject {
    Q_OBJECT

    const QString Match = QStringLiteral("完成檢查, 完全吻合");
    // This text is expected for a list without entries. Match, above, is expected only when every
    // entry matches; a list with a differing or unreadable entry raises no box at all.
    const QString NoEntries = QStringLiteral("檢查檔中沒有列出任何檔案");

private slots:
    // The verdict letters are M for a match, D for a difference, U for an unreadable file, and '-'
    // for a pane line that belongs to no entry. Each row needs as many letters as tags, since both
    // are read by the same index.
    void anyName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("tags");  // of the result lines, in order
        QTest::addColumn<QString>("verdicts");  // per line: Match, Differs, Unreadable
        QTest::addColumn<QString>("box");       // the summary box's text; empty for none
        QTest::addColumn<QString>("mode");      // the mode item checked afterwards

        const QByteArray sha256A = Lower(Hex("alpha", QCryptographicHash::Sha256));
        const QByteArray sha256B = Lower(Hex("bravo", QCryptographicHash::Sha256));
        const QByteArray sha512A = Lower(Hex("alpha", QCryptographicHash::Sha512));
        const QByteArray sha1B = Lower(Hex("bravo", QCryptographicHash::Sha1));
        const QByteArray md5A = Lower(Hex("alpha", QCryptographicHash::Md5));

        // Both separators of the sha256sum form appear, " *" and two spaces, and a name may hold a
        // space. All entries share one checksum, so the mode moves to it.
        QTest::newRow("SHA256SUMS")
            << "SHA256SUMS" << QByteArray(sha256A + " *a.bin\n" + sha256B + "  sub/b b.bin\n")
            << QStringList{u"SHA256"_qs, u"SHA256"_qs} << u"MM"_qs << Match << u"MSHA256_Check"_qs;
        // The armour, the Hash header, the remark and the signature must all be passed over,
        // leaving two entries. Their checksums differ, so the mode stays at SFV, where the test
        // put it.
        QTest::newRow("a signed list mixing SHA-512 and SHA-1")
            << "CHECKSUMS.asc"
            << QByteArray("-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA512\n\n# made for the test\n" + sha512A
                          + "  a.bin\nSHA1 (sub/b b.bin) = " + sha1B
                          + "\n-----BEGIN PGP SIGNATURE-----\n\niQEzBAEBCgAdFiEE0123ABCD\n=AbCd\n"
                            "-----END PGP SIGNATURE-----\n")
            << QStringList{u"SHA512"_qs, u"SHA1"_qs} << u"MM"_qs << Match << u"MSFV_Check"_qs;
        // The first entry gives a.bin the digest of "bravo" and so differs. The mode still moves
        // to SHA-256: it follows the checksum of the list, not its success.
        QTest::newRow("Fedora-style CHECKSUM, one wrong entry")
            << "Fedora-Test-1.0-x86_64-CHECKSUM"
            << QByteArray("# a.bin: 5 bytes\nSHA256 (a.bin) = " + sha256B + "\nSHA256 (sub/b b.bin) = " + sha256B + "\n")
            << QStringList{u"SHA256"_qs, u"SHA256"_qs} << u"DM"_qs << QString() << u"MSHA256_Check"_qs;
        // In the SFV line the checksum is the last field, so the spaces in "sub/b b.bin" belong to
        // the name. The missing file gets the failure line and does not stop the others from being
        // checked.
        QTest::newRow("checksums.txt: md5sum form, SFV with spaces, a missing file")
            << "checksums.txt"
            << QByteArray(md5A + "  a.bin\n; sfv part\nsub/b b.bin " + Crc("bravo").toLatin1() + "\n" + md5A
                          + "  gone.bin\n")
            << QStringList{u"MD5"_qs, u"SFV"_qs, u"檔案"_qs} << u"MMU"_qs << QString() << u"MSFV_Check"_qs;
        // The extension does not limit the forms here, and the mode follows the entry found,
        // SHA-1. Contrast the .sha512 row of loneSha1AndSha512Files, where a line of another
        // checksum is no entry.
        QTest::newRow("a .md5 named alone is read in every form")
            << "list.md5" << QByteArray("SHA1 (sub/b b.bin) = " + sha1B + "\n") << QStringList{u"SHA1"_qs}
            << u"M"_qs << Match << u"MSHA1_Check"_qs;
        // Digest-first lines of a length several checksums share: the list's
        // name or the line's tag decides; 32 digits are otherwise MD5, never
        // XXH128; for 64, the first entry that matches under one of them
        // decides for the whole list, and an entry that matches none shows
        // the first, SHA-256.
        const auto line = [](DigestKind kind, const char *content, const char *name) {
            // The digest is made from the given content, not from the named file. Passing "other"
            // for a.bin, which holds "alpha", therefore gives a well-formed line with a wrong
            // digest.
            return KindHex(kind, content).toLower().toLatin1() + "  " + name + "\n";
        };
        // The advice tells the user to rename the list if it is XXH128. It is expected when no
        // 32-digit entry matched as MD5 (the "DD-" row) and not when one did (the "MD" rows).
        const QString advice = QStringLiteral("若此清單為 XXH128，請將檔名改為 .xxh128 或 XXH128SUMS 後再驗證");
        QTest::newRow("32 digits, unnamed: MD5 and an XXH128 value, which never passes")
            << "sums.txt" << QByteArray(line(DigestKind::Md5, "alpha", "a.bin") + line(DigestKind::Xxh128, "bravo", "sub/b b.bin"))
            << QStringList{u"MD5"_qs, u"MD5"_qs} << u"MD"_qs << QString() << u"MMD5_Check"_qs;
        // A file made so that its XXH128 is a published MD5 value, as an
        // XXH128 value in a list that says nothing of its checksum.
        QTest::newRow("32 digits, unnamed: XXH128 values alone, and the advice")
            << "sums.txt" << QByteArray(line(DigestKind::Xxh128, "alpha", "a.bin") + line(DigestKind::Xxh128, "bravo", "sub/b b.bin"))
            << QStringList{u"MD5"_qs, u"MD5"_qs, advice} << u"DD-"_qs << QString() << u"MMD5_Check"_qs;
        QTest::newRow("64 digits: the first match decides, SHA3-256 here")
            << "sums.txt"
            << QByteArray(line(DigestKind::Sha3_256, "alpha", "a.bin") + line(DigestKind::Sha3_256, "bravo", "sub/b b.bin"))
            << QStringList{u"SHA3-256"_qs, u"SHA3-256"_qs} << u"MM"_qs << Match << u"MSHA3_256_Check"_qs;
        // The first line matches as SHA3-256 and settles the list. The third digest is a correct
        // SHA-256 of a.bin, yet it is compared as SHA3-256 and differs.
        QTest::newRow("64 digits of two checksums in one untagged list: the later ones fail")
            << "sums.txt"
            << QByteArray(line(DigestKind::Sha3_256, "alpha", "a.bin") + line(DigestKind::Blake3, "bravo", "sub/b b.bin")
                          + line(DigestKind::Sha256, "alpha", "a.bin"))
            << QStringList{u"SHA3-256"_qs, u"SHA3-256"_qs, u"SHA3-256"_qs} << u"MDD"_qs << QString()
            << u"MSHA3_256_Check"_qs;
        // The digest of "other" fits a.bin under none of the 64-digit checksums, so nothing is
        // settled and the line falls back to SHA-256.
        QTest::newRow("64 digits: a wrong digest differs as SHA-256")
            << "sums.txt" << QByteArray(line(DigestKind::Blake3, "other", "a.bin"))
            << QStringList{u"SHA256"_qs} << u"D"_qs << QString() << u"MSHA256_Check"_qs;
        // An unreadable file offers nothing to compare, so the choice passes to the next entry,
        // which matches as BLAKE3 and settles it.
        QTest::newRow("64 digits: the first entry missing decides nothing")
            << "sums.txt" << QByteArray(line(DigestKind::Blake3, "alpha", "gone.bin") + line(DigestKind::Blake3, "alpha", "a.bin"))
            << QStringList{u"檔案"_qs, u"BLAKE3"_qs} << u"UM"_qs << QString() << u"MBLAKE3_Check"_qs;
        QTest::newRow("32 digits: a wrong digest differs as MD5")
            << "sums.txt" << QByteArray(line(DigestKind::Md5, "alpha", "a.bin") + line(DigestKind::Md5, "other", "a.bin"))
            << QStringList{u"MD5"_qs, u"MD5"_qs} << u"MD"_qs << QString() << u"MMD5_Check"_qs;
        // The name fixes the checksum before any line is read, so the correct SHA-256 digest in
        // the second line is compared as BLAKE3 and differs.
        QTest::newRow("B3SUMS: 64 digits are BLAKE3 alone")
            << "B3SUMS" << QByteArray(line(DigestKind::Blake3, "alpha", "a.bin") + line(DigestKind::Sha256, "bravo", "sub/b b.bin"))
            << QStringList{u"BLAKE3"_qs, u"BLAKE3"_qs} << u"MD"_qs << QString() << u"MBLAKE3_Check"_qs;
        QTest::newRow(".blake3 names BLAKE3") << "list.blake3" << QByteArray(line(DigestKind::Blake3, "alpha", "a.bin"))
                                              << QStringList{u"BLAKE3"_qs} << u"M"_qs << Match << u"MBLAKE3_Check"_qs;
        // The name reverses the rule for 32 digits: the correct MD5 digest now differs and the
        // XXH128 one matches.
        QTest::newRow("XXH128SUMS: 32 digits are XXH128 alone")
            << "XXH128SUMS" << QByteArray(line(DigestKind::Md5, "alpha", "a.bin") + line(DigestKind::Xxh128, "alpha", "a.bin"))
            << QStringList{u"XXH128"_qs, u"XXH128"_qs} << u"DM"_qs << QString() << u"MXXH128_Check"_qs;
        // The digest is right for a.bin under BLAKE3, but this name allows no other 64-digit
        // checksum to be tried.
        QTest::newRow("SHA256SUMS keeps SHA-256 alone")
            << "SHA256SUMS" << QByteArray(line(DigestKind::Blake3, "alpha", "a.bin"))
            << QStringList{u"SHA256"_qs} << u"D"_qs << QString() << u"MSHA256_Check"_qs;
        // Each line's tag decides for that line alone, so no guess from the length is needed. Two
        // checksums in one list leave the mode at SFV.
        QTest::newRow("xxhsum --tag and SHA3-256 tagged lines")
            << "tagged.txt"
            << QByteArray("XXH128 (a.bin) = " + KindHex(DigestKind::Xxh128, "alpha").toLower().toLatin1()
                          + "\nSHA3-256 (sub/b b.bin) = " + KindHex(DigestKind::Sha3_256, "bravo").toLower().toLatin1()
                          + "\n")
            << QStringList{u"XXH128"_qs, u"SHA3-256"_qs} << u"MM"_qs << Match << u"MSFV_Check"_qs;
        // "# Hash: SHA256" names a checksum inside a remark and must not count as an entry or
        // change the mode. The pane stays empty and only the box appears.
        QTest::newRow("no entry in any form")
            << "README" << QByteArray("# Hash: SHA256\n\n; Nothing to see here.\n") << QStringList() << QString()
            << NoEntries << u"MSFV_Check"_qs;
    }

    void anyName()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QStringList, tags);
        QFETCH(QString, verdicts);
        QFETCH(QString, box);
        QFETCH(QString, mode);
        AppFixture fx;
        // The contents match the digests used in the table: "alpha" for a.bin and "bravo" for the
        // file whose name has a space.
        fx.Write(QStringLiteral("a.bin"), "alpha");
        fx.Write(QStringLiteral("sub/b b.bin"), "bravo");
        const QString check = fx.Write(name, content);
        auto form = AppFixture::NewForm();
        form->MSFV_Check->trigger(); // a mode that the mixed lists leave as it is

        form->VerifyAnyCheckFile(check);

        const QStringList pane = AppFixture::Lines(*form);
        // The sizes are compared first because the loop uses the pane's index on the tags and the
        // verdict letters.
        QCOMPARE(pane.size(), tags.size());
        for (int i = 0; i < pane.size(); ++i) {
            // A line that is no entry's ('-') is the whole text.
            if (verdicts.at(i) == u'-') {
                QCOMPARE(pane.at(i), tags.at(i));
                continue;
            }
            // Digest lines have a space before the bracket, as in "MD5 (", while the failure line
            // reads "檔案(" without one.
            QVERIFY2(pane.at(i).startsWith(tags.at(i) + (tags.at(i) == u"檔案"_qs ? u"("_qs : u" ("_qs)),
                     qPrintable(pane.at(i)));
            const Verdict verdict = verdicts.at(i) == u'M'   ? Verdict::Match
                                    : verdicts.at(i) == u'D' ? Verdict::Differs
                                                             : Verdict::Unreadable;
            // The mark of a line is looked up by the same index as its text, so a mark shifted by
            // one line would fail here.
            QVERIFY2(form->ResultMarks->VerdictOn(i) == verdict, qPrintable(pane.at(i)));
        }
        QCOMPARE(fx.boxes.size(), box.isEmpty() ? 0 : 1);
        if (!box.isEmpty())
            QCOMPARE(fx.boxes.first().text, box);
        // Checks every mode item, so the expected one must be on and all the others off.
        for (QAction *item : form->ModeItems)
            QCOMPARE(item->isChecked(), item->objectName() == mode);
        // LastRun holds entries, not pane lines. In the "DD-" row the pane has three lines and
        // LastRun two, because the advice is not an entry.
        QCOMPARE(form->LastRun().size(), tags.size() - verdicts.count(u'-'));
        QVERIFY(!form->Running());
        QVERIFY(form->Nothing->menuAction()->isEnabled());
    }

    // 驗證檢查檔(&V)... with Ctrl+R, after 選擇檔案(&N)...; its dialog
    // "選取檢查檔" offers the check files' names first, then every file, and
    // takes one file.
    void menuItemAndDialog()
    {
        AppFixture fx;
        fx.Write(QStringLiteral("a.bin"), "alpha");
        const QString check = fx.Write(QStringLiteral("MD5SUMS"), Md5Hex("alpha").toLatin1() + "  a.bin\n");
        auto form = AppFixture::NewForm();
        QCOMPARE(form->MVerify->text(), QStringLiteral("驗證檢查檔(&V)..."));
        QCOMPARE(form->MVerify->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
        // After 選擇檔案 (and any other way to choose what to run), before the
        // separator that closes that group.
        const QList<QAction *> items = form->Nothing->actions();
        // A missing item has index -1, so this also shows that the verify item is in the menu at
        // all.
        QVERIFY(items.indexOf(form->MVerify) > items.indexOf(form->MNew));
        QVERIFY(items.value(items.indexOf(form->MVerify) + 1)->isSeparator());

        TOpenDialog seen;
        form->CheckFileOpenDialog.Answer = [&](TOpenDialog &d) {
            seen = d;
            d.FileName = check;
            d.Files = QStringList{check};
            return true;
        };
        form->MVerify->trigger();
        QCOMPARE(seen.Title, QStringLiteral("選取檢查檔"));
        // The dialog keeps its filter in the form with bars; the helper turns it into Qt's form
        // for comparison. Names without an extension are covered by *SUMS and *CHECKSUM*.
        QCOMPARE(QtFilterText(seen.Filter),
                 QStringLiteral("檢查檔 (*.md5 *.sfv *.sha256 *.sha1 *.sha512 *.b3 *.blake3 *.xxh128 *SUMS *CHECKSUM* *.hashdeep);;所有檔案(*.*) (*)"));
        QCOMPARE(seen.FilterIndex, 1);
        QVERIFY(!seen.MultipleFiles);
        QCOMPARE(AppFixture::Lines(*form), QStringList(u"MD5 (%1) = %2"_qs.arg(fx.dir.filePath(u"a.bin"_qs),
                                                                                Md5Hex("alpha"))));
        QCOMPARE(fx.boxes.size(), 1);
        QCOMPARE(fx.boxes.first().text, Match);
        // Choosing a check file stores its folder under the same key as the ordinary open dialog
        // does, with the trailing slash.
        QCOMPARE(AppFixture::Stored(u"LastDir"_qs).toString(), QDir::toNativeSeparators(fx.dir.path()) + u'/');

        // Cancelled: nothing runs.
        form->CheckFileOpenDialog.Answer = [](TOpenDialog &) { return false; };
        form->MVerify->trigger();
        // Still one line and one box, both from the first verification: cancelling neither adds to
        // the pane nor clears it.
        QCOMPARE(AppFixture::Lines(*form).size(), 1);
        QCOMPARE(fx.boxes.size(), 1);
    }

    // A check file that cannot be read: the error box, and the run ends.
    void unreadableCheckFile()
    {
        AppFixture fx;
        auto form = AppFixture::NewForm();
        // Nothing is written under this name, so opening the list fails before any entry is known.
        // That is why one box but no pane line is expected.
        form->VerifyAnyCheckFile(fx.dir.filePath(QStringLiteral("missing-SHA256SUMS")));
        QCOMPARE(fx.boxes.size(), 1);
        QCOMPARE(fx.boxes.first().caption, QStringLiteral("Sumcrow"));
        QVERIFY(AppFixture::Lines(*form).isEmpty());
        // The failure must also leave the run state and give the menus back, or the window would
        // stay locked as during a run.
        QVERIFY(!form->Running());
        QVERIFY(form->Nothing->menuAction()->isEnabled());
    }

    // Lone .sha1 and .sha512 files, dropped, verify as a .sha256 does, and
    // set their mode.
    void loneSha1AndSha512Files_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("matched");

        // The SHA-1 digest stays in upper case and the SHA-512 one is lowered, so the rows cover
        // both cases of the digits.
        const QByteArray sha1 = Hex("alpha", QCryptographicHash::Sha1).toLatin1();
        const QByteArray sha512 = Lower(Hex("alpha", QCryptographicHash::Sha512));
        QTest::newRow(".sha1, tag form") << "list.sha1" << QByteArray("SHA1 (a.bin) = " + sha1 + "\n")
                                         << u"MSHA1_Check"_qs << true;
        // Only the 40th digit is replaced by 0, so the line stays a well-formed entry and fails on
        // its value. This needs content whose digest does not end in 0. The upper-case extension
        // must be recognised as well.
        QTest::newRow(".SHA1, sha1sum form, wrong digest")
            << "list.SHA1" << QByteArray(sha1.left(39) + "0  a.bin\n") << u"MSHA1_Check"_qs << false;
        QTest::newRow(".sha512, sha512sum form") << "list.sha512" << QByteArray(sha512 + " *a.bin\n")
                                                 << u"MSHA512_Check"_qs << true;
        // A line of another checksum does not count in a lone .sha512 file. The pane still gets
        // one line and the mode still becomes SHA-512, but no box appears.
        QTest::newRow(".sha512, a SHA-256 line is no entry")
            << "list.sha512" << QByteArray("SHA256 (a.bin) = " + Lower(Hex("alpha", QCryptographicHash::Sha256)) + "\n")
            << u"MSHA512_Check"_qs << false;
        // .b3 and .xxh128 named alone are verified as .sha256 is.
        QTest::newRow(".b3, b3sum form") << "list.b3" << QByteArray(Lower(KindHex(DigestKind::Blake3, "alpha")) + "  a.bin\n")
                                         << u"MBLAKE3_Check"_qs << true;
        // A SHA-256 digest has the same 64 digits as a BLAKE3 one, so the line is an entry. The
        // extension rules out trying it as SHA-256, and it differs.
        QTest::newRow(".b3, a SHA-256 digest differs")
            << "list.b3" << QByteArray(Lower(Hex("alpha", QCryptographicHash::Sha256)) + "  a.bin\n")
            << u"MBLAKE3_Check"_qs << false;
        QTest::newRow(".XXH128, xxhsum --tag form")
            << "list.XXH128" << QByteArray("XXH128 (a.bin) = " + Lower(KindHex(DigestKind::Xxh128, "alpha")) + "\n")
            << u"MXXH128_Check"_qs << true;
        // The same holds for 32 digits: the correct MD5 digest is compared as XXH128 only.
        QTest::newRow(".xxh128, an MD5 digest differs")
            << "list.xxh128" << QByteArray(Lower(Md5Hex("alpha")) + "  a.bin\n") << u"MXXH128_Check"_qs << false;
    }

    void loneSha1AndSha512Files()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, mode);
        QFETCH(bool, matched);
        AppFixture fx;
        fx.Write(QStringLiteral("a.bin"), "alpha");
        auto form = AppFixture::NewForm();
        // The list is written beside a.bin, because its entries are looked for in the list's own
        // folder.
        AppFixture::Drop(*form, {fx.Write(name, content)});
        QCOMPARE(AppFixture::Lines(*form).size(), 1);
        // Only the full match raises a box, so a count of 0 stands for a wrong digest as well as
        // for a list without a usable entry.
        QCOMPARE(fx.boxes.size(), matched ? 1 : 0);
        for (QAction *item : form->ModeItems)
            QCOMPARE(item->isChecked(), item->objectName() == mode);
    }
};

// Makes the main function with a QApplication, which the widgets need. The moc include after it is
// required because the test class is defined in a source file and not in a header.
QTEST_MAIN(CheckAnyTest)
#include "checkany_test.moc"
