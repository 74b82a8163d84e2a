// The main window: the result pane, the menus, the status bar with its
// progress bar, the entries that start a run, and the commands that act on
// the pane. The run's controller carries the run out on threads of its own;
// the window takes its snapshot every 25 ms, draws it, and passes the user's
// pause, abort and close in.
#pragma once

#include "CheckFileSaveDialog.h"
#include "Dialogs.h"
#include "FolderDialog.h"
#include "KnownDigestDialog.h"
#include "LauncherEntry.h"
#include "PaneFont.h"
#include "RunController.h"
#include "RunProgressText.h"
#include "TimeLeftEstimator.h"
#include "UserSettings.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QStringList>
#include <QVector>
#include <memory>
#include <optional>

class QAction;
class QEventLoop;
class QTimer;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QStatusBar;
class TFileDrop;
class VerdictMarks;

class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    // Tests give the run hooks of their own; a program run gives none.
    explicit TForm1(QWidget *parent = nullptr, const RunHooks &hooks = RunHooks());
    ~TForm1() override;

    // Components, in the order the window declares them.
    QMenuBar *MainMenu1 = nullptr; // the menu bar
    TOpenDialog OpenDialog1; // 選取映像檔位置: the files MNew runs over
    TOpenDialog CheckFileOpenDialog; // 選取檢查檔: one check file of any name, to verify
    TSaveDialog SaveDialog1; // 另存新檔: the pane saved as text
    TFontDialog FontDialog1; // 字型設定: the pane's font
    CheckFileSaveDialog CheckFileDialog; // 存成檢查檔
    FolderDialog ChooseFolderDialog;    // 選擇資料夾
    TFileDrop *FileDrop1 = nullptr; // makes Panel1 take files dropped on it
    QMenu *Nothing = nullptr;       // the file menu, 按一下(&P)
    QMenu *MOption = nullptr;       // the settings menu, 設定(&O)
    QAction *Mabout = nullptr;      // 關於(&A).., the about box
    QAction *MStop = nullptr;       // 暫停(&S).., the pause dialog; shown only during a run
    QAction *MNew = nullptr;        // 選擇檔案(&N)...
    QAction *MChooseFolder = nullptr; // 選擇資料夾, after MNew
    QAction *MVerify = nullptr; // 驗證檢查檔(&V)...
    QAction *MSaveAs = nullptr; // 另存新檔(&S)...
    QAction *MSaveCheckFile = nullptr; // 存成檢查檔, after MSaveAs
    QAction *Mexit = nullptr; // 結束程式(&E)
    QAction *MClearScreen = nullptr; // 每次清除畫面: the pane emptied at every run
    QAction *MClearNow = nullptr; // 馬上清除畫面
    QAction *MFonts = nullptr; // 字型設定...
    QWidget *Panel1 = nullptr; // the window's client area: the pane over the status bar
    QPlainTextEdit *Result = nullptr; // the result pane
    QStatusBar *StatusBar1 = nullptr; // elapsed time, progress bar, byte counts
    QProgressBar *ProgressBar1 = nullptr; // the job's progress, in the status bar
    QLabel *ProgressPercent = nullptr; // the percentage over the bar
    // The mode items, one for each checksum, in the order of DigestKinds();
    // the first five are also known by their names.
    QVector<QAction *> ModeItems;
    QAction *MMD5_Check = nullptr; // MD5檢查
    QAction *MSFV_Check = nullptr; // SFV檢查: CRC-32
    QAction *MSHA256_Check = nullptr; // the third mode, after MSFV_Check
    QAction *MSHA1_Check = nullptr; // SHA1檢查
    QAction *MSHA512_Check = nullptr; // SHA512檢查
    QAction *MShowPath = nullptr; // 結果顯示路徑: full paths in result lines
    QAction *MCompareKnown = nullptr; // 比對已知值: compare with a digest at hand
    KnownDigestDialog CompareDialog;  // its dialog
    VerdictMarks *ResultMarks = nullptr; // a verification's verdicts on the pane's lines

    // The options and folders the window keeps: the settings hold, load and
    // store them; the window shows them.
    UserSettings Settings;
    QString StartupDir;
    QString &LastDir = Settings.LastDir;
    bool &ClearScreenEveryTime = Settings.ClearScreenEveryTime;
    bool &ShowPath = Settings.ShowPath; // full paths in result lines
    PaneFont &ResultFont = Settings.ResultFont;

    bool Running() const { return run.Running(); }
    // The run in progress, or the last one.
    const RunController &Controller() const { return run; }
    RunController &Controller() { return run; }
    // The files of the last run (the entries of a verification); emptied when
    // the next run starts.
    const QVector<RunEntry> &LastRun() const { return run.Entries(); }
    QString PanelText(int panel) const;
    // Whether a status panel is shown (the fourth: during and after runs of
    // more than one file).
    bool PanelShown(int panel) const;

public slots:
    void ChooseFileAndRun();
    // Frames a run over the given input, in the checked mode.
    void Calculate(const RunInput &input);
    void MNewClick();
    void FileDrop1Drop();
    // A run over the given files, started the way a drop starts one.
    void RunDroppedFiles(const QStringList &files);
    void MVerifyClick();
    void ChooseCheckFileAndVerify();
    // A run that verifies one check file of any name, whatever its
    // extension, each line in whichever form it has (驗證檢查檔, --check).
    void VerifyAnyCheckFile(const QString &path);
    void MSaveAsClick();
    void MSaveCheckFileClick();
    void MChooseFolderClick();
    void ChooseFolderAndRun();
    // A run over every file in the trees of the given folders, and over the
    // other paths in place, started the way a drop starts one.
    void RunFolders(const QStringList &paths);
    void MClearNowClick();
    void MClearScreenClick();
    void MShowPathClick();
    void MFontsClick();
    void MCompareKnownClick();
    void MStopClick();
    void MaboutClick();
    void MexitClick();

    // Takes the run's snapshot and puts it on screen: the new lines, the
    // caption, the file shown, the mode; at the run's end, the wait in
    // Calculate ends.
    void ApplyRun();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildMenus();
    void BuildPanel();
    void FormCreate();
    // The options' check marks and the pane's font as the settings hold them.
    void ShowSettings();
    void ApplyResultFont();
    void FormResize();
    void FormClose();
    void StatusBar1DrawPanel(const QRect &rect);
    // Checks the mode item of one kind and unchecks the others.
    void SetMode(QAction *mode);
    QAction *ModeAction(DigestKind kind) const;
    void BuildModeItems();
    DigestKind CheckedKind() const;
    void PrepareRun();
    QString PrepareChosenRun();
    void StoreLastDir(const QString &folder);
    // The checksum of the last run's first digest; nothing when it gave none.
    std::optional<DigestKind> LastRunKind() const;
    // 存成檢查檔 is offered once a run has given a digest, and not during a run.
    void UpdateCheckFileSaveItem();

    // The status bar as a file of the run leaves it: in progress, ended
    // (its elapsed seconds and colour stay), or cleared.
    void ShowFileProgress(const FileProgress &file);
    void ShowFileEnded(const FileProgress &file);
    void ClearFileProgress();
    void SetPercentColour(bool yellow);
    // The run's end: the frame, the verdicts, the box, a close put off.
    void EndRun(const RunSnapshot &last);
    int NextResultLine() const;
    void SetRunFrame(bool running);
    // The caption names the file shown.
    void SetCaptionFor(const QString &path);

    RunController run;
    QTimer *runTimer = nullptr; // takes the run's snapshot while it runs
    QEventLoop *runWait = nullptr; // Calculate's wait for the run's end
    // The pane line where each of the run's result lines starts, and how many
    // it takes, for a verification's marks.
    QVector<QPair<int, int>> runLines;
    std::optional<QVector<JudgedEntry>> verdicts;
    RunSummary summary;
    QLabel *Panel0 = nullptr;
    QWidget *Panel1Host = nullptr;
    QLabel *Panel2 = nullptr;
    // The whole run: its numbers, the pace measured from the window's tick
    // on a steady clock, the text of the fourth panel and the task
    // manager's entry.
    void ShowRunTotals(const RunTotals &totals, bool ended);
    void ShowRunText();
    QLabel *Panel3 = nullptr;
    QElapsedTimer runClock;
    TimeLeftEstimator runPace;
    RunProgressNumbers runNumbers;
    std::unique_ptr<LauncherEntry> launcher;

};
