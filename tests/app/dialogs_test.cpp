// The dialogs as a user sees them: the filters of the open and save dialogs
// labelled exactly as the program names them, their words in Traditional
// Chinese, and the font dialog with its colour chooser.
#include "AppFixture.h"
#include "FileDialogColumns.h"
#include "FileDialogListing.h"
#include "FontColorDialog.h"
#include "PaneFont.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QFileSystemModel>
#include <QListView>
#include <QMimeDatabase>
#include <QTimer>
#include <QTreeView>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

QStringList ComboItems(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

} // namespace

class DialogsTest : public QObject {
    Q_OBJECT

private slots:
    void filterLabelsReadAsGiven_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("open") << false
                              << Names({"All Files(*.*)", "EZCD Image Files(*.iso)",
                                             "Nero Image Files(*.nrg)", "Cdrwin Image Files(*.bin)"});
        QTest::newRow("save") << true << Names({"All Files(*.*)", "Text Files(*.txt)"});
    }

    void filterLabelsReadAsGiven()
    {
        QFETCH(bool, save);
        QFETCH(QStringList, labels);
        AppFixture fx;
        fx.Write(QStringLiteral("a.iso"), "x");
        fx.Write(QStringLiteral("b.txt"), "x");
        auto form = AppFixture::NewForm();
        QString filter;
        int index = 0;
        form->OpenDialog1.Answer = [&](TOpenDialog &d) { filter = d.Filter; index = d.FilterIndex; return false; };
        form->SaveDialog1.Answer = [&](TSaveDialog &d) { filter = d.Filter; index = d.FilterIndex; return false; };
        (save ? form->MSaveAs : form->MNew)->trigger();

        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        SetUpFileDialog(dialog, QStringLiteral("t"), fx.dir.path(), filter, index);
        const auto *types = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        QVERIFY(types);
        QCOMPARE(ComboItems(types), labels);
        QCOMPARE(types->currentIndex(), 0);
        // The labels are only labels: the second filter still lists its files.
        dialog.selectNameFilter(dialog.nameFilters().at(1));
        const QString pattern = save ? QStringLiteral("*.txt") : QStringLiteral("*.iso");
        QCOMPARE(dialog.nameFilters().at(1).endsWith(u'(' + pattern + u')'), true);
    }

    // Words Qt's Traditional Chinese catalogue lacks come from the program's.
    void fileDialogWordsAreTraditionalChinese()
    {
        AppFixture fx;
        fx.Write(QStringLiteral("a.txt"), "abc");
        QDir(fx.dir.path()).mkdir(QStringLiteral("sub"));
        auto form = AppFixture::NewForm(); // brings the program's texts
        QCOMPARE(QCoreApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms"),
                 QStringLiteral("資料夾"));
        QCOMPARE(QCoreApplication::translate("QAbstractFileIconProvider", "Drive"), QStringLiteral("磁碟機"));

        // A time of day after noon, set on the file: the date column reads it
        // as 下午, with no stray letter of the locale's pattern.
        const QString aTxt = fx.dir.filePath(QStringLiteral("a.txt"));
        {
            QFile touched(aTxt);
            QVERIFY(touched.open(QIODevice::ReadWrite));
            QVERIFY(touched.setFileTime(QDateTime(QDate(2026, 12, 17), QTime(21, 4)),
                                        QFileDevice::FileModificationTime));
        }
        fx.Write(QStringLiteral("big.bin"), QByteArray(5000, 'x'));

        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        SetUpFileDialog(dialog, QStringLiteral("t"), fx.dir.path(), QStringLiteral("All Files(*.*)|*.*"), 1);
        dialog.setViewMode(QFileDialog::Detail);
        dialog.show();
        auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
        QVERIFY(view);
        // The text a cell is drawn with, by the delegate of its column.
        auto cell = [view](const QString &name, int column) {
            const QAbstractItemModel *model = view->model();
            for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
                if (model->index(row, 0, view->rootIndex()).data().toString() != name)
                    continue;
                const QModelIndex index = model->index(row, column, view->rootIndex());
                if (auto *columns = qobject_cast<FileDialogColumns *>(view->itemDelegateForColumn(column)))
                    return columns->CellText(index);
                return index.data().toString();
            }
            return QString();
        };
        QTRY_COMPARE(cell(QStringLiteral("a.txt"), 1), QStringLiteral("3 位元組"));
        QTRY_COMPARE(cell(QStringLiteral("big.bin"), 1), QStringLiteral("4.88 KiB"));
        QTRY_COMPARE(cell(QStringLiteral("sub"), 1), QString());
        QTRY_COMPARE(cell(QStringLiteral("sub"), 2), QStringLiteral("資料夾"));
        // A file's type is the description its name gives, as Qt words it.
        QTRY_COMPARE(cell(QStringLiteral("a.txt"), 2),
                     QMimeDatabase().mimeTypeForName(QStringLiteral("text/plain")).comment());
        QTRY_COMPARE(cell(QStringLiteral("a.txt"), 3), QStringLiteral("2026/12/17 下午9:04"));
    }

    // Names typed into the open dialog's name box, as a person types them,
    // key by key: every file named is chosen, in the order typed. The dialog
    // selects and deselects files while the text grows, so whether a fault
    // there shows depends on the lengths typed: a few lengths are tried.
    void typedNamesAreAllChosen_data()
    {
        QTest::addColumn<bool>("fullPaths");
        QTest::addColumn<QString>("second");
        for (const char *second : {"b.bin", "be.bin", "bet.bin", "beta.bin"})
            QTest::addRow("quoted full paths, %s", second) << true << QString::fromLatin1(second);
        QTest::newRow("quoted names") << false << QStringLiteral("beta.bin");
    }

    void typedNamesAreAllChosen()
    {
        QFETCH(bool, fullPaths);
        QFETCH(QString, second);
        AppFixture fx;
        fx.Write(QStringLiteral("alpha.iso"), "a");
        fx.Write(second, "b");
        auto form = AppFixture::NewForm();
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        SetUpFileDialog(dialog, QStringLiteral("t"), fx.dir.path(), QStringLiteral("All Files(*.*)|*.*"), 1);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setFocus();
        QTRY_VERIFY(name->hasFocus());
        const QString folder = fullPaths ? fx.dir.path() + u'/' : QString();
        QTest::keyClicks(name, u'"' + folder + QStringLiteral("alpha.iso\" \"") + folder + second + u'"');
        QCOMPARE(dialog.selectedFiles(),
                 QStringList({fx.dir.filePath(QStringLiteral("alpha.iso")), fx.dir.filePath(second)}));
    }

    // The dialogs list a folder without opening any of its files: the files'
    // types and icons come from their names. Names that leave the type open
    // (no extension, an unknown one, one that several types share) were
    // read, once for the icon and once for the type, on the window's
    // thread, which held the window up for seconds on a folder of 100,000
    // files. Opens are seen as the system reports them (inotify).
    void listingOpensNoFile()
    {
        AppFixture fx;
        auto form = AppFixture::NewForm();
        const QStringList names = {QStringLiteral("notes"), QStringLiteral("data.zzunknown"),
                                   QStringLiteral("disc.iso"), QStringLiteral("a.txt")};
        for (const QString &name : names)
            fx.Write(name, QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, 'x'));
        const int watch = inotify_init1(IN_NONBLOCK);
        QVERIFY(watch >= 0);
        QVERIFY(inotify_add_watch(watch, QFile::encodeName(fx.dir.path()).constData(), IN_OPEN) >= 0);

        for (const bool folderDialog : {false, true}) {
            QFileDialog dialog;
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            if (folderDialog) {
                dialog.setFileMode(QFileDialog::Directory);
                dialog.setOption(QFileDialog::ShowDirsOnly);
            }
            SetUpFileDialog(dialog, QStringLiteral("t"), fx.dir.path(), QStringLiteral("All Files(*.*)|*.*"), 1);
            dialog.setViewMode(QFileDialog::Detail);
            QSignalSpy listed(dialog.findChild<QFileSystemModel *>(), &QFileSystemModel::directoryLoaded);
            dialog.show();
            QTRY_VERIFY(!listed.isEmpty());
            auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
            QVERIFY(view);
            if (!folderDialog)
                QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), int(names.size()));
            for (int i = 0; i < 5; ++i) {
                QCoreApplication::processEvents();
                QTest::qWait(20);
            }
        }

        QStringList opened;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = read(watch, buffer, sizeof buffer)) > 0;) {
            for (char *at = buffer; at < buffer + got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(at);
                if (!(event->mask & IN_ISDIR) && event->len > 0)
                    opened << QFile::decodeName(event->name);
                at += sizeof(inotify_event) + event->len;
            }
        }
        close(watch);
        QCOMPARE(opened, QStringList());
    }

    // A dialog that lists every file opens on a folder of very many files in
    // the folder above, that folder chosen, its name in the name box ready
    // to be typed over: listing and sorting that many names would hold the
    // window up for seconds. A folder of fewer opens as it is.
    void bigFolderOpensInTheFolderAbove_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("above");
        QTest::newRow("as many as shown") << 3 << false;
        QTest::newRow("one more") << 4 << true;
    }

    void bigFolderOpensInTheFolderAbove()
    {
        QFETCH(int, entries);
        QFETCH(bool, above);
        AppFixture fx;
        const QString folder = fx.dir.filePath(QStringLiteral("many"));
        for (int i = 0; i < entries - 1; ++i)
            fx.Write(QStringLiteral("many/f%1.iso").arg(i), "x");
        QDir(folder).mkdir(QStringLiteral(".hidden folder")); // hidden entries count too
        const QString expected = above ? QDir::toNativeSeparators(fx.dir.path()) : folder;
        QCOMPARE(FileDialogListing::StartFolder(folder, 3), expected);
        QCOMPARE(FileDialogListing::StartFolder(folder + u'/', 3), above ? expected : folder + u'/');
    }

    void startFolderOfRootMissingAndEmpty_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("root") << QStringLiteral("/");
        QTest::newRow("missing") << QStringLiteral("/no/such/folder");
        QTest::newRow("empty") << QString();
    }

    void startFolderOfRootMissingAndEmpty()
    {
        QFETCH(QString, folder);
        QCOMPARE(FileDialogListing::StartFolder(folder, 0), folder);
    }

    // The real open dialog on a folder of more entries than a dialog shows.
    void openDialogOnABigFolderStartsAbove()
    {
        AppFixture fx;
        const QString folder = fx.dir.filePath(QStringLiteral("many"));
        QDir().mkpath(folder);
        for (int i = 0; i <= FileDialogListing::MaxShownEntries; ++i)
            QFile(folder + QStringLiteral("/f%1.iso").arg(i)).open(QIODevice::WriteOnly);
        auto form = AppFixture::NewForm();
        TOpenDialog open;
        open.Filter = QStringLiteral("All Files(*.*)|*.*");
        open.InitialDir = folder + u'/';
        open.Title = QStringLiteral("選取映像檔位置");
        QString shown, nameBox, selectedText;
        QStringList selected;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            shown = dialog->directory().absolutePath();
            selected = dialog->selectedFiles();
            if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))) {
                nameBox = name->text();
                selectedText = name->selectedText();
            }
            dialog->reject();
        });
        QVERIFY(!open.Execute(form.get()));
        QCOMPARE(shown, fx.dir.path());
        QCOMPARE(selected, QStringList({folder}));
        QCOMPARE(nameBox, QStringLiteral("many"));
        QCOMPARE(selectedText, QStringLiteral("many"));
    }

    void fontDialogOffersTheColourAndKeepsIt()
    {
        AppFixture fx;
        auto form = AppFixture::NewForm();
        FontColorDialog dialog;
        dialog.SetChoice(QFont(QStringLiteral("DejaVu Serif"), 12), int(0x80000008u));
        QCOMPARE(dialog.ChosenColor(), int(0x80000008u)); // the system text colour, as it was
        QCOMPARE(dialog.Colors()->currentText(), QStringLiteral("系統文字色彩"));
        QVERIFY(dialog.Colors()->count() >= 16);
        dialog.Colors()->setCurrentIndex(dialog.Colors()->findText(QStringLiteral("紅色")));
        QCOMPARE(dialog.ChosenColor(), 0x0000FF);

        dialog.SetChoice(QFont(QStringLiteral("DejaVu Serif"), 12), 0x123456);
        QCOMPARE(dialog.ChosenColor(), 0x123456);
        // Another colour chosen: the system text colour is still offered,
        // once, and choosing it gives the stored system colour back.
        QCOMPARE(dialog.Colors()->findText(QStringLiteral("系統文字色彩")), 0);
        QCOMPARE(dialog.Colors()->findData(clWindowText), 0);
        dialog.Colors()->setCurrentIndex(0);
        QCOMPARE(dialog.ChosenColor(), clWindowText);
        FontColorDialog fresh;
        fresh.SetChoice(QFont(QStringLiteral("DejaVu Serif"), 12), 0x0000FF);
        QCOMPARE(fresh.Colors()->currentText(), QStringLiteral("紅色"));
        QCOMPARE(fresh.Colors()->itemText(0), QStringLiteral("系統文字色彩"));
        QCOMPARE(fresh.Colors()->count(), 17);
        dialog.SetChoice(QFont(QStringLiteral("DejaVu Serif"), 12), 0x123456);
        QCOMPARE(FontColorDialog::FromQColor(QColor(0x56, 0x34, 0x12)), 0x123456);
        QCOMPARE(dialog.ChosenFont().family(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(dialog.ChosenFont().pointSize(), 12);
    }

    // Picking another face keeps the upright style instead of taking the
    // face's first style, which for some faces is an oblique one.
    void pickingAFaceKeepsTheStyle()
    {
        AppFixture fx;
        auto form = AppFixture::NewForm();
        FontColorDialog dialog;
        dialog.SetChoice(QFont(QStringLiteral("DejaVu Serif"), 12), 0);
        QVERIFY(!dialog.ChosenFont().italic());
        const QList<QListView *> lists = dialog.Fonts()->findChildren<QListView *>();
        QVERIFY(lists.size() >= 3);
        QListView *families = lists.first();
        int picked = 0;
        for (int row = 0; row < families->model()->rowCount(); ++row) {
            const QModelIndex index = families->model()->index(row, 0);
            if (!index.data().toString().startsWith(QStringLiteral("DejaVu")))
                continue;
            families->setCurrentIndex(index);
            ++picked;
            QTRY_VERIFY2(!dialog.ChosenFont().italic(), qPrintable(index.data().toString()));
            QCOMPARE(dialog.ChosenFont().family(), index.data().toString());
        }
        QVERIFY(picked >= 2);
    }
};

QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
