// 選擇資料夾 and --recursive: a run over every file in folder trees, fed by
// the walk as it goes (RunInput::Folders).
#include "Main.h"

#include "MessageBoxes.h"
#include "PathParts.h"

#include <QApplication>
#include <QDir>

namespace {

QString WithTrailingSeparator(const QString &folder)
{
    if (!folder.isEmpty() && IsPathSeparator(folder.back()))
        return folder;
    return folder + QDir::separator();
}

} // namespace

void TForm1::MChooseFolderClick()
{
    GuardHandler([this] { ChooseFolderAndRun(); });
}

void TForm1::ChooseFolderAndRun()
{
    if (Running())
        return;
    const QString startFolder = PrepareChosenRun();

    ChooseFolderDialog.InitialDir = startFolder;
    ChooseFolderDialog.Title = QStringLiteral("選取資料夾");
    ChooseFolderDialog.Folder.clear();
    if (!ChooseFolderDialog.Execute(this))
        return;

    const QString folder = ChooseFolderDialog.Folder;
    // Stored before the run, so that it holds even when the run is aborted.
    StoreLastDir(WithTrailingSeparator(folder));
    Calculate(RunInput::Folders({folder}));
    QApplication::beep();
}

void TForm1::RunFolders(const QStringList &paths)
{
    GuardHandler([this, &paths] {
        if (Running())
            return;
        PrepareRun();
        Calculate(RunInput::Folders(paths));
        QApplication::beep();
    });
}
