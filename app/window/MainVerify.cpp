// Verifying a check file of any name (RunInput::CheckFile), chosen in its own
// open dialog (驗證檢查檔) or named on the command line.
#include "Main.h"

#include "ChecksumKinds.h"
#include "MessageBoxes.h"
#include "PathParts.h"

#include <QApplication>

void TForm1::MVerifyClick()
{
    GuardHandler([this] { ChooseCheckFileAndVerify(); });
}

void TForm1::ChooseCheckFileAndVerify()
{
    if (Running())
        return;
    const QString startFolder = PrepareChosenRun();
    // The check files' names come from the table of checksum kinds.
    CheckFileOpenDialog.Filter = QStringLiteral("檢查檔|%1|所有檔案(*.*)|*.*").arg(CheckFileNamePatterns().join(u';'));
    CheckFileOpenDialog.FilterIndex = 1;
    CheckFileOpenDialog.InitialDir = startFolder;
    CheckFileOpenDialog.Title = QStringLiteral("選取檢查檔");
    CheckFileOpenDialog.FileName.clear();
    CheckFileOpenDialog.MultipleFiles = false;
    if (!CheckFileOpenDialog.Execute(this))
        return;
    const QString path = CheckFileOpenDialog.FileName;
    StoreLastDir(ExtractFilePath(path));
    VerifyAnyCheckFile(path);
}

void TForm1::VerifyAnyCheckFile(const QString &path)
{
    GuardHandler([this, &path] {
        if (Running())
            return;
        PrepareRun();
        SetCaptionFor(path);
        Calculate(RunInput::CheckFile(path));
        QApplication::beep();
    });
}
