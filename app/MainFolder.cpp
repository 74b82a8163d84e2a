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

#include <deque>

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
    StoreLastDir(store, WithTrailingSeparator(folder));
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
    // Entries taken from the walk and opened ahead, oldest first.
    std::deque<QString> upcoming;
    bool walked = false;
    QString path;
    while (!AbortFlag) {
        // Whatever the walk has at once is opened ahead, as far as that goes.
        while (!walked && upcoming.size() < size_t(ReadQueue::Depth)) {
            const FolderWalk::Step step = walk.Next(path, upcoming.empty() ? WalkWaitSliceMs : 0);
            walked = step == FolderWalk::Step::End;
            if (step != FolderWalk::Step::Entry)
                break;
            OfferAhead(kind, path);
            upcoming.push_back(path);
        }
        if (upcoming.empty()) {
            if (walked)
                break;
            ProcessMessages();
            continue;
        }
        path = std::move(upcoming.front());
        upcoming.pop_front();
        DigestOne(kind, path);
        if (CloseRequested)
            close();
    }
}
