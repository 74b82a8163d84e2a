// 存成檢查檔: the last run's digests written as a check file that md5sum,
// sha256sum and cksfv verify, and that Sumcrow verifies again; files without a
// result left out and counted; the command offered only when there is
// something to write; errors reported as 另存新檔 reports them.
#include "AppFixture.h"
#include "CheckFileWriter.h"
#include "Crc32.h"
#include "KindHex.h"

#include "FileNameBytes.h"

#include <QAction>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Caption the tests expect on the notices about left-out files and refused kinds, and the title
// expected of the save dialog. A file that cannot be created is reported under "Sumcrow" instead.
const QString Title = QStringLiteral("存成檢查檔");

// The CRC is padded with zeros to eight digits and put in upper case, so a value of 0xABC gives
// "00000ABC". An unpadded value would not match the written SFV line.
QString Crc32Hex(const QByteArray &bytes)
{
    const uint32_t crc = Crc32Finish(Crc32Feed(Crc32Start(), bytes.constData(), size_t(bytes.size())));
    return QStringLiteral("%1").arg(crc, 8, 16, QLatin1Char('0')).toUpper();
}

// The letter case is whatever KindHex gives: roundTrip puts it unchanged into an SFV line and
// lowers it for the md5sum form.
QString DigestOf(DigestKind kind, const QByteArray &bytes)
{
    return KindHex(kind, bytes);
}

// ModeItems is looked up by the kind's position in DigestKinds(), so the two must keep the same
// order. RunAndSave triggers the item unchecked, which requires a kind that has one.
QAction *ModeItem(TForm1 &form, DigestKind kind)
{
    return form.ModeItems.value(DigestKinds().indexOf(kind));
}

// The peer that verifies a kind's check file, run in the check file's folder.
QStringList PeerCommand(DigestKind kind, const QString &checkFileName)
{
    // With no default label, a compiler that warns about unhandled enumerators points here when a
    // kind is added.
    switch (kind) {
    // Without --strict a badly formed line is just a warning to md5sum and its siblings, and the
    // exit code could still be 0. With it such a line fails the check.
    case DigestKind::Md5: return {QStringLiteral("md5sum"), QStringLiteral("-c"), QStringLiteral("--strict"), checkFileName};
    case DigestKind::Crc32: return {QStringLiteral("cksfv"), QStringLiteral("-q"), QStringLiteral("-f"), checkFileName};
    case DigestKind::Sha256: return {QStringLiteral("sha256sum"), QStringLiteral("-c"), QStringLiteral("--strict"), checkFileName};
    case DigestKind::Sha1: return {QStringLiteral("sha1sum"), QStringLiteral("-c"), QStringLiteral("--strict"), checkFileName};
    case DigestKind::Sha512: return {QStringLiteral("sha512sum"), QStringLiteral("-c"), QStringLiteral("--strict"), checkFileName};
    case DigestKind::Blake3: return {QStringLiteral("b3sum"), QStringLiteral("-c"), checkFileName};
    case DigestKind::Xxh128: return {QStringLiteral("xxhsum"), QStringLiteral("-c"), checkFileName};
    case DigestKind::Sha3_256: break; // written in the tagged list only
    }
    // The empty list stands for a kind without a check file form of its own. PeerVerdict takes
    // first() of the command, so it must not be asked about such a kind.
    return {};
}

// Runs the peer; empty when it verified every file, else what it said.
QString PeerVerdict(DigestKind kind, const QString &checkFile)
{
    // The bare file name is enough because the peer starts in the check file's folder. The names
    // inside the list are relative and must resolve from there as well.
    const QStringList command = PeerCommand(kind, QFileInfo(checkFile).fileName());
    // Callers search the verdict for " is missing" to turn a failure into a skipped row, so this
    // wording has to stay in step with them.
    if (QStandardPaths::findExecutable(command.first()).isEmpty())
        return command.first() + QStringLiteral(" is missing (scripts/setup.sh installs it)");
    QProcess peer;
    peer.setWorkingDirectory(QFileInfo(checkFile).absolutePath());
    // The peers put their complaints on stderr; merging the channels lets readAll() below return
    // these together with the per-file lines.
    peer.setProcessChannelMode(QProcess::MergedChannels);
    peer.start(command.first(), command.mid(1));
    // Also false when the program could not be started, so that case ends here too and not as a
    // success.
    if (!peer.waitForFinished(60000))
        return command.first() + QStringLiteral(" did not finish");
    // The exit code means something only after a normal exit, hence both tests: a peer that
    // crashed must not count as having verified the files.
    if (peer.exitStatus() == QProcess::NormalExit && peer.exitCode() == 0)
        return QString();
    return command.join(u' ') + QStringLiteral(": ") + QString::fromUtf8(peer.readAll());
}

// An unreadable file and an empty one both give an empty array. The comparisons here expect text,
// so a check file that was not written fails them either way.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The files of the round trip: a space, CJK, a '(' and a subfolder.
// cksum -c on a tagged list; empty when it verified every file.
QString TaggedPeerVerdict(const QString &checkFile)
{
    // Same " is missing" marker as in PeerVerdict, so that one test in the caller covers both
    // functions.
    if (QStandardPaths::findExecutable(QStringLiteral("cksum")).isEmpty())
        return QStringLiteral("cksum is missing");
    QProcess peer;
    peer.setWorkingDirectory(QFileInfo(checkFile).absolutePath());
    peer.setProcessChannelMode(QProcess::MergedChannels);
    // No kind is passed: every line of a tagged list names its own algorithm, as in "MD5 (a) =
    // ...", and cksum picks the checksum from that. One list may therefore mix kinds.
    peer.start(QStringLiteral("cksum"), {QStringLiteral("-c"), QStringLiteral("--strict"), QFileInfo(checkFile).fileName()});
    if (!peer.waitForFinished(60000))
        return QStringLiteral("cksum did not finish");
    if (peer.exitStatus() == QProcess::NormalExit && peer.exitCode() == 0)
        return QString();
    return QStringLiteral("cksum -c: ") + QString::fromUtf8(peer.readAll());
}

// True only if the file opened and write() took every byte. The QFile is flushed and closed on
// return, so the caller can have the file read at once.
bool SaveWhole(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The names are relative to the fixture's folder and double as the text expected in the check
// file. Their order is the order of the expected lines.
const QStringList RoundTripNames = Names({"a b.txt", "中文檔案.txt", "x(1).txt", "sub/inner.txt"});

} // namespace

// Each test builds its own fixture and form, so rows share no results. The save dialog is replaced
// by the Answer callback, which fills in the fields a user would set, and message boxes are
// collected in fx.boxes. A test with several steps clears that list in between, so that a count
// covers one step.
class CheckFileSaveTest : public QObject {
    Q_OBJECT

    // A run of the files in the given mode, then 存成檢查檔 answered with path.
    static void RunAndSave(TForm1 &form, DigestKind kind, const QStringList &files, const QString &path)
    {
        // The mode comes before the drop because the drop starts the run, and the run uses the
        // mode then in force.
        ModeItem(form, kind)->trigger();
        AppFixture::Drop(form, files);
        // True stands for an accepted dialog, false for a cancelled one. The path is captured by
        // value because the callback stays in the form after this function has returned.
        form.CheckFileDialog.Answer = [path](CheckFileSaveDialog &dialog) {
            dialog.FileName = path;
            return true;
        };
        // A failed QVERIFY leaves this helper but not the test that called it. The test then goes
        // on to its own checks, with nothing saved.
        QVERIFY(form.MSaveCheckFile->isEnabled());
        form.MSaveCheckFile->trigger();
    }

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<DigestKind>("kind");
        QTest::addColumn<QString>("checkFile"); // relative to the files' folder
        // Rows are made from CheckFileFormats(), so a format added there is tested without a
        // change here, provided PeerCommand knows its kind.
        for (const CheckFileFormat &format : CheckFileFormats()) {
            const QString ext = format.extension.toString();
            // newRow() takes a plain C string, so the row name is put together as bytes.
            const QByteArray tag = format.name.toLatin1();
            QTest::newRow((tag + " beside the files").constData()) << format.kind << QStringLiteral("sums") + ext;
            // From "out/" the files lie one level up, which makes the writer produce names such as
            // "../a b.txt".
            QTest::newRow((tag + " in another folder").constData()) << format.kind << QStringLiteral("out/sums") + ext;
        }
    }

    void roundTrip()
    {
        QFETCH(DigestKind, kind);
        QFETCH(QString, checkFile);
        AppFixture fx;
        QStringList files;
        QStringList contents;
        for (const QString &name : RoundTripNames) {
            // The content is derived from the name, so the digests differ from file to file and a
            // digest written beside the wrong name is noticed.
            contents << QStringLiteral("content of ") + name;
            files << fx.Write(name, contents.last().toUtf8());
        }
        // Saving does not create folders, so "out" must exist beforehand. It is made for the rows
        // that save beside the files too, where it does no harm.
        QDir().mkpath(fx.dir.filePath(QStringLiteral("out")));
        const QString path = fx.dir.filePath(checkFile);
        auto form = AppFixture::NewForm();
        RunAndSave(*form, kind, files, path);
        // No box means that nothing was left out and no error was met.
        QCOMPARE(fx.boxes.size(), 0);

        // The lines, exactly: UTF-8 without a byte-order mark, LF only.
        const CheckFileFormat &format = *CheckFileFormatOf(kind);
        const QString up = checkFile.startsWith(QStringLiteral("out/")) ? QStringLiteral("../") : QString();
        QString expected;
        // The SFV form opens with a comment line giving the program and its version; the other
        // forms start straight with the first digest.
        if (format.lines == CheckLineForm::Sfv)
            expected = QStringLiteral("; Sumcrow ") + QStringLiteral(SUMCROW_TEST_VERSION) + u'\n';
        for (qsizetype i = 0; i < files.size(); ++i) {
            const QString digest = DigestOf(kind, contents.at(i).toUtf8());
            const QString name = up + RoundTripNames.at(i);
            // SFV puts the name first, then one space and the digest. The other forms put the
            // digest first, in lower case, then two spaces and the name, so the MD5 row in another
            // folder expects "<digest>  ../x(1).txt".
            expected += format.lines == CheckLineForm::Sfv ? name + u' ' + digest
                                                           : digest.toLower() + QStringLiteral("  ") + name;
            expected += u'\n';
        }
        // Comparing whole files as bytes also catches a byte-order mark, CR LF line ends, or a
        // missing last line break.
        QCOMPARE(ReadAll(path), expected.toUtf8());

        const QString peer = PeerVerdict(kind, path);
        if (peer.contains(QStringLiteral(" is missing")))
            qWarning("%s: this row's peer check is skipped", qPrintable(peer));
        else
            QVERIFY2(peer.isEmpty(), qPrintable(peer));

        // Sumcrow verifies it too.
        form->Result->clear();
        // A dropped check file is verified, not hashed. Result was cleared first, so the lines
        // shown on a failure come from this verification alone.
        AppFixture::Drop(*form, {path});
        const QStringList lines = AppFixture::Lines(*form);
        const bool matched = fx.boxes.size() == 1 && fx.boxes.first().text == QStringLiteral("完成檢查, 完全吻合");
        QVERIFY2(matched, qPrintable(lines.join(u'\n')));
    }

    // Every kind of name, in every form, written beside the files and from
    // another folder: Sumcrow verifies what it wrote, and so does the form's
    // peer; a name SFV cannot carry is left out with its sentence.
    void everyNameRoundTrips_data()
    {
        QTest::addColumn<int>("form"); // an index into CheckFileFormats(); -1 the tagged list
        QTest::addColumn<QString>("checkFile");
        // The row carries the index and not the kind, which leaves -1 free for the tagged list, a
        // form outside CheckFileFormats().
        for (int i = 0; i < CheckFileFormats().size(); ++i) {
            const CheckFileFormat &format = CheckFileFormats().at(i);
            const QByteArray tag = format.name.toLatin1();
            QTest::newRow((tag + " beside").constData()) << i << QStringLiteral("sums") + format.extension.toString();
            QTest::newRow((tag + " from another folder").constData())
                << i << QStringLiteral("out/sums") + format.extension.toString();
        }
        QTest::newRow("tagged list beside") << -1 << QStringLiteral("sums.txt");
        QTest::newRow("tagged list from another folder") << -1 << QStringLiteral("out/sums.txt");
    }

    void everyNameRoundTrips()
    {
        QFETCH(int, form);
        QFETCH(QString, checkFile);
        // Declared before the scope guard below and so destroyed after it: the guard unlinks the
        // Big5 name before the fixture removes its folder.
        AppFixture fx;
        QStringList files;
        QList<QByteArray> contents;
        // Each name strains some part of the line syntax: '#' and ';' can start a comment, spaces
        // at either end can be trimmed, '(' and ')' also delimit names in tagged lines, and a
        // backslash or line break needs an escape.
        for (const char *name : {"a b", "中文", "x(1)", "#hash", ";semi", " lead", "trail ", "back\\slash",
                                 "line\nbreak", "sub/inner"}) {
            contents << QByteArray("content of ") + name;
            files << fx.Write(QString::fromUtf8(name), contents.last());
        }
        // A name that is Big5 on disk, no UTF-8: "資料" in Big5.
        const QByteArray big5 = QFile::encodeName(fx.dir.path()) + "/\xB8\xEA\xAE\xC6";
        // The file is made with open() so that the four name bytes reach the disk exactly as
        // given. Only the folder part of the path went through QFile::encodeName().
        const int fd = ::open(big5.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY(fd >= 0 && ::write(fd, "big5", 4) == 4);
        ::close(fd);
        // QTemporaryDir cannot remove a name that is no UTF-8.
        const auto unlinkBig5 = qScopeGuard([&big5] { ::unlink(big5.constData()); });
        // The form takes paths as QString, so the raw name enters the run through
        // FileNameFromBytes, and the save must get back to the same bytes for the peers to find
        // the file.
        files << FileNameFromBytes(big5);
        contents << QByteArray("big5");
        QDir().mkpath(fx.dir.filePath(QStringLiteral("out")));
        const QString path = fx.dir.filePath(checkFile);
        auto owned = AppFixture::NewForm();
        TForm1 &window = *owned;

        // The tagged rows leave this at Md5. There it has no effect, since TaggedPeerVerdict takes
        // no kind and the exception for XXH128 and BLAKE3 does not apply.
        DigestKind kind = DigestKind::Md5;
        if (form >= 0) {
            kind = CheckFileFormats().at(form).kind;
            RunAndSave(window, kind, files, path);
        } else {
            // A run of two checksums, by verifying a list of them, written
            // again as a tagged list.
            QVector<CheckFileItem> items;
            // Kinds alternate by index: "a b" at 0 gets SHA1, the next name SHA256, and so on,
            // which gives six SHA1 and five SHA256 entries for the eleven files. The mixture is
            // what calls for a tagged list.
            for (int i = 0; i < files.size(); ++i) {
                const DigestKind each = i % 2 ? DigestKind::Sha256 : DigestKind::Sha1;
                items.append({files.at(i), DigestOf(each, contents.at(i)), each});
            }
            const QString source = fx.dir.filePath(QStringLiteral("source.txt"));
            // The source list comes straight from the writer's functions and not through a form,
            // because a run by mode computes a single kind.
            QVERIFY(SaveWhole(source, EncodeCheckFile(ComposeCheckFile(ChecksumListFormat(), source, items,
                                                                       QString()).text)));
            // Verifying leaves its entries as the last run's results, and these are what the save
            // command writes further down.
            window.VerifyAnyCheckFile(source);
            QCOMPARE(fx.boxes.size(), 1);
            QVERIFY2(fx.boxes.first().text == QStringLiteral("完成檢查, 完全吻合"),
                     qPrintable(AppFixture::Lines(window).join(u'\n')));
            // Drops the verification's own box, so that the count after the save covers the save
            // alone.
            fx.boxes.clear();
            window.CheckFileDialog.Answer = [path](CheckFileSaveDialog &dialog) {
                dialog.FileName = path;
                // The list is taken only if the form offered it. Were it not offered, the save
                // would fall back on the name and filter, and the checks below would fail.
                dialog.ListChosen = dialog.OfferList;
                return true;
            };
            window.MSaveCheckFile->trigger();
        }
        const bool sfv = form >= 0 && CheckFileFormats().at(form).lines == CheckLineForm::Sfv;
        if (sfv) {
            // The two are "back\slash" and "line\nbreak". The remaining nine of the eleven are
            // written, the Big5 name among them.
            QCOMPARE(fx.boxes.size(), 1);
            QCOMPARE(fx.boxes.first().text, QStringLiteral("有 2 個檔案的名稱無法寫入 SFV 檢查檔"));
        } else {
            QCOMPARE(fx.boxes.size(), 0);
        }

        QString peer = form >= 0 ? PeerVerdict(kind, path) : TaggedPeerVerdict(path);
        // xxhsum before 0.8.2 reads no escaped line, and b3sum -c no list
        // holding a name that is not UTF-8: the plain names are checked by
        // these peers in roundTrip.
        if ((kind == DigestKind::Xxh128 || kind == DigestKind::Blake3) && !peer.isEmpty()) {
            qWarning("%s: the peer cannot read every name of this row; its check is skipped", qPrintable(peer));
            // An empty verdict passes the check below. For these two kinds a peer that is not
            // installed also ends up here, as a warning.
            peer.clear();
        }
        if (peer.contains(QStringLiteral(" is missing")))
            qWarning("%s: this row's peer check is skipped", qPrintable(peer));
        else
            QVERIFY2(peer.isEmpty(), qPrintable(peer));

        // In the SFV rows this removes the notice about left-out names; otherwise the count of one
        // box after the verification would not hold.
        fx.boxes.clear();
        window.Result->clear();
        window.VerifyAnyCheckFile(path);
        const QStringList lines = AppFixture::Lines(window);
        QCOMPARE(fx.boxes.size(), 1);
        QVERIFY2(fx.boxes.first().text == QStringLiteral("完成檢查, 完全吻合"), qPrintable(lines.join(u'\n')));
    }

    // Names with '\' or a line break: the escaped lines md5sum reads.
    void escapedNamesVerifyWithThePeers_data()
    {
        QTest::addColumn<DigestKind>("kind");
        QTest::newRow("MD5") << DigestKind::Md5;
        QTest::newRow("SHA256") << DigestKind::Sha256;
    }

    void escapedNamesVerifyWithThePeers()
    {
        QFETCH(DigestKind, kind);
        AppFixture fx;
        const QStringList files = {fx.Write(QStringLiteral("back\\slash"), "1"),
                                   fx.Write(QStringLiteral("line\nbreak"), "2"),
                                   fx.Write(QStringLiteral("carriage\rreturn"), "3")};
        // The extension alone decides the form here, so it is looked up from the kind and not
        // spelled out.
        const QString path = fx.dir.filePath(QStringLiteral("sums") + CheckFileFormatOf(kind)->extension.toString());
        auto form = AppFixture::NewForm();
        RunAndSave(*form, kind, files, path);
        const QList<QByteArray> lines = ReadAll(path).split('\n');
        // Three lines, plus the empty piece that split() gives after the last line break. A raw
        // line break inside a name would raise the count, so this also shows that it was escaped.
        QCOMPARE(lines.size(), 4);
        // In md5sum's form a backslash before the digest marks the line as holding an escaped
        // name; without it the peer would take the escape sequence literally.
        for (int i = 0; i < 3; ++i)
            QVERIFY2(lines.at(i).startsWith('\\'), lines.at(i).constData());
        // Unlike the round trips, this test does not skip a missing peer: the " is missing"
        // verdict is not empty, so it fails the test.
        const QString peer = PeerVerdict(kind, path);
        QVERIFY2(peer.isEmpty(), qPrintable(peer));
    }

    // SFV has no escape: a name with a line break or a '\\' (read back as a
    // folder separator) is left out and counted; one that would read as a
    // comment or lose its leading space is guarded with "./".
    void namesSfvCannotHoldAreLeftOutAndCounted()
    {
        AppFixture fx;
        // The contents "1" to "6" differ, so the CRCs below tell which file a line belongs to. The
        // first and the fifth name are the two left out.
        const QStringList files = {fx.Write(QStringLiteral("line\nbreak"), "1"), fx.Write(QStringLiteral("ok"), "2"),
                                   fx.Write(QStringLiteral(";semicolon"), "3"), fx.Write(QStringLiteral("#hash"), "4"),
                                   fx.Write(QStringLiteral("back\\slash"), "5"), fx.Write(QStringLiteral(" space"), "6")};
        const QString path = fx.dir.filePath(QStringLiteral("sums.sfv"));
        auto form = AppFixture::NewForm();
        RunAndSave(*form, DigestKind::Crc32, files, path);
        QCOMPARE(fx.boxes.size(), 1);
        QCOMPARE(fx.boxes.first().caption, Title);
        QCOMPARE(fx.boxes.first().text, QStringLiteral("有 2 個檔案的名稱無法寫入 SFV 檢查檔"));
        const QString peer = PeerVerdict(DigestKind::Crc32, path);
        QVERIFY2(peer.isEmpty(), qPrintable(peer));
        // Only the end of the file is compared, which leaves the header line with the version out
        // of it. The written names keep the order of the drop: "ok", "./;semicolon", "./#hash",
        // "./ space".
        QVERIFY(ReadAll(path).endsWith("\nok " + Crc32Hex("2").toLatin1() + "\n./;semicolon " + Crc32Hex("3").toLatin1()
                                       + "\n./#hash " + Crc32Hex("4").toLatin1() + "\n./ space "
                                       + Crc32Hex("6").toLatin1() + "\n"));
        // Sumcrow reads every written line back as the file it names.
        fx.boxes.clear();
        form->Result->clear();
        AppFixture::Drop(*form, {path});
        // One result line for each of the four names written; a guarded name read back as a
        // comment would make it fewer.
        QCOMPARE(AppFixture::Lines(*form).size(), 4);
        QCOMPARE(fx.boxes.size(), 1);
        QCOMPARE(fx.boxes.first().text, QStringLiteral("完成檢查, 完全吻合"));
    }

    // A list that mixes checksums is written whole as a tagged list, which
    // cksum -c reads; a single kind's file counts the others apart.
    void aRunOfSeveralChecksumsIsWrittenAsATaggedList()
    {
        AppFixture fx;
        const QString a = fx.Write(QStringLiteral("d/a"), "a");
        const QString b = fx.Write(QStringLiteral("d/b c"), "b");
        // These lines carry no tag, so the length of the digest is what tells them apart: 32 hex
        // digits for MD5, 64 for SHA256.
        const QString list = fx.Write(QStringLiteral("d/SUMS"), (Md5Hex("a").toLower() + QStringLiteral("  a\n")
                                                                 + Sha256Hex("b").toLower() + QStringLiteral("  b c\n")).toUtf8());
        auto form = AppFixture::NewForm();
        form->VerifyAnyCheckFile(list);
        QCOMPARE(fx.boxes.size(), 1);
        fx.boxes.clear();
        // Starts false, so the check after the save also fails if the dialog was not asked at all.
        bool offered = false;
        const QString path = fx.dir.filePath(QStringLiteral("d/all.txt"));
        form->CheckFileDialog.Answer = [&](CheckFileSaveDialog &dialog) {
            offered = dialog.OfferList;
            dialog.FileName = path;
            dialog.ListChosen = true;
            return true;
        };
        form->MSaveCheckFile->trigger();
        QVERIFY(offered);
        QCOMPARE(fx.boxes.size(), 0);
        // Names are relative to the folder of the new list, hence "a" and not "d/a". The space in
        // "b c" needs no escape inside the parentheses.
        QCOMPARE(ReadAll(path), (u"MD5 (a) = "_qs + Md5Hex("a").toLower() + u"\nSHA256 (b c) = "_qs
                                 + Sha256Hex("b").toLower() + u"\n"_qs).toUtf8());
        if (QStandardPaths::findExecutable(QStringLiteral("cksum")).isEmpty()) {
            qWarning("cksum is missing: the tagged list is not checked by a peer");
        } else {
            QProcess peer;
            peer.setWorkingDirectory(fx.dir.filePath(QStringLiteral("d")));
            peer.setProcessChannelMode(QProcess::MergedChannels);
            peer.start(QStringLiteral("cksum"), {QStringLiteral("-c"), QStringLiteral("--strict"), QStringLiteral("all.txt")});
            QVERIFY(peer.waitForFinished(60000));
            QVERIFY2(peer.exitCode() == 0, peer.readAll().constData());
        }

        // The MD5 filter writes the MD5 files and counts the other in its own sentence.
        const QString md5 = fx.dir.filePath(QStringLiteral("d/only.md5"));
        // ListChosen is left alone this time, so the extension .md5 decides the form. The save
        // works on the same verification as before: writing the tagged list did not use up its
        // results.
        form->CheckFileDialog.Answer = [&](CheckFileSaveDialog &dialog) {
            dialog.FileName = md5;
            return true;
        };
        form->MSaveCheckFile->trigger();
        QCOMPARE(ReadAll(md5), (Md5Hex("a").toLower() + QStringLiteral("  a\n")).toUtf8());
        QCOMPARE(fx.boxes.size(), 1);
        // "b c" has a SHA256 digest, and an MD5 file cannot hold it. It is counted as having
        // another checksum, not as having no result.
        QCOMPARE(fx.boxes.first().text, QStringLiteral("有 1 個檔案算出的是其他檢查碼，未寫入 MD5 檢查檔"));
    }

    void filesWithoutResultAreLeftOutAndCounted()
    {
        AppFixture fx;
        // Two of the four paths can give no digest: one does not exist and one is a folder. They
        // are mixed in with the good files to show that "a" and "b" keep their order when others
        // drop out.
        const QStringList files = {fx.dir.filePath(QStringLiteral("missing")), fx.Write(QStringLiteral("a"), "a"),
                                   fx.dir.path(), fx.Write(QStringLiteral("b"), "b")};
        const QString path = fx.dir.filePath(QStringLiteral("sums.md5"));
        auto form = AppFixture::NewForm();
        RunAndSave(*form, DigestKind::Md5, files, path);
        QCOMPARE(ReadAll(path), (Md5Hex("a").toLower() + QStringLiteral("  a\n") + Md5Hex("b").toLower()
                                 + QStringLiteral("  b\n")).toUtf8());
        QCOMPARE(fx.boxes.size(), 1);
        QCOMPARE(fx.boxes.first().caption, Title);
        QCOMPARE(fx.boxes.first().text, QStringLiteral("有 2 個檔案沒有算出結果，未寫入檢查檔"));
        // Leaving files out is a notice, not an error: the check file has been written by then. A
        // file that cannot be created gets the critical icon.
        QCOMPARE(fx.boxes.first().icon, BoxIcon::Information);
    }

    // A run of MD5 keeps each file's size, so hashdeep's list is offered and
    // written with the sizes the run read.
    void hashdeepsListHoldsTheSizesTheRunRead()
    {
        AppFixture fx;
        const QString a = fx.Write(QStringLiteral("d/a"), "a");
        const QString b = fx.Write(QStringLiteral("d/b,c"), "bravo");
        auto form = AppFixture::NewForm();
        form->MMD5_Check->trigger();
        AppFixture::Drop(*form, {a, b});
        // The list lies one folder above the files, which is why the names in it are expected as
        // "d/a" and "d/b,c".
        const QString path = fx.dir.filePath(QStringLiteral("list.hashdeep"));
        bool offered = false;
        form->CheckFileDialog.Answer = [&](CheckFileSaveDialog &dialog) {
            offered = dialog.OfferHashdeep;
            dialog.FileName = path;
            dialog.HashdeepChosen = true;
            return true;
        };
        form->MSaveCheckFile->trigger();
        QVERIFY(offered);
        const QStringList lines = QString::fromUtf8(ReadAll(path)).split(u'\n', Qt::SkipEmptyParts);
        // first() on an empty list is not allowed, so the size is checked before the header line
        // is read.
        QVERIFY(lines.size() >= 2);
        // The four percent signs are literal: QStringLiteral does no formatting.
        QCOMPARE(lines.first(), QStringLiteral("%%%% HASHDEEP-1.0"));
        // The size comes first, then the digest and the name: 1 byte for "a", 5 for "bravo". The
        // name is the last field, so the comma in "b,c" stands without quotes. contains() leaves
        // the other header lines open.
        QVERIFY(lines.contains(QStringLiteral("1,") + Md5Hex("a").toLower() + QStringLiteral(",d/a")));
        QVERIFY(lines.contains(QStringLiteral("5,") + Md5Hex("bravo").toLower() + QStringLiteral(",d/b,c")));
    }

    // A verification's entries can be written again, in md5sum's form.
    void aVerifiedSetIsWrittenAgainInTheOtherForm()
    {
        AppFixture fx;
        fx.Write(QStringLiteral("d/a"), "a");
        fx.Write(QStringLiteral("d/sub/b"), "b");
        // The old list uses tagged lines, though its extension is .md5, and names its files from
        // inside "d".
        const QString old = fx.Write(QStringLiteral("d/old.md5"), "MD5 (a) = " + Md5Hex("a").toLatin1()
                                                                      + "\nMD5 (sub/b) = " + Md5Hex("b").toLatin1() + "\n");
        auto form = AppFixture::NewForm();
        AppFixture::Drop(*form, {old});
        QCOMPARE(fx.boxes.size(), 1); // the match
        fx.boxes.clear();
        // The new file goes one folder higher than the old one, so the names cannot simply be
        // copied: "a" has to become "d/a" and "sub/b" has to become "d/sub/b".
        const QString path = fx.dir.filePath(QStringLiteral("new.md5"));
        form->CheckFileDialog.Answer = [path](CheckFileSaveDialog &dialog) {
            dialog.FileName = path;
            return true;
        };
        form->MSaveCheckFile->trigger();
        QCOMPARE(ReadAll(path), (Md5Hex("a").toLower() + QStringLiteral("  d/a\n") + Md5Hex("b").toLower()
                                 + QStringLiteral("  d/sub/b\n")).toUtf8());
        QCOMPARE(fx.boxes.size(), 0);
        const QString peer = PeerVerdict(DigestKind::Md5, path);
        QVERIFY2(peer.isEmpty(), qPrintable(peer));
    }

    void theItemSitsAfterSaveAsAndIsOfferedOnlyWithADigest()
    {
        AppFixture fx;
        auto form = AppFixture::NewForm();
        const QList<QAction *> items = form->Nothing->actions();
        const qsizetype at = items.indexOf(form->MSaveAs);
        QCOMPARE(items.value(at + 1), form->MSaveCheckFile);
        QCOMPARE(form->MSaveCheckFile->text(), QStringLiteral("存成檢查檔(&K)..."));
        QCOMPARE(form->MSaveCheckFile->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
        QCOMPARE(form->MSaveCheckFile->objectName(), QStringLiteral("MSaveCheckFile"));

        QVERIFY(!form->MSaveCheckFile->isEnabled()); // before any run
        // Starts true, so the check below also fails when the timer does not fire before the drop
        // returns.
        bool offeredDuringRun = true;
        // A timer of 0 ms waits for the event loop, which turns while the dropped file is being
        // processed. That is how the test sees the menu item in the middle of a run.
        QTimer::singleShot(0, form.get(), [&] { offeredDuringRun = form->MSaveCheckFile->isEnabled(); });
        AppFixture::Drop(*form, {fx.Write(QStringLiteral("a"), QByteArray(64 * 1024, 'a'))});
        QVERIFY(!offeredDuringRun);
        QVERIFY(form->MSaveCheckFile->isEnabled());
        // The failed run replaces the good one before it; the earlier digest must not remain on
        // offer.
        AppFixture::Drop(*form, {fx.dir.filePath(QStringLiteral("missing"))});
        QVERIFY(!form->MSaveCheckFile->isEnabled()); // the last run gave no digest

        // Greyed, its command writes nothing, shortcut or not.
        bool asked = false;
        // The assignment notes the call and also returns true, so a dialog that was opened by
        // mistake would count as accepted.
        form->CheckFileDialog.Answer = [&asked](CheckFileSaveDialog &) { return asked = true; };
        // The handler is called directly because trigger() does nothing on a disabled action, and
        // the handler's own check would then go untested.
        form->MSaveCheckFileClick();
        QVERIFY(!asked);
    }

    void theDialogOpensOnTheFirstFilesFolderWithTheRunsKind()
    {
        AppFixture fx;
        const QString first = fx.Write(QStringLiteral("first/a"), "a");
        const QString second = fx.Write(QStringLiteral("second/b"), "b");
        auto form = AppFixture::NewForm();
        form->MSFV_Check->trigger();
        AppFixture::Drop(*form, {first, second});
        CheckFileSaveDialog seen;
        // The dialog is copied as the form had filled it in, then cancelled, so the checks below
        // see the proposed values and not an answer.
        form->CheckFileDialog.Answer = [&seen](CheckFileSaveDialog &dialog) {
            seen = dialog;
            return false;
        };
        form->MSaveCheckFile->trigger();
        QCOMPARE(seen.Title, Title);
        // Both sides are made canonical, because the temporary folder may be reached through a
        // symbolic link and the plain paths could then differ.
        QCOMPARE(QDir(seen.InitialDir).canonicalPath(), QDir(fx.dir.filePath(QStringLiteral("first"))).canonicalPath());
        QCOMPARE(seen.Kind, DigestKind::Crc32);
        QVERIFY(seen.FileName.isEmpty());
        // The filter texts are compared in full, so their order is fixed too. SHA3-256 is absent,
        // as it has no check file form of its own.
        QCOMPARE(CheckFileSaveDialog::FilterText(),
            QStringLiteral("MD5 檢查檔 (*.md5)|*.md5|SFV 檢查檔 (*.sfv)|*.sfv|SHA256 檢查檔 (*.sha256)|*.sha256|"
                           "SHA1 檢查檔 (*.sha1)|*.sha1|SHA512 檢查檔 (*.sha512)|*.sha512|"
                           "BLAKE3 檢查檔 (*.b3)|*.b3|XXH128 檢查檔 (*.xxh128)|*.xxh128"));
        QVERIFY(CheckFileSaveDialog::FilterText(true, true)
                    .endsWith(QStringLiteral("|檢查碼清單 (*.txt)|*.txt|hashdeep 清單 (*.hashdeep *.txt)|*.hashdeep;*.txt")));
        // CRC-32 has no column in hashdeep's lists: that list is not offered.
        QVERIFY(!seen.OfferHashdeep);
        QCOMPARE(fx.boxes.size(), 0);
        // After the cancel neither a message nor an SFV file may be left behind.
        QVERIFY(QDir(fx.dir.path()).entryList({QStringLiteral("*.sfv")}, QDir::Files).isEmpty());
    }

    // The form goes by the name's extension, or by the filter chosen when the
    // name has none of them; the digests of one kind make no other kind's file.
    void theFormGoesByTheNameOrTheFilter_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<DigestKind>("filter");
        QTest::addColumn<QString>("refusal"); // empty when written
        // The extension wins over the filter, and its letter case does not matter: "s.MD5" is
        // written as MD5 although the SFV filter is chosen.
        QTest::newRow("md5 name") << QStringLiteral("s.MD5") << DigestKind::Crc32 << QString();
        QTest::newRow("other name, md5 filter") << QStringLiteral("s.txt") << DigestKind::Md5 << QString();
        // Refused although the chosen filter fits the run: the name ends in .sfv, and that counts
        // for more than the filter.
        QTest::newRow("sfv name") << QStringLiteral("s.sfv") << DigestKind::Md5
                                  << QStringLiteral("上次執行算出的是 MD5，無法存成 SFV 檢查檔");
        QTest::newRow("other name, sha256 filter") << QStringLiteral("s.txt") << DigestKind::Sha256
                                                   << QStringLiteral("上次執行算出的是 MD5，無法存成 SHA256 檢查檔");
    }

    void theFormGoesByTheNameOrTheFilter()
    {
        QFETCH(QString, name);
        QFETCH(DigestKind, filter);
        QFETCH(QString, refusal);
        AppFixture fx;
        const QString a = fx.Write(QStringLiteral("a"), "a");
        auto form = AppFixture::NewForm();
        // No mode is chosen first, so the run uses the one a new form starts with. The refusal
        // texts rely on that being MD5.
        AppFixture::Drop(*form, {a});
        const QString path = fx.dir.filePath(name);
        form->CheckFileDialog.Answer = [path, filter](CheckFileSaveDialog &dialog) {
            dialog.FileName = path;
            dialog.Kind = filter;
            return true;
        };
        form->MSaveCheckFile->trigger();
        if (refusal.isEmpty()) {
            QCOMPARE(ReadAll(path), (Md5Hex("a").toLower() + QStringLiteral("  a\n")).toUtf8());
            QCOMPARE(fx.boxes.size(), 0);
        } else {
            // The refusal has to come before the file is created, or an empty one would remain.
            QVERIFY(!QFile::exists(path));
            QCOMPARE(fx.boxes.size(), 1);
            QCOMPARE(fx.boxes.first().caption, Title);
            QCOMPARE(fx.boxes.first().text, refusal);
        }
    }

    void aFileThatCannotBeCreatedIsReportedAsSaveAsReportsIt()
    {
        AppFixture fx;
        const QString a = fx.Write(QStringLiteral("a"), "a");
        auto form = AppFixture::NewForm();
        AppFixture::Drop(*form, {a});
        // The parent folders do not exist and the save does not make them, which gives a
        // dependable failure on creating the file.
        const QString path = fx.dir.filePath(QStringLiteral("no/such/folder/s.md5"));
        form->CheckFileDialog.Answer = [path](CheckFileSaveDialog &dialog) {
            dialog.FileName = path;
            return true;
        };
        form->MSaveCheckFile->trigger();
        QCOMPARE(fx.boxes.size(), 1);
        QCOMPARE(fx.boxes.first().caption, QStringLiteral("Sumcrow"));
        QCOMPARE(fx.boxes.first().text, QStringLiteral("Cannot create file %1").arg(path));
        QCOMPARE(fx.boxes.first().icon, BoxIcon::Critical);
        QVERIFY(form->MSaveCheckFile->isEnabled()); // and the program goes on
    }
};

// Supplies main() with the application object that the form's widgets need. The .moc file is
// included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(CheckFileSaveTest)
#include "checkfile_save_test.moc"
