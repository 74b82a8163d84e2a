// Files that are not regular files where the settings are kept or a save
// goes: a device node, a FIFO, a socket, and a link to each of the first two. Nothing is read from them
// (a FIFO would hold the start-up for ever) and nothing replaces them: the
// settings store counts as one that cannot be written, and 另存新檔 and
// 存成檢查檔 refuse them with a message. A link to a regular file is still
// followed. The device is a node of our own in a temporary folder with the
// null device's numbers; where no node can be made (not root), a link to
// /dev/null, which a save could then not replace either.
#include "AppFixture.h"
#include "SaveFile.h"
#include "SaveTargetDialog.h"
#include "SettingsStore.h"

#include <QAction>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace {

enum class Kind { Device, Fifo, LinkToDevice, LinkToFifo, Socket };

// A socket bound at path; closed at once, its node stays.
bool MakeSocket(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address {};
    if (size_t(name.size()) >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

struct Special {
    QString path;   // what the settings or the save point at
    QString target; // the node itself
    Kind kind;
};

// The node at `where` (or, for the link kinds, a node in `dir` and a link
// to it at `where`).
bool Make(Kind kind, const QString &where, const QDir &dir, Special *out)
{
    if (kind == Kind::Socket) {
        QFile::remove(where);
        *out = {where, where, kind};
        return MakeSocket(where);
    }
    const bool link = kind == Kind::LinkToDevice || kind == Kind::LinkToFifo;
    const bool device = kind == Kind::Device || kind == Kind::LinkToDevice;
    QString node = link ? dir.filePath(device ? QStringLiteral("node") : QStringLiteral("fifo")) : where;
    QFile::remove(node);
    bool made = device ? ::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0
                       : ::mkfifo(QFile::encodeName(node).constData(), 0666) == 0;
    if (!made && device) {
        // Not allowed to make a node: the null device itself, through a link
        // (a replacement of it would fail without root as well).
        node = QStringLiteral("/dev/null");
        made = link || QFile::link(node, where);
        if (!link && made) {
            *out = {where, node, kind};
            return true;
        }
    }
    if (!made)
        return false;
    if (link && !QFile::link(node, where))
        return false;
    *out = {where, node, kind};
    return true;
}

// Whether the node is still what it was made as.
bool Intact(const Special &special)
{
    struct stat st {};
    if (::stat(QFile::encodeName(special.target).constData(), &st) != 0)
        return false;
    const bool device = special.kind == Kind::Device || special.kind == Kind::LinkToDevice;
    if (special.kind == Kind::Socket)
        return S_ISSOCK(st.st_mode);
    if (device ? !S_ISCHR(st.st_mode) || st.st_rdev != makedev(1, 3) : !S_ISFIFO(st.st_mode))
        return false;
    if (special.path != special.target) {
        struct stat lst {};
        if (::lstat(QFile::encodeName(special.path).constData(), &lst) != 0 || !S_ISLNK(lst.st_mode))
            return false;
    }
    return true;
}

void Remove(const Special &special)
{
    QFile::remove(special.path);
    if (special.target != special.path && special.target != QStringLiteral("/dev/null"))
        QFile::remove(special.target);
}

void AddKinds()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("device node") << int(Kind::Device);
    QTest::newRow("FIFO") << int(Kind::Fifo);
    QTest::newRow("link to a device node") << int(Kind::LinkToDevice);
    QTest::newRow("link to a FIFO") << int(Kind::LinkToFifo);
    QTest::newRow("socket") << int(Kind::Socket);
}

} // namespace

class SpecialFilesTest : public QObject {
    Q_OBJECT

private slots:
    void theStoreIsFoundWithoutOpeningIt()
    {
        AppFixture fx;
        QCOMPARE(SettingsStore::FileName(), AppFixture::SettingsPath());
    }

    void settingsFileThatIsNoRegularFileCannotBeWritten_data() { AddKinds(); }

    void settingsFileThatIsNoRegularFileCannotBeWritten()
    {
        QFETCH(int, kind);
        AppFixture fx;
        const QString path = AppFixture::SettingsPath();
        QFile::remove(path);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        Special special;
        QVERIFY(Make(Kind(kind), path, QDir(fx.dir.path()), &special));
        {
            // The start-up is not held by the FIFO, stores nothing and says
            // the store cannot be written.
            auto form = AppFixture::NewForm();
            QVERIFY(Intact(special));
            QVERIFY(!fx.boxes.isEmpty());
            QVERIFY(fx.boxes.first().text.startsWith(QStringLiteral("Failed to create key")));
            QVERIFY(!form->ClearScreenEveryTime && !form->MClearScreen->isChecked());
            QVERIFY(form->ShowPath && form->MShowPath->isChecked());

            // A toggle changes the option on screen and says so again.
            fx.boxes.clear();
            form->MClearScreen->trigger();
            QVERIFY(form->ClearScreenEveryTime && form->MClearScreen->isChecked());
            QCOMPARE(fx.boxes.size(), 1);
            QVERIFY(fx.boxes.first().text.startsWith(QStringLiteral("Failed to create key")));

            // The last folder of a choice is not stored either; the run goes on.
            fx.boxes.clear();
            const QString file = fx.Write(QStringLiteral("a.bin"), "a");
            form->OpenDialog1.Answer = [&](TOpenDialog &d) { d.Files = {file}; d.FileName = file; return true; };
            form->MNew->trigger();
            QCOMPARE(fx.boxes.size(), 1);
            QVERIFY(fx.boxes.first().text.startsWith(QStringLiteral("Failed to create key")));
            QCOMPARE(AppFixture::Lines(*form).size(), 1);
            QVERIFY(Intact(special));
        }
        QVERIFY(Intact(special)); // nor when the window goes
        Remove(special);
    }

    // Once the node is gone, the same window stores again: the store is
    // checked at each write, not only when opened.
    void aStoreThatBecomesRegularAgainIsWritten()
    {
        AppFixture fx;
        const QString path = AppFixture::SettingsPath();
        QFile::remove(path);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        Special special;
        QVERIFY(Make(Kind::Fifo, path, QDir(fx.dir.path()), &special));
        auto form = AppFixture::NewForm();
        Remove(special);
        fx.boxes.clear();
        form->MShowPath->trigger();
        QVERIFY(fx.boxes.isEmpty());
        QCOMPARE(AppFixture::Stored(QStringLiteral("ResultShowPath")).toString(), QStringLiteral("false"));
        QVERIFY(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
    }

    // Dotfile managers link the settings file: the link is followed and
    // stays a link.
    void aLinkToARegularFileIsFollowed()
    {
        AppFixture fx;
        const QString path = AppFixture::SettingsPath();
        QFile::remove(path);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        const QString real = fx.Write(QStringLiteral("dotfiles/Sumcrow.conf"), "");
        QVERIFY(QFile::link(real, path));
        {
            auto form = AppFixture::NewForm();
            QVERIFY(fx.boxes.isEmpty());
            form->MShowPath->trigger();
            QVERIFY(fx.boxes.isEmpty());
        }
        QVERIFY(QFileInfo(path).isSymLink());
        QSettings stored(real, QSettings::IniFormat);
        QCOMPARE(stored.value(QStringLiteral("Version")).toString(), QStringLiteral("Version 0.14"));
        QCOMPARE(stored.value(QStringLiteral("ResultShowPath")).toString(), QStringLiteral("false"));
        QFile::remove(path);
    }

    void savesRefuseWhatIsNoRegularFile_data() { AddKinds(); }

    void savesRefuseWhatIsNoRegularFile()
    {
        QFETCH(int, kind);
        AppFixture fx;
        const QString a = fx.Write(QStringLiteral("a"), "a");
        Special special;
        QVERIFY(Make(Kind(kind), fx.dir.filePath(QStringLiteral("out")), QDir(fx.dir.path()), &special));
        auto form = AppFixture::NewForm();
        AppFixture::Drop(*form, {a});
        fx.boxes.clear();

        // 另存新檔
        form->SaveDialog1.Answer = [&](TSaveDialog &d) { d.FileName = special.path; return true; };
        form->MSaveAs->trigger();
        QCOMPARE(fx.boxes.size(), 1);
        QCOMPARE(fx.boxes.first().caption, QStringLiteral("另存新檔"));
        QCOMPARE(fx.boxes.first().text, NotRegularFileText(special.path));
        QVERIFY(Intact(special));

        // 存成檢查檔
        fx.boxes.clear();
        form->CheckFileDialog.Answer = [&](CheckFileSaveDialog &d) { d.FileName = special.path; return true; };
        form->MSaveCheckFile->trigger();
        QCOMPARE(fx.boxes.size(), 1);
        QCOMPARE(fx.boxes.first().caption, QStringLiteral("存成檢查檔"));
        QCOMPARE(fx.boxes.first().text, NotRegularFileText(special.path));
        QVERIFY(Intact(special));

        // The save itself, should anything reach it.
        bool raised = false;
        try {
            SaveFileWhole(special.path, "x");
        } catch (const AppError &error) {
            raised = error.Text == QStringLiteral("Cannot create file %1").arg(special.path);
        }
        QVERIFY(raised);
        QVERIFY(Intact(special));

        // The save dialog itself refuses the name and stays open, before it
        // could ask about replacing the file.
        fx.boxes.clear();
        SaveTargetDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setOption(QFileDialog::DontConfirmOverwrite); // a failed refusal shows as accepted
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setWindowTitle(QStringLiteral("另存新檔"));
        dialog.setDirectory(fx.dir.path());
        dialog.selectFile(special.path);
        dialog.setResult(QDialog::Rejected);
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(fx.boxes.size(), 1);
        QCOMPARE(fx.boxes.first().text, NotRegularFileText(special.path));
        QVERIFY(Intact(special));
        Remove(special);
    }

    // A regular file is still offered as before.
    void theSaveDialogAcceptsARegularFile()
    {
        AppFixture fx;
        const QString out = fx.Write(QStringLiteral("out.txt"), "old");
        SaveTargetDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDirectory(fx.dir.path());
        dialog.selectFile(out);
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(fx.boxes.isEmpty());
    }
};

QTEST_MAIN(SpecialFilesTest)
#include "special_files_test.moc"
