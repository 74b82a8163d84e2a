// 選擇資料夾 and --recursive: a run over every file in folder trees, fed by
// the walk as it goes, so that the first files are digested while the rest of
// the tree is still being listed.
#include "Main.h"

#include "FolderWalk.h"
#include "MessageBoxes.h"
#include "PathParts.h"
#include "RunFrame.h"
#include "SettingsStore.h"

#include <QApplication>
#include <QDir>

namespace {

// How long the run waits for the walk's next entry before it lets pending
// events run, as the job does while a block is awaited.
constexpr int WalkWaitSliceMs = 20;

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
    if (running)
        return;
    SettingsStore store;
    const QString startFolder = PrepareChosenRun(store);

    ChooseFolderDialog.InitialDir = startFolder;
    ChooseFolderDialog.Title = QStringLiteral("選取資料夾");
    ChooseFolderDialog.Folder.clear();
    if (!ChooseFolderDialog.Execute(this))
        return;

    const QString folder = ChooseFolderDialog.Folder;
    // Stored before the run, so that it holds even when the run is aborted.
    store.WriteString(QString(), QStringLiteral("LastDir"), WithTrailingSeparator(folder));
    CalculateFolders({folder});
    QApplication::beep();
}

void TForm1::RunFolders(const QStringList &paths)
{
    GuardHandler([this, &paths] {
        if (running)
            return;
        PrepareRun();
        CalculateFolders(paths);
        QApplication::beep();
    });
}

// A plain batch in the current mode whose entries come from the walk. An
// abort stops the walk: the file being read ends with its abort line, and no
// further entry is taken.
void TForm1::CalculateFolders(const QStringList &paths)
{
    if (running)
        return;
    RunFrame frame([this](bool run) { SetRunFrame(run); });
    lastRun.clear();
    const DigestKind kind = CheckedKind(); // the menu is off during the run
    FolderWalk walk(paths);
    QString path;
    while (!AbortFlag) {
        const FolderWalk::Step step = walk.Next(path, WalkWaitSliceMs);
        if (step == FolderWalk::Step::End)
            break;
        if (step == FolderWalk::Step::Waiting) {
            ProcessMessages();
            continue;
        }
        DigestOne(kind, path);
        if (CloseRequested)
            close();
    }
}
