// Starting and framing a run: choosing files, dropping files, and walking the
// selection one file at a time.
#include "Main.h"

#include "CheckFile.h"
#include "Elide.h"
#include "FileDigestJob.h"
#include "FileDrop.h"
#include "FileNameBytes.h"
#include "MessageBoxes.h"
#include "NameLimits.h"
#include "PathParts.h"
#include "RunFrame.h"
#include "SettingsStore.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>

void TForm1::MNewClick()
{
    GuardHandler([this] { ChooseFileAndRun(); });
}

void TForm1::ChooseFileAndRun()
{
    if (running)
        return;
    SettingsStore store;
    const QString startFolder = PrepareChosenRun(store);

    OpenDialog1.Filter = QStringLiteral("All Files(*.*)|*.*|EZCD Image Files(*.iso)|*.iso|"
                                        "Nero Image Files(*.nrg)|*.nrg|Cdrwin Image Files(*.bin)|*.bin");
    OpenDialog1.FilterIndex = 1;
    OpenDialog1.InitialDir = startFolder;
    OpenDialog1.Title = QStringLiteral("選取映像檔位置");
    OpenDialog1.FileName.clear();
    if (!OpenDialog1.Execute(this))
        return;

    CurrentFilePath = OpenDialog1.FileName;
    SetCaptionFor(CurrentFilePath);
    // Stored before the run, so that it holds even when the run is aborted.
    StoreLastDir(store, ExtractFilePath(CurrentFilePath));
    Calculate();
    QApplication::beep();
}

// The run starts once the drop has been answered, so that the program the
// files were dragged from is not held until the run ends.
void TForm1::FileDrop1Drop()
{
    const QStringList files = FileDrop1->Files();
    QTimer::singleShot(0, this, [this, files] { RunDroppedFiles(files); });
}

void TForm1::RunDroppedFiles(const QStringList &files)
{
    GuardHandler([this, &files] {
        if (running)
            return;
        OpenDialog1.Files = files;
        PrepareRun();
        Calculate();
        QApplication::beep();
    });
}

// The folder of a confirmed choice, stored for the next dialog. A store
// that cannot be written shows its error box, and the run goes on: the
// folder is a convenience, the run is what was asked for.
void TForm1::StoreLastDir(SettingsStore &store, const QString &folder)
{
    GuardHandler([&] { store.WriteString(QString(), QStringLiteral("LastDir"), folder); });
}

// What the entries through a dialog do before it is shown: no file in work,
// the stored last folder read, and the run prepared. Returns the folder the
// dialog opens in: the last folder, or the start-up folder before any.
QString TForm1::PrepareChosenRun(SettingsStore &store)
{
    CurrentFilePath.clear();
    LastDir = store.ReadString(QString(), QStringLiteral("LastDir"), QString());
    PrepareRun();
    return LastDir.isEmpty() ? StartupDir : LastDir;
}

// What both entries do before a run: the plain caption, the flags cleared,
// and the pane emptied when the option asks for it.
void TForm1::PrepareRun()
{
    setWindowTitle(QStringLiteral("Sumcrow"));
    AbortFlag = false;
    CloseRequested = false;
    if (ClearScreenEveryTime)
        Result->clear();
}

void TForm1::Calculate()
{
    if (running)
        return; // a run never starts inside another
    RunFrame frame([this](bool run) { SetRunFrame(run); });
    lastRun.clear();

    if (const auto kind = CheckFileKind(OpenDialog1.Files)) {
        VerifyCheckFile(OpenDialog1.Files.first(), *kind);
        return;
    }
    const DigestKind kind = CheckedKind(); // the menu is off during the run
    const QStringList files = OpenDialog1.Files;
    qsizetype offered = 0; // the files before this one are in work or opened ahead
    for (qsizetype j = 0; j < files.size(); ++j) {
        for (; offered < files.size() && offered <= j + ReadQueue::Depth; ++offered)
            OfferAhead(kind, files.at(offered));
        DigestOne(kind, files.at(j));
        if (CloseRequested)
            close();
    }
}

// One file of a run: its name in the caption, its job, its line on screen,
// and what it computed, kept with the run.
JobOutcome TForm1::DigestOne(DigestKind kind, const QString &path)
{
    CurrentFilePath = path;
    SetCaptionFor(path);
    // A name that can name no file is not opened: the job is given no file,
    // and for its failure line the name as the line shows it, shortened.
    JobOutcome outcome = CanNameNoFile(path)
        ? RunDigestJob(*this, kind, ShortenedLineName(path, ShowPath), nullptr)
        : DigestFile(*this, kind, path);
    // A source of a test's own cannot tell which name opened: the one asked for.
    if (outcome.HasDigest() && outcome.OpenedPath.isEmpty())
        outcome.OpenedPath = path;
    lastRun.append({path, kind, outcome});
    PaneUpdated();
    return outcome;
}

// Files a test opens itself and names that can name no file are not offered.
// Every kind reads its files the same way.
void TForm1::OfferAhead(DigestKind, const QString &path, const QString &otherwise)
{
    if (SourceOpener || !readQueue || CanNameNoFile(path))
        return;
    readQueue->Offer(path, otherwise);
}

void TForm1::SetRunFrame(bool run)
{
    running = run;
    // Each run has a reader of its own; at its end the files it did not
    // take are dropped.
    readQueue = run ? std::make_unique<ReadQueue>() : nullptr;
    Nothing->menuAction()->setEnabled(!run);
    MOption->menuAction()->setEnabled(!run);
    Mabout->setEnabled(!run);
    MStop->setVisible(run);
    FileDrop1->SetEnableDrop(!run);
    // The pane takes no typing while a run appends to it: a verification
    // reads its own lines back from the end of the pane.
    Result->setReadOnly(run);
    UpdateCheckFileSaveItem();
    if (!run) {
        ShowProgress();
        if (CloseRequested)
            close();
    }
}

// During a run the caption waits for the next event pass, as the progress
// values do: set on the display for every file, it cost a run over many small
// files more than the files themselves.
void TForm1::SetCaptionFor(const QString &path)
{
    shown.windowCaption = QStringLiteral("Sumcrow - ") + ElideMiddle(ReadableFileName(ExtractFileName(path)));
    progressDirty = true;
    if (!running)
        ShowProgress();
}

// After each file: the new line and the reset progress go on screen, through
// the same spaced-out event pass the jobs use.
void TForm1::PaneUpdated()
{
    ProcessMessages();
}
