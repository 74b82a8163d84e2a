// The main window: the result pane, the menus, the status bar with its
// progress bar, the batch runs and check-file verification, and the commands
// that act on the pane. It is also the host of the file digest jobs.
#pragma once

#include "CheckFileSaveDialog.h"
#include "DigestHost.h"
#include "Dialogs.h"
#include "FileDigestJob.h"
#include "FolderDialog.h"
#include "KnownDigestDialog.h"
#include "ReadQueue.h"
#include "PaneFont.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QStatusBar;
class SettingsStore;
class TFileDrop;
class VerdictMarks;
enum class CheckKind : int;
struct CheckEntry;
struct CheckFileFormat;

class TForm1 : public QMainWindow, public DigestHost {
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // Components, in the order the window declares them.
    QMenuBar *MainMenu1 = nullptr;
    TOpenDialog OpenDialog1;
    TOpenDialog CheckFileOpenDialog; // 選取檢查檔: one check file of any name, to verify
    TSaveDialog SaveDialog1;
    TFontDialog FontDialog1;
    CheckFileSaveDialog CheckFileDialog; // 存成檢查檔
    FolderDialog ChooseFolderDialog;    // 選擇資料夾
    TFileDrop *FileDrop1 = nullptr;
    QMenu *Nothing = nullptr;
    QMenu *MOption = nullptr;
    QAction *Mabout = nullptr;
    QAction *MStop = nullptr;
    QAction *MNew = nullptr;
    QAction *MChooseFolder = nullptr; // 選擇資料夾, after MNew
    QAction *MVerify = nullptr; // 驗證檢查檔(&V)...
    QAction *MSaveAs = nullptr;
    QAction *MSaveCheckFile = nullptr; // 存成檢查檔, after MSaveAs
    QAction *Mexit = nullptr;
    QAction *MClearScreen = nullptr;
    QAction *MClearNow = nullptr;
    QAction *MFonts = nullptr;
    QWidget *Panel1 = nullptr;
    QPlainTextEdit *Result = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QLabel *ProgressPercent = nullptr;
    // The mode items, one for each checksum, in the order of DigestKinds();
    // the first five are also known by their names.
    QVector<QAction *> ModeItems;
    QAction *MMD5_Check = nullptr;
    QAction *MSFV_Check = nullptr;
    QAction *MSHA256_Check = nullptr; // the third mode, after MSFV_Check
    QAction *MSHA1_Check = nullptr;
    QAction *MSHA512_Check = nullptr;
    QAction *MShowPath = nullptr;
    QAction *MCompareKnown = nullptr; // 比對已知值: compare with a digest at hand
    KnownDigestDialog CompareDialog;  // its dialog
    VerdictMarks *ResultMarks = nullptr; // a verification's verdicts on the pane's lines

    // What the other parts of the program share while it runs.
    QString StartupDir;
    QString CurrentFilePath;
    QString LastDir;
    bool AbortFlag = false;   // stop the running job (and the rest of the run)
    bool CloseRequested = false;
    bool ClearScreenEveryTime = true;
    bool ShowPath = true;     // full paths in result lines
    qint64 StartTime = 0;     // JobStartTime of the running job
    PaneFont ResultFont;

    bool Running() const { return running; }

    // One file of the last run, in run order, with what its job computed.
    struct RunEntry {
        QString Path;
        DigestKind Kind;
        JobOutcome Outcome;
    };
    // The files of the last run (the entries of a verification); emptied when
    // the next run starts.
    const QVector<RunEntry> &LastRun() const { return lastRun; }
    QString PanelText(int panel) const;

    // The clock in whole seconds (tests replace it).
    std::function<qint64()> ClockSource;
    // Opens the files the jobs read (tests replace it; OpenFileSource when empty).
    std::function<std::unique_ptr<ByteSource>(const QString &)> SourceOpener;
    // The shortest time between two real event passes during a job; passes
    // asked for sooner are skipped. Zero lets every pass run.
    int EventPassIntervalMs = 25;

public slots:
    void ChooseFileAndRun();
    void Calculate();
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
    void MMD5_CheckClick();
    void MSFV_CheckClick();
    void MSHA256_CheckClick();
    void MSHA1_CheckClick();
    void MSHA512_CheckClick();
    void MFontsClick();
    void MCompareKnownClick();
    void MStopClick();
    void MaboutClick();
    void MexitClick();

public:
    // DigestHost: what the file digest jobs see of the window.
    void ProcessMessages() override;
    bool AbortRequested() const override { return AbortFlag; }
    bool ResultShowPath() const override { return ShowPath; }
    void AppendResult(const QString &line) override;
    void SetProgressPosition(int position) override;
    int ProgressPosition() const override { return shown.bar; }
    void SetPercentCaption(const QString &caption) override;
    void SetPercentColor(PercentColor color) override;
    void SetElapsedText(const QString &text) override;
    void SetByteCounts(qint64 position, qint64 size) override;
    void ClearByteCounts() override;
    void SetJobStartTime(qint64 seconds) override { StartTime = seconds; }
    qint64 JobStartTime() const override { return StartTime; }
    qint64 Clock() const override;
    std::unique_ptr<ByteSource> OpenSource(const QString &path) override;

    // Puts the lines and progress values the jobs have given on screen.
    void ShowProgress();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildMenus();
    void BuildPanel();
    void FormCreate();
    void LoadSettings();
    void StoreDefaultSettings(SettingsStore &store);
    void StoreFont(SettingsStore &store);
    void ApplyResultFont();
    void FormResize();
    void FormClose();
    void StatusBar1DrawPanel(const QRect &rect);
    void SetRunFrame(bool run);
    void VerifyCheckFile(const QString &path, CheckKind kind);
    // Checks the mode item of one kind and unchecks the others.
    void SetMode(QAction *mode);
    QAction *ModeAction(DigestKind kind) const;
    void BuildModeItems();
    DigestKind CheckedKind() const;
    void PrepareRun();
    QString PrepareChosenRun(SettingsStore &store);
    void StoreLastDir(SettingsStore &store, const QString &folder);
    void CalculateFolders(const QStringList &paths);
    // The checksum of the last run's first digest; nothing when it gave none.
    std::optional<DigestKind> LastRunKind() const;
    // 存成檢查檔 is offered once a run has given a digest, and not during a run.
    void UpdateCheckFileSaveItem();
    JobOutcome DigestOne(DigestKind kind, const QString &path);
    // A check file's entry digested with the checksums it may record
    // (KindsToTry); `computed` is the one whose line was kept.
    JobOutcome DigestEntry(const CheckEntry &entry, DigestKind &computed);
    // Offers a file that a later job of the run digests to the run's reader.
    void OfferAhead(DigestKind kind, const QString &path, const QString &otherwise = QString());
    // The pane line where the next appended result line will start.
    int NextResultLine() const;
    void SetCaptionFor(const QString &path);
    void PaneUpdated();

    bool running = false;
    QElapsedTimer sinceLastPass;
    QLabel *Panel0 = nullptr;
    QWidget *Panel1Host = nullptr;
    QLabel *Panel2 = nullptr;

    // Progress values as the jobs left them, put on screen at the next real
    // event pass.
    struct Shown {
        int bar = 0;
        QString caption;
        PercentColor color = PercentColor::Red;
        QString elapsed;
        qint64 position = 0;
        qint64 size = 0;
        bool counts = false;
        QString windowCaption; // set at the next pass when not empty
    } shown;
    bool progressDirty = false;
    QStringList pendingLines;
    // While set, result lines are kept here instead of going to the pane.
    bool holdLines = false;
    QStringList heldLines;
    // While an entry is digested again with another checksum of its length:
    // the run's reader has moved on to the next entries, so the file is
    // opened apart, and what was read ahead for them stays.
    bool digestingAgain = false;
    int pendingPaneLines = 0; // the pane lines pendingLines will take
    QVector<RunEntry> lastRun;
    // While a check file's entry is digested: the path to open instead when
    // its own path cannot be opened (the name's bytes as the check file has
    // them); empty otherwise.
    struct EntryFallback {
        QString path;
        QString instead;
    } entryFallback;
    // The files of the run in work, read ahead of their jobs.
    std::unique_ptr<ReadQueue> readQueue;
};
