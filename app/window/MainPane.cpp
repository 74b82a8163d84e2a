// Commands that act on the result pane and the options that shape its lines.
#include "Main.h"


#include "MessageBoxes.h"
#include "ResultText.h"
#include "SaveFile.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <iterator>

void TForm1::MSaveAsClick()
{
    GuardHandler([this] {
        if (Running())
            return;
        SaveDialog1.Filter = QStringLiteral("All Files(*.*)|*.*|Text Files(*.txt)|*.txt");
        SaveDialog1.FilterIndex = 1;
        SaveDialog1.InitialDir = LastDir.isEmpty() ? StartupDir : LastDir;
        SaveDialog1.Title = QStringLiteral("另存新檔");
        SaveDialog1.FileName.clear();
        if (!SaveDialog1.Execute(this))
            return;
        if (IsSpecialFile(SaveDialog1.FileName)) {
            ShowMessageBox(SaveDialog1.Title, NotRegularFileText(SaveDialog1.FileName), BoxIcon::Warning);
            return;
        }

        // The text as the pane holds it: its blocks are its lines. A no-break
        // space or a line separator inside a line stays what it is (the plain
        // text would make them a space and a line break).
        SaveFileWhole(SaveDialog1.FileName, EncodeResultFile(PaneLines(Result->document()->toRawText())));
    });
}

void TForm1::MClearNowClick()
{
    if (!Running())
        Result->clear();
}

// An option toggles by its flag, puts the check mark to match and is stored
// at once; the check mark Qt toggled on the click is overridden, also when
// the store fails.
static void ToggleOption(UserSettings &settings, void (UserSettings::*toggle)(), const bool &flag,
                         QAction *item)
{
    GuardHandler([&] {
        try {
            (settings.*toggle)();
        } catch (...) {
            item->setChecked(flag);
            throw;
        }
        item->setChecked(flag);
    });
}

void TForm1::MClearScreenClick()
{
    ToggleOption(Settings, &UserSettings::ToggleClearScreen, ClearScreenEveryTime, MClearScreen);
}

void TForm1::MShowPathClick()
{
    ToggleOption(Settings, &UserSettings::ToggleShowPath, ShowPath, MShowPath);
}

// The mode items are in the order of DigestKinds(), the menu's order. Every
// kind has its item (BuildModeItems): a kind without one is a program error
// that must show in every build, not run another kind.
QAction *TForm1::ModeAction(DigestKind kind) const
{
    const qsizetype at = DigestKinds().indexOf(kind);
    if (at < 0 || at >= ModeItems.size())
        qFatal("a checksum without its mode item");
    return ModeItems.at(at);
}

DigestKind TForm1::CheckedKind() const
{
    for (const DigestKind kind : DigestKinds()) {
        if (ModeAction(kind)->isChecked())
            return kind;
    }
    return DigestKind::Md5;
}

void TForm1::SetMode(QAction *mode)
{
    for (const DigestKind kind : DigestKinds())
        ModeAction(kind)->setChecked(ModeAction(kind) == mode);
}

void TForm1::MFontsClick()
{
    GuardHandler([this] {
        if (Running())
            return;
        FontDialog1.Font = ResultFont.Drawn();
        FontDialog1.Color = ResultFont.Color;
        if (!FontDialog1.Execute(this))
            return;
        ResultFont.TakeChosen(FontDialog1.Font, FontDialog1.Color);
        ApplyResultFont();
        Settings.StoreFont();
    });
}
