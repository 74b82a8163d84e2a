// The dialogs as a user sees them: the filters of the open and save dialogs
// labelled exactly as the program names them, their words in Traditional
// Chinese, and the font dialog with its colour chooser.
#include "AppFixture.h"
#include "FontColorDialog.h"
#include "PaneFont.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QListView>
#include <QTreeView>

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

        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        SetUpFileDialog(dialog, QStringLiteral("t"), fx.dir.path(), QStringLiteral("All Files(*.*)|*.*"), 1);
        dialog.setViewMode(QFileDialog::Detail);
        dialog.show();
        auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
        QVERIFY(view);
        auto cell = [view](const QString &name, int column) {
            const QAbstractItemModel *model = view->model();
            for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
                if (model->index(row, 0, view->rootIndex()).data().toString() == name)
                    return model->index(row, column, view->rootIndex()).data().toString();
            }
            return QString();
        };
        QTRY_COMPARE(cell(QStringLiteral("a.txt"), 1), QStringLiteral("3 位元組"));
        QTRY_COMPARE(cell(QStringLiteral("sub"), 2), QStringLiteral("資料夾"));
        const QDateTime modified = QFileInfo(fx.dir.filePath(QStringLiteral("a.txt"))).lastModified();
        QCOMPARE(cell(QStringLiteral("a.txt"), 3),
                 QLocale(QLocale::Chinese, QLocale::Taiwan).toString(modified, QLocale::ShortFormat));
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
