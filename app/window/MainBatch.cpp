// Starting and framing a run: choosing files and dropping files, the input
// they make, and what the window shows of the run its controller carries out.
#include "Main.h"

#include "Elide.h"
#include "FileDrop.h"
#include "FileNameBytes.h"
#include "MessageBoxes.h"
#include "PathParts.h"
#include "VerdictMarks.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>

void TForm1::MNewClick()
{
    GuardHandler([this] { ChooseFileAndRun(); });
}

void TForm1::ChooseFileAndRun()
{
    if (Running())
        return;
    const QString startFolder = PrepareChosenRun();

    OpenDialog1.Filter = QStringLiteral("All Files(*.*)|*.*|EZCD Image Files(*.iso)|*.iso|"
                                        "Nero Image Files(*.nrg)|*.nrg|Cdrwin Image Files(*.bin)|*.bin");
    OpenDialog1.FilterIndex = 1;
    OpenDialog1.InitialDir = startFolder;
    OpenDialog1.Title = QStringLiteral("選取映像檔位置");
    OpenDialog1.FileName.clear();
    if (!OpenDialog1.Execute(this))
        return;

    const RunInput input = RunInput::Selection(OpenDialog1.Files);
    SetCaptionFor(OpenDialog1.FileName);
    // Stored before the run, so that it holds even when the run is aborted.
    StoreLastDir(ExtractFilePath(OpenDialog1.FileName));
    Calculate(input);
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
        if (Running())
            return;
        PrepareRun();
        Calculate(RunInput::Selection(files));
        QApplication::beep();
    });
}

// The folder of a confirmed choice, stored for the next dialog. A store
// that cannot be written shows its error box, and the run goes on: the
// folder is a convenience, the run is what was asked for.
void TForm1::StoreLastDir(const QString &folder)
{
    GuardHandler([&] { Settings.StoreLastDir(folder); });
}

// What the entries through a dialog do before it is shown: the stored last
// folder read, and the run prepared. Returns the folder the dialog opens in:
// the last folder, or the start-up folder before any.
QString TForm1::PrepareChosenRun()
{
    Settings.ReadLastDir();
    PrepareRun();
    return LastDir.isEmpty() ? StartupDir : LastDir;
}

// What every entry does before a run: the plain caption, the requests
// cleared, and the pane emptied when the option asks for it.
void TForm1::PrepareRun()
{
    setWindowTitle(QStringLiteral("Sumcrow"));
    run.ClearRequests();
    if (ClearScreenEveryTime)
        Result->clear();
}

// The box that ends a run; the error box leaves by an exception, caught
// where the run was started.
static void ShowSummary(const RunSummary &summary)
{
    switch (summary.box) {
    case RunSummary::Box::None:
        return;
    case RunSummary::Box::Information:
        ShowMessageBox(summary.caption, summary.text, BoxIcon::Information);
        return;
    case RunSummary::Box::Warning:
        ShowMessageBox(summary.caption, summary.text, BoxIcon::Warning);
        return;
    case RunSummary::Box::Error:
        break;
    }
    throw AppError(summary.text);
}

void TForm1::Calculate(const RunInput &input)
{
    if (run.Running())
        return;
    runLines.clear();
    verdicts.reset();
    summary = RunSummary();
    SetRunFrame(true);
    Panel3->hide();
    Panel3->clear();
    runNumbers = RunProgressNumbers();
    runClock.start();
    runPace.Start(0);
    if (!launcher)
        launcher = std::make_unique<LauncherEntry>();
    // The run tells its end from its own thread: the last snapshot is taken
    // at once rather than at the next tick.
    run.Start(input, CheckedKind(), ShowPath,
              [this] { QMetaObject::invokeMethod(this, [this] { ApplyRun(); }, Qt::QueuedConnection); });
    QEventLoop wait;
    runWait = &wait;
    runTimer->start();
    wait.exec();
    runWait = nullptr;
    runTimer->stop();
    SetRunFrame(false);
    if (verdicts) {
        for (const JudgedEntry &entry : std::as_const(*verdicts)) {
            if (entry.line >= 0 && entry.line < runLines.size()) {
                const auto [first, lines] = runLines.at(entry.line);
                ResultMarks->Mark(first, entry.verdict, entry.recorded, lines);
            }
        }
        ResultMarks->Show();
    }
    if (run.CloseRequested()) {
        close();
        return;
    }
    ShowSummary(summary);
}

void TForm1::SetRunFrame(bool running)
{
    Nothing->menuAction()->setEnabled(!running);
    MOption->menuAction()->setEnabled(!running);
    Mabout->setEnabled(!running);
    MStop->setVisible(running);
    FileDrop1->SetEnableDrop(!running);
    // The pane takes no typing while a run appends to it: a verification
    // marks its own lines at the end of the pane.
    Result->setReadOnly(running);
    UpdateCheckFileSaveItem();
}


void TForm1::SetCaptionFor(const QString &path)
{
    setWindowTitle(QStringLiteral("Sumcrow - ") + ElideMiddle(ReadableFileName(ExtractFileName(path))));
}
