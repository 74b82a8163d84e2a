// The stored options, font and last folder: first start, another layout,
// odd stored values, values written the moment they change, and a store that
// cannot be read or written.
#include "AppFixture.h"
#include "PaneFont.h"

#include <QAction>
#include <QFontInfo>

// Most tests start the window on a prepared store, act on it, and then either read the store
// directly or start a second window as a restart. Inner blocks end the first window or QSettings
// object before the next step, so that its values are written out by then.
class SettingsTest : public QObject {
    Q_OBJECT

private slots:
    void firstStartStoresTheDefaults()
    {
        AppFixture fx;
        auto form = AppFixture::NewForm();
        const QSettings settings(QStringLiteral("Marrowfieldlabs"), QStringLiteral("Sumcrow"));
        // The nine keys are the ones checked below, so the count also shows that a first start
        // stores no LastDir.
        QCOMPARE(settings.allKeys().size(), 9);
        QCOMPARE(settings.value(QStringLiteral("Version")).toString(), QStringLiteral("Version 0.14"));
        QCOMPARE(settings.value(QStringLiteral("ClearScreenEveryTime")).toString(), QStringLiteral("false"));
        QCOMPARE(settings.value(QStringLiteral("ResultShowPath")).toString(), QStringLiteral("true"));
        QCOMPARE(settings.value(QStringLiteral("Font/Charset")).toString(), QStringLiteral("0"));
        // This is 0x80000008 read as a signed number, the value that stands for the system's text
        // colour rather than a fixed one.
        QCOMPARE(settings.value(QStringLiteral("Font/Color")).toString(), QStringLiteral("-2147483640"));
        // The pixel height with a minus sign: 12 points at 96 dots per inch are 12 * 96 / 72 = 16
        // pixels, which is also the size the pane must use.
        QCOMPARE(settings.value(QStringLiteral("Font/Height")).toString(), QStringLiteral("-16"));
        QCOMPARE(settings.value(QStringLiteral("Font/Name")).toString(), QStringLiteral("新細明體"));
        QCOMPARE(settings.value(QStringLiteral("Font/Pitch")).toString(), QStringLiteral("0"));
        QCOMPARE(settings.value(QStringLiteral("Font/Size")).toString(), QStringLiteral("12"));
        QVERIFY(!form->ClearScreenEveryTime);
        QVERIFY(!form->MClearScreen->isChecked());
        QVERIFY(form->ShowPath);
        QVERIFY(form->MShowPath->isChecked());
        QCOMPARE(form->Result->font().family(), QStringLiteral("新細明體"));
        QCOMPARE(form->Result->font().pixelSize(), 16);
        QVERIFY(fx.boxes.isEmpty());
    }

    // A version marker that differs from the current one resets the options and the font to their
    // defaults, whatever was stored. The last folder is the one value carried over.
    void anotherLayoutIsRewrittenAndKeepsLastDir()
    {
        AppFixture fx;
        {
            // The block ends this object, and its destructor writes the values out before the
            // window reads them.
            QSettings settings(QStringLiteral("Marrowfieldlabs"), QStringLiteral("Sumcrow"));
            settings.setValue(QStringLiteral("Version"), QStringLiteral("Version 0.13"));
            settings.setValue(QStringLiteral("LastDir"), QStringLiteral("/data/images/"));
            settings.setValue(QStringLiteral("ClearScreenEveryTime"), QStringLiteral("true"));
            settings.setValue(QStringLiteral("Font/Name"), QStringLiteral("Courier"));
        }
        auto form = AppFixture::NewForm();
        QCOMPARE(form->LastDir, QStringLiteral("/data/images/"));
        QCOMPARE(AppFixture::Stored(QStringLiteral("Version")).toString(), QStringLiteral("Version 0.14"));
        QCOMPARE(AppFixture::Stored(QStringLiteral("ClearScreenEveryTime")).toString(), QStringLiteral("false"));
        QCOMPARE(AppFixture::Stored(QStringLiteral("Font/Name")).toString(), QStringLiteral("新細明體"));
        QCOMPARE(AppFixture::Stored(QStringLiteral("LastDir")).toString(), QStringLiteral("/data/images/"));
    }

    // The "what" column picks which property of the window oddStoredValues turns into text for the
    // comparison; "name" and "value" say what is put into the store beforehand.
    void oddStoredValues_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("expected");
        // Stored text other than "false" turns the option on, even when it is no proper option
        // text. It does not fall back to the default, which is off.
        QTest::newRow("TRUE is no option text") << "ClearScreenEveryTime" << "TRUE" << "clear" << "on";
        QTest::newRow("false turns it off") << "ClearScreenEveryTime" << "false" << "clear" << "off";
        QTest::newRow("show path off") << "ResultShowPath" << "false" << "path" << "off";
        QTest::newRow("colour that is no number") << "Font/Color" << "red" << "color" << "#000000";
        // Red sits in the lowest byte, the reverse of the order in #rrggbb, so 255 is pure red and
        // not blue.
        QTest::newRow("colour 0x0000FF is red") << "Font/Color" << "255" << "color" << "#ff0000";
        // 20 points are 20 * 96 / 72 = 26.67 pixels, rounded to 27. The stored height of -16 would
        // have given 16.
        QTest::newRow("size decides over height") << "Font/Size" << "20" << "pixels" << "27";
        QTest::newRow("empty name keeps the face") << "Font/Name" << "" << "face" << "新細明體";
        QTest::newRow("Big5 charset") << "Font/Charset" << "136" << "charset" << "136";
        // Text that is no number yields charset 1, which differs from the 0 stored on a first
        // start.
        QTest::newRow("charset that is no number") << "Font/Charset" << "x" << "charset" << "1";
        // Not stored at all, beside a matching marker: the default.
        QTest::newRow("absent clear-screen option is off") << "ClearScreenEveryTime" << "<absent>" << "clear" << "off";
        QTest::newRow("absent show-path option is on") << "ResultShowPath" << "<absent>" << "path" << "on";
        // Empty text counts as stored and not as "false", so the result is on, while an absent key
        // gives the default, off.
        QTest::newRow("empty clear-screen text leaves it on") << "ClearScreenEveryTime" << "" << "clear" << "on";
    }

    void oddStoredValues()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QString, what);
        QFETCH(QString, expected);
        AppFixture fx;
        // The matching version marker it leaves behind matters: without one, the next start would
        // reset the store and the odd value would not be read.
        delete new TForm1; // a first start stores a full, current layout
        {
            QSettings settings(QStringLiteral("Marrowfieldlabs"), QStringLiteral("Sumcrow"));
            // Removing the key and storing empty text are different cases with different results,
            // so absence needs a marker of its own in the table.
            if (value == QStringLiteral("<absent>"))
                settings.remove(name);
            else
                settings.setValue(name, value);
            // Written for every row, so that the row with size 20 meets a height that disagrees
            // with it.
            settings.setValue(QStringLiteral("Font/Height"), QStringLiteral("-16"));
            // Skipped for the row that sets the size itself, whose value would otherwise be
            // overwritten with 12.
            if (name != QStringLiteral("Font/Size"))
                settings.setValue(QStringLiteral("Font/Size"), QStringLiteral("12"));
        }
        auto form = AppFixture::NewForm();
        QString got;
        // The stored flag and the check mark in the menu must agree; if they differ, the text
        // matches neither "on" nor "off" and the row fails.
        if (what == QStringLiteral("clear"))
            got = form->ClearScreenEveryTime && form->MClearScreen->isChecked() ? QStringLiteral("on")
                : !form->ClearScreenEveryTime && !form->MClearScreen->isChecked() ? QStringLiteral("off")
                : QStringLiteral("mark disagrees");
        else if (what == QStringLiteral("path"))
            got = form->ShowPath == form->MShowPath->isChecked()
                ? (form->ShowPath ? QStringLiteral("on") : QStringLiteral("off")) : QStringLiteral("mark disagrees");
        else if (what == QStringLiteral("color"))
            got = form->Result->palette().color(QPalette::Text).name();
        else if (what == QStringLiteral("pixels"))
            got = QString::number(form->Result->font().pixelSize());
        else if (what == QStringLiteral("face"))
            got = form->Result->font().family();
        else if (what == QStringLiteral("charset"))
            got = QString::number(form->ResultFont.Charset);
        QCOMPARE(got, expected);
        QVERIFY(fx.boxes.isEmpty());
    }

    // A hand edit that broke the file's syntax: read as a store of another
    // layout, without a false error, keeping the last folder.
    void aFileWithASyntaxErrorGetsTheDefaults()
    {
        AppFixture fx;
        {
            QFile file(AppFixture::SettingsPath());
            QVERIFY(QDir().mkpath(QFileInfo(file).path()));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The bracket after "[Font" is missing, which QSettings reports as a format error. The
            // version marker is the current one, so it is the error and not the marker that brings
            // the defaults: the two options given here are the opposite of their defaults and must
            // not survive.
            file.write("[General]\nClearScreenEveryTime=true\nLastDir=/data/images/\nResultShowPath=false\n"
                       "Version=Version 0.14\n\n[Font\nName=Courier\n");
        }
        auto form = AppFixture::NewForm();
        QVERIFY(fx.boxes.isEmpty());
        QCOMPARE(form->LastDir, QStringLiteral("/data/images/"));
        QVERIFY(!form->ClearScreenEveryTime && !form->MClearScreen->isChecked());
        QVERIFY(form->ShowPath && form->MShowPath->isChecked());
        const QSettings settings(QStringLiteral("Marrowfieldlabs"), QStringLiteral("Sumcrow"));
        // Reading the file afresh without an error shows that it was rewritten in proper syntax,
        // not just read around.
        QCOMPARE(settings.status(), QSettings::NoError);
        QCOMPARE(settings.value(QStringLiteral("Version")).toString(), QStringLiteral("Version 0.14"));
        QCOMPARE(settings.value(QStringLiteral("Font/Name")).toString(), QStringLiteral("新細明體"));
        QCOMPARE(settings.value(QStringLiteral("LastDir")).toString(), QStringLiteral("/data/images/"));
        // A later change must be stored without a box as well, so the earlier error may not
        // linger.
        form->MClearScreen->trigger();
        QVERIFY(fx.boxes.isEmpty());
    }

    // Binary junk where the settings file should be: no error box; the junk
    // is moved aside whole, and the defaults are written as on a first start,
    // so that the next start, too, has 每次清除畫面 off.
    void aFileOfJunkIsMovedAsideAndTheDefaultsWritten_data()
    {
        QTest::addColumn<QByteArray>("junk");
        QByteArray bytes(4096, '\0');
        // A fixed start value makes the same junk on every run, so a failure can be repeated. The
        // unsigned arithmetic wraps at 32 bits by definition, and the top byte is taken because
        // the low bits of such a generator repeat quickly.
        quint32 state = 24;
        for (char &byte : bytes) {
            state = state * 1664525u + 1013904223u;
            byte = char(state >> 24);
        }
        QTest::newRow("random bytes") << bytes;
        // The length is given because the text contains NULs, at the first of which the
        // constructor would otherwise stop. 61 counts the three NULs and the final newline but not
        // the literal's own terminator.
        QTest::newRow("lines of text with NULs")
            << QByteArray("[General]\nVersion=Version 0.14\nClearScreenEveryTime=false\0\0\0\n", 61);
        QTest::newRow("Latin-1 text, no UTF-8") << QByteArray("Versi\xf3n=\xff\xfe\n[Font]\nName=\xe9\n");
    }

    void aFileOfJunkIsMovedAsideAndTheDefaultsWritten()
    {
        QFETCH(QByteArray, junk);
        AppFixture fx;
        const QString path = AppFixture::SettingsPath();
        // A copy left from an earlier run could otherwise be mistaken for the one this start
        // makes.
        QFile::remove(path + QStringLiteral(".bad"));
        {
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(junk);
        }
        {
            auto form = AppFixture::NewForm();
            // value(0) gives an empty entry when the list is empty, so the message can be built
            // even when there is no box.
            QVERIFY2(fx.boxes.isEmpty(), qPrintable(fx.boxes.value(0).text));
            QVERIFY(!form->ClearScreenEveryTime && !form->MClearScreen->isChecked());
            QVERIFY(form->ShowPath && form->MShowPath->isChecked());
        }
        QFile aside(path + QStringLiteral(".bad"));
        QVERIFY(aside.open(QIODevice::ReadOnly));
        // The copy must match byte for byte, including NULs and bytes that are no valid text.
        QCOMPARE(aside.readAll(), junk);
        const QSettings settings(QStringLiteral("Marrowfieldlabs"), QStringLiteral("Sumcrow"));
        QCOMPARE(settings.status(), QSettings::NoError);
        QStringList keys = settings.allKeys();
        // Sorted on both counts, the file's and the expected list's, so that the comparison does
        // not depend on the order in which QSettings returns keys.
        keys.sort();
        // The exact list shows that no key was salvaged from the junk and that no last folder was
        // made up.
        QCOMPARE(keys, Names({"ClearScreenEveryTime", "Font/Charset", "Font/Color", "Font/Height", "Font/Name",
                              "Font/Pitch", "Font/Size", "ResultShowPath", "Version"}));
        QCOMPARE(settings.value(QStringLiteral("Version")).toString(), QStringLiteral("Version 0.14"));
        QCOMPARE(settings.value(QStringLiteral("ClearScreenEveryTime")).toString(), QStringLiteral("false"));

        auto again = AppFixture::NewForm();
        QVERIFY(fx.boxes.isEmpty());
        QVERIFY(!again->ClearScreenEveryTime && !again->MClearScreen->isChecked());
        QFile::remove(path + QStringLiteral(".bad"));
    }

    // In an INI file an unquoted comma separates the items of a list. A folder name containing one
    // must still come back as a single string, and not as two pieces.
    void aFolderWithACommaComesBackWhole()
    {
        AppFixture fx;
        const QString file = fx.Write(QStringLiteral("a, b/x.bin"), "x");
        {
            auto form = AppFixture::NewForm();
            // The function answers in place of the real dialog: it fills in the chosen file and
            // returns true, as if OK had been pressed.
            form->OpenDialog1.Answer = [&](TOpenDialog &d) { d.Files = {file}; d.FileName = file; return true; };
            form->MNew->trigger();
        }
        auto form = AppFixture::NewForm();
        // The folder of the chosen file is kept with its trailing slash.
        QCOMPARE(form->LastDir, fx.dir.filePath(QStringLiteral("a, b/")));
        QString initial;
        // Notes the folder the dialog would open in, then cancels so that no file is processed.
        form->OpenDialog1.Answer = [&](TOpenDialog &d) { initial = d.InitialDir; return false; };
        form->MNew->trigger();
        QCOMPARE(initial, fx.dir.filePath(QStringLiteral("a, b/")));
        QVERIFY(fx.boxes.isEmpty());
    }

    // The colour chosen with the font: on screen at once, stored as a colour
    // value with red in the low byte, and read back after a restart.
    void fontColourIsShownStoredAndReadBack_data()
    {
        QTest::addColumn<int>("color");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("red") << 0x0000FF << "255" << "#ff0000";
        QTest::newRow("navy") << 0x800000 << "8388608" << "#000080";
        // 0x40A0FF holds ff for red, a0 for green and 40 for blue, and is 4235519 in decimal.
        QTest::newRow("orange-ish") << 0x0040A0FF << "4235519" << "#ffa040";
        // The colour shown depends on the system, so it is left empty here and filled in by the
        // test from the palette before the change.
        QTest::newRow("system text colour kept") << int(0x80000008u) << "-2147483640" << "";
    }

    void fontColourIsShownStoredAndReadBack()
    {
        QFETCH(int, color);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        AppFixture fx;
        {
            auto form = AppFixture::NewForm();
            const QString systemText = form->Result->palette().color(QPalette::Text).name();
            if (shown.isEmpty())
                shown = systemText;
            int offered = 0;
            // Records the colour the dialog is opened with before replacing it; on a fresh store
            // that must be the system text colour.
            form->FontDialog1.Answer = [&](TFontDialog &dialog) {
                offered = dialog.Color;
                dialog.Color = color;
                return true;
            };
            form->MFonts->trigger();
            QCOMPARE(offered, int(0x80000008u));
            QCOMPARE(form->Result->palette().color(QPalette::Text).name(), shown);
            QCOMPARE(AppFixture::Stored(QStringLiteral("Font/Color")).toString(), stored);
        }
        auto form = AppFixture::NewForm();
        QCOMPARE(form->Result->palette().color(QPalette::Text).name(), shown);
        QVERIFY(fx.boxes.isEmpty());
    }

    // The dialog opens on the face that is drawn ("新細明體" is no face of
    // this system; Qt draws its substitute), and OK without a change keeps
    // the stored name and the look of the pane.
    void fontDialogOpensOnTheDrawnFace()
    {
        AppFixture fx;
        auto form = AppFixture::NewForm();
        // QFontInfo names the face Qt really draws, while the font's own family() returns the name
        // that was asked for.
        const QString drawn = QFontInfo(form->Result->font()).family();
        QFont offered;
        form->FontDialog1.Answer = [&](TFontDialog &dialog) {
            offered = dialog.Font;
            return true;
        };
        form->MFonts->trigger();
        QCOMPARE(offered.family(), drawn);
        QCOMPARE(offered.pointSize(), 12);
        QVERIFY(!offered.italic() && !offered.bold());
        // Storing the substitute's name instead would lose the wanted face for a system that has
        // it.
        QCOMPARE(AppFixture::Stored(QStringLiteral("Font/Name")).toString(), QStringLiteral("新細明體"));
        QCOMPARE(AppFixture::Stored(QStringLiteral("Font/Height")).toString(), QStringLiteral("-16"));
        QCOMPARE(QFontInfo(form->Result->font()).family(), drawn);
    }

    // The pitch is taken from the face itself: the dialog's font is made from a name and size
    // alone, yet a fixed-width face stores 2 and a proportional one 1.
    void pitchIsThatOfTheChosenFace_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<QString>("pitch");
        QTest::newRow("fixed") << "DejaVu Sans Mono" << "2";
        QTest::newRow("variable") << "DejaVu Serif" << "1";
    }

    void pitchIsThatOfTheChosenFace()
    {
        QFETCH(QString, face);
        QFETCH(QString, pitch);
        AppFixture fx;
        auto form = AppFixture::NewForm();
        form->FontDialog1.Answer = [&](TFontDialog &dialog) {
            dialog.Font = QFont(face, 12);
            return true;
        };
        form->MFonts->trigger();
        QCOMPARE(AppFixture::Stored(QStringLiteral("Font/Pitch")).toString(), pitch);
    }

    void togglesAreStoredAtOnceAndReadBackAfterARestart()
    {
        AppFixture fx;
        {
            auto form = AppFixture::NewForm();
            form->MClearScreen->trigger();
            QVERIFY(form->ClearScreenEveryTime && form->MClearScreen->isChecked());
            QCOMPARE(AppFixture::Stored(QStringLiteral("ClearScreenEveryTime")).toString(), QStringLiteral("true"));
            form->MShowPath->trigger();
            QCOMPARE(AppFixture::Stored(QStringLiteral("ResultShowPath")).toString(), QStringLiteral("false"));
            // Two more switches go on and off again, so the last value stored is "false" and the
            // restart must find that one.
            form->MShowPath->trigger();
            form->MShowPath->trigger();
        }
        auto form = AppFixture::NewForm();
        QVERIFY(form->ClearScreenEveryTime && form->MClearScreen->isChecked());
        QVERIFY(!form->ShowPath && !form->MShowPath->isChecked());
    }

    void fontIsKeptButItsStyleIsNot()
    {
        AppFixture fx;
        {
            auto form = AppFixture::NewForm();
            // Sets every property that is stored or dropped: face and size are kept, bold and
            // italic are not.
            form->FontDialog1.Answer = [](TFontDialog &dialog) {
                QFont font(QStringLiteral("DejaVu Serif"));
                font.setPointSize(15);
                font.setBold(true);
                font.setItalic(true);
                dialog.Font = font;
                return true;
            };
            form->MFonts->trigger();
            QVERIFY(form->Result->font().bold());
            QCOMPARE(form->Result->font().family(), QStringLiteral("DejaVu Serif"));
            QCOMPARE(AppFixture::Stored(QStringLiteral("Font/Name")).toString(), QStringLiteral("DejaVu Serif"));
            QCOMPARE(AppFixture::Stored(QStringLiteral("Font/Size")).toString(), QStringLiteral("15"));
            // 15 points are 15 * 96 / 72 = 20 pixels, stored with a minus sign.
            QCOMPARE(AppFixture::Stored(QStringLiteral("Font/Height")).toString(), QStringLiteral("-20"));
            QCOMPARE(AppFixture::Stored(QStringLiteral("Font/Charset")).toString(), QStringLiteral("0"));
        }
        auto form = AppFixture::NewForm();
        QCOMPARE(form->Result->font().family(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(form->Result->font().pixelSize(), 20);
        // The style was visible until the restart, but no stored key holds it, so the new window
        // starts plain.
        QVERIFY(!form->Result->font().bold());
        QVERIFY(!form->Result->font().italic());

        // A cancelled dialog changes nothing.
        form->FontDialog1.Answer = [](TFontDialog &) { return false; };
        form->MFonts->trigger();
        QCOMPARE(form->Result->font().family(), QStringLiteral("DejaVu Serif"));
    }

    void storeThatCannotBeWrittenShowsTheErrorBox()
    {
        AppFixture fx;
        const QString path = AppFixture::SettingsPath();
        // The file has to go first, because a folder cannot be made under a name that a file
        // already has.
        QFile::remove(path);
        QVERIFY(QDir().mkpath(path)); // a folder where the file should be
        {
            auto form = AppFixture::NewForm();
            // A start may store several values and so show several boxes; the checks below look at
            // the first one.
            QVERIFY(!fx.boxes.isEmpty());
            QCOMPARE(fx.boxes.first().caption, QStringLiteral("Sumcrow"));
            QVERIFY(fx.boxes.first().text.startsWith(QStringLiteral("Failed to create key")));
            // The option still changes in memory and on screen.
            fx.boxes.clear();
            form->MShowPath->trigger();
            QVERIFY(!form->ShowPath && !form->MShowPath->isChecked());
            // Switching one option stores one value, so it brings exactly one box.
            QCOMPARE(fx.boxes.size(), 1);
        }
        // Left in place, the folder would block the store for the tests that follow.
        QVERIFY(QDir(path).removeRecursively());
    }

    void valueThatIsNotTextStopsTheStartUpWithAnError()
    {
        AppFixture fx;
        {
            QSettings settings(QStringLiteral("Marrowfieldlabs"), QStringLiteral("Sumcrow"));
            // A list of two items is not a single string, so reading it as the last folder fails.
            // No version marker is stored either, and the error must come before the defaults for
            // a missing marker are written.
            settings.setValue(QStringLiteral("LastDir"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
        }
        auto form = AppFixture::NewForm();
        QCOMPARE(fx.boxes.size(), 1);
        QCOMPARE(fx.boxes.first().text, QStringLiteral("Invalid data type for 'LastDir'"));
        // The window still gets its title, so that much of the start-up is done in spite of the
        // error.
        QCOMPARE(form->windowTitle(), QStringLiteral("Sumcrow"));
        // The rest of the start-up was skipped: nothing was stored.
        QVERIFY(!AppFixture::Stored(QStringLiteral("Version")).isValid());
    }
};

// These tests build real windows, which need the application object that this macro creates.
QTEST_MAIN(SettingsTest)
#include "settings_test.moc"
