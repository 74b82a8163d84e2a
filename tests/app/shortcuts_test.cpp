// The menu shortcuts fire while the result pane has the focus, on X11 too,
// where Qt's text editing claims some Ctrl keys for itself (Ctrl+D, Ctrl+E,
// Ctrl+K, Ctrl+U move or delete in the line). Runs on an X display, not
// offscreen: those key bindings are the X11 platform's.
#include "AppFixture.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeySequence>
#include <QSignalSpy>

class ShortcutsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    }

    // One row per menu item with a shortcut; a new item adds its row.
    void firesWhileThePaneHasTheFocus_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("選擇檔案 Ctrl+N") << QStringLiteral("MNew") << QKeySequence(Qt::CTRL | Qt::Key_N);
        QTest::newRow("選擇資料夾 Ctrl+O") << QStringLiteral("MChooseFolder") << QKeySequence(Qt::CTRL | Qt::Key_O);
        QTest::newRow("驗證檢查檔 Ctrl+R") << QStringLiteral("MVerify") << QKeySequence(Qt::CTRL | Qt::Key_R);
        QTest::newRow("另存新檔 Ctrl+S") << QStringLiteral("MSaveAs") << QKeySequence(Qt::CTRL | Qt::Key_S);
        QTest::newRow("存成檢查檔 Ctrl+Shift+S")
            << QStringLiteral("MSaveCheckFile") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
        QTest::newRow("比對已知值 Ctrl+B") << QStringLiteral("MCompareKnown") << QKeySequence(Qt::CTRL | Qt::Key_B);
        QTest::newRow("結束程式 Ctrl+E") << QStringLiteral("Mexit") << QKeySequence(Qt::CTRL | Qt::Key_E);
        QTest::newRow("字型設定 Ctrl+F") << QStringLiteral("MFonts") << QKeySequence(Qt::CTRL | Qt::Key_F);
    }

    void firesWhileThePaneHasTheFocus()
    {
        QFETCH(QString, item);
        QFETCH(QKeySequence, keys);
        AppFixture fx;
        auto form = AppFixture::NewForm();
        // Every dialog an item opens is answered with Cancel.
        form->OpenDialog1.Answer = [](TOpenDialog &) { return false; };
        form->SaveDialog1.Answer = [](TSaveDialog &) { return false; };
        form->FontDialog1.Answer = [](TFontDialog &) { return false; };
        form->CompareDialog.Answer = [](KnownDigestDialog &) { return false; };
        form->CheckFileOpenDialog.Answer = [](TOpenDialog &) { return false; };
        form->ChooseFolderDialog.Answer = [](FolderDialog &) { return false; };
        form->CheckFileDialog.Answer = [](CheckFileSaveDialog &) { return false; };
        // A run first, so that every item that needs a digest is on.
        AppFixture::Drop(*form, {fx.Write(QStringLiteral("a.iso"), "a")});
        const QString text = form->Result->toPlainText() + QStringLiteral("\nnote");
        form->Result->setPlainText(text);
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get(), 20000));
        form->Result->setFocus();
        QTRY_VERIFY(form->Result->hasFocus());
        // The cursor inside a line, where the editing keys would act.
        QTextCursor cursor = form->Result->textCursor();
        cursor.setPosition(4);
        form->Result->setTextCursor(cursor);

        auto *action = form->findChild<QAction *>(item);
        QVERIFY(action);
        QVERIFY(action->isEnabled());
        QCOMPARE(action->shortcut(), keys);
        QSignalSpy fired(action, &QAction::triggered);
        QTest::keySequence(form->Result, keys);
        QCOMPARE(fired.count(), 1);
        QCOMPARE(form->Result->toPlainText(), text);
    }

    // Two items with one shortcut: Qt calls the key ambiguous and neither fires.
    void noTwoItemsShareAShortcut()
    {
        AppFixture fx;
        auto form = AppFixture::NewForm();
        QHash<QKeySequence, QString> owners;
        for (const QAction *action : form->findChildren<QAction *>()) {
            if (action->shortcut().isEmpty())
                continue;
            const QString owner = owners.value(action->shortcut());
            QVERIFY2(owner.isEmpty(), qPrintable(owner + QStringLiteral(" and ") + action->objectName()
                                                 + QStringLiteral(" share ") + action->shortcut().toString()));
            owners.insert(action->shortcut(), action->objectName());
        }
        QVERIFY(owners.size() >= 5);
    }
};

QTEST_MAIN(ShortcutsTest)
#include "shortcuts_test.moc"
