/*
 * Builds the checksum window, wires its menus, mode items, status bar and drop target to the
 * slots, and decides when the window may close. The constructor makes the menus first, then the
 * panel, then the drop target that needs Panel1, and reads the settings last, because showing them
 * touches both menu items and the result pane. Calculate starts and stops the timer created here,
 * whose ticks call ApplyRun to draw the run. A close during a run becomes a request to the
 * controller, and the window refuses to go until Calculate closes it again.
 */
#include "Main.h"

#include "ChecksumKinds.h"

#include "FileDrop.h"
#include "MenuGlyphs.h"
#include "MessageBoxes.h"
#include "ModeItems.h"
#include "ProgramTexts.h"
#include "VerdictMarks.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {


// The menu owns the action it makes, so callers keep the pointer but do not delete it. Without a
// shortcut argument the sequence is empty and none is set.
QAction *AddItem(QMenu *menu, const QString &caption, int glyph, const QKeySequence &shortcut = {})
{
    QAction *action = menu->addAction(MenuGlyph(glyph), caption);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

QFont WindowFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    return font;
}

} // namespace

TForm1::TForm1(QWidget *parent, const RunHooks &hooks)
    : QMainWindow(parent), run(hooks)
{
    InstallProgramTexts();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Sumcrow"));
    setFont(WindowFont());
    resize(717, 250);
    setMinimumSize(300, 70);
    // Needs the size set above, since rect() gives the offset. With an available area of 1920 by
    // 1040 at the origin, its centre (959, 519) less the window's (358, 124) puts the corner at
    // (601, 395). With no screen the window is not moved.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    BuildMenus();
    BuildPanel();

    FileDrop1 = new TFileDrop(this);
    FileDrop1->setObjectName(QStringLiteral("FileDrop1"));
    FileDrop1->SetDropControl(Panel1);
    FileDrop1->SetEnableDrop(true);
    connect(FileDrop1, &TFileDrop::OnDrop, this, &TForm1::FileDrop1Drop);

    FormCreate();
}

// Members held by value, Settings among them, are destroyed before the base class deletes the
// child widgets, so a child's destructor must not reach back into them.
TForm1::~TForm1() = default;

void TForm1::BuildMenus()
{
    MainMenu1 = menuBar();
    Nothing = MainMenu1->addMenu(QStringLiteral("按一下(&P)"));
    MNew = AddItem(Nothing, QStringLiteral("選擇檔案(&N)..."), 9, QKeySequence(Qt::CTRL | Qt::Key_N));
    MChooseFolder = AddItem(Nothing, QStringLiteral("選擇資料夾(&D)..."), 5, QKeySequence(Qt::CTRL | Qt::Key_O));
    MVerify = AddItem(Nothing, QStringLiteral("驗證檢查檔(&V)..."), 16, QKeySequence(Qt::CTRL | Qt::Key_R));
    Nothing->addSeparator();
    MSaveAs = AddItem(Nothing, QStringLiteral("另存新檔(&S)..."), 6, QKeySequence(Qt::CTRL | Qt::Key_S));
    MSaveCheckFile = AddItem(Nothing, QStringLiteral("存成檢查檔(&K)..."), 6,
                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    MSaveCheckFile->setEnabled(false); // until a run gives a digest
    Nothing->addSeparator();
    MCompareKnown = Nothing->addAction(QStringLiteral("比對已知值(&B)..."));
    MCompareKnown->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    MCompareKnown->setObjectName(QStringLiteral("MCompareKnown"));
    connect(MCompareKnown, &QAction::triggered, this, &TForm1::MCompareKnownClick);
    Nothing->addSeparator();
    Mexit = AddItem(Nothing, QStringLiteral("結束程式(&E)"), 2, QKeySequence(Qt::CTRL | Qt::Key_E));

    MOption = MainMenu1->addMenu(QStringLiteral("設定(&O)"));
    MClearScreen = AddItem(MOption, QStringLiteral("每次清除畫面"), 1);
    MClearNow = AddItem(MOption, QStringLiteral("馬上清除畫面"), 0);
    MOption->addSeparator();
    MShowPath = AddItem(MOption, QStringLiteral("結果顯示路徑"), 12);
    MOption->addSeparator();
    // Called at this point so that the mode items land between the two separators; the SetMode
    // call below needs the MMD5_Check pointer it fills in.
    BuildModeItems();
    MOption->addSeparator();
    MFonts = AddItem(MOption, QStringLiteral("字型設定..."), 3, QKeySequence(Qt::CTRL | Qt::Key_F));

    // Commands on the bar itself. Their pictures stay off the bar, where Qt
    // would show a picture instead of the caption.
    Mabout = MainMenu1->addAction(QStringLiteral("關於(&A).."));
    MStop = MainMenu1->addAction(QStringLiteral("暫停(&S).."));
    MStop->setVisible(false);

    // Provisional ticks: FormCreate sets both again from the settings. ShowSettings leaves the
    // mode alone, so the window starts with MD5.
    for (QAction *item : {MClearScreen, MShowPath})
        item->setCheckable(true);
    MClearScreen->setChecked(false);
    MShowPath->setChecked(true);
    SetMode(MMD5_Check);

    Nothing->setObjectName(QStringLiteral("Nothing"));
    MOption->setObjectName(QStringLiteral("MOption"));
    const std::pair<QAction *, const char *> names[] = {
        {MNew, "MNew"}, {MVerify, "MVerify"}, {MSaveAs, "MSaveAs"}, {Mexit, "Mexit"}, {MClearScreen, "MClearScreen"},
        {MClearNow, "MClearNow"}, {MShowPath, "MShowPath"}, {MFonts, "MFonts"},
        {Mabout, "Mabout"}, {MStop, "MStop"}, {MChooseFolder, "MChooseFolder"},
        {MSaveCheckFile, "MSaveCheckFile"}};
    for (const auto &[action, name] : names)
        action->setObjectName(QString::fromLatin1(name));

    connect(MNew, &QAction::triggered, this, &TForm1::MNewClick);
    connect(MVerify, &QAction::triggered, this, &TForm1::MVerifyClick);
    connect(MSaveAs, &QAction::triggered, this, &TForm1::MSaveAsClick);
    connect(MChooseFolder, &QAction::triggered, this, &TForm1::MChooseFolderClick);
    connect(MSaveCheckFile, &QAction::triggered, this, &TForm1::MSaveCheckFileClick);
    connect(Mexit, &QAction::triggered, this, &TForm1::MexitClick);
    // A click or a shortcut emits triggered but setChecked does not, so ShowSettings can set the
    // ticks without running these slots. Connecting toggled instead would run them.
    connect(MClearScreen, &QAction::triggered, this, &TForm1::MClearScreenClick);
    connect(MClearNow, &QAction::triggered, this, &TForm1::MClearNowClick);
    connect(MShowPath, &QAction::triggered, this, &TForm1::MShowPathClick);
    connect(MFonts, &QAction::triggered, this, &TForm1::MFontsClick);
    connect(Mabout, &QAction::triggered, this, &TForm1::MaboutClick);
    connect(MStop, &QAction::triggered, this, &TForm1::MStopClick);
}

// One checkable item for each checksum, in the table's order, named after
// its result lines' tag: MMD5_Check, MSFV_Check, ..., MSHA3_256_Check.
void TForm1::BuildModeItems()
{
    for (const DigestKind kind : DigestKinds()) {
        const ChecksumKind &row = ChecksumKindOf(kind);
        const ModeItem mode = ModeItemOf(kind);
        QAction *item = AddItem(MOption, mode.text, mode.glyph);
        item->setCheckable(true);
        // Hyphens become underscores, so a tag SHA3-256 gives MSHA3_256_Check.
        item->setObjectName(u'M' + row.JobTag().replace(u'-', u'_') + QStringLiteral("_Check"));
        // By now the click has flipped the item's own tick, even off when it was the checked mode,
        // so SetMode has to settle the ticks of the whole group; no QActionGroup keeps them
        // exclusive here.
        connect(item, &QAction::triggered, this, [this, item] { SetMode(item); });
        ModeItems.append(item);
    }
    MMD5_Check = ModeAction(DigestKind::Md5);
    MSFV_Check = ModeAction(DigestKind::Crc32);
    MSHA256_Check = ModeAction(DigestKind::Sha256);
    MSHA1_Check = ModeAction(DigestKind::Sha1);
    MSHA512_Check = ModeAction(DigestKind::Sha512);
}

void TForm1::BuildPanel()
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    setCentralWidget(Panel1);
    auto *layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Result = new QPlainTextEdit(Panel1);
    Result->setObjectName(QStringLiteral("Result"));
    Result->setLineWrapMode(QPlainTextEdit::NoWrap);
    Result->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Result->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Stretch 1 gives the pane all the height beyond the status bar's fixed 24 pixels.
    layout->addWidget(Result, 1);
    ResultMarks = new VerdictMarks(Result);

    // A child of Panel1 placed by the layout, not the main window's own status bar; calling
    // QMainWindow::statusBar() would create a second, empty one.
    StatusBar1 = new QStatusBar(Panel1);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(24);
    StatusBar1->setSizeGripEnabled(false);
    layout->addWidget(StatusBar1);

    Panel0 = new QLabel(QStringLiteral("歷時：0 秒"), StatusBar1);
    Panel0->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel0->setFixedWidth(90);
    // Reserves 200 pixels for the progress bar, which StatusBar1DrawPanel places by hand. This is
    // status panel 1, not to be confused with Panel1, the client area.
    Panel1Host = new QWidget(StatusBar1);
    Panel1Host->setFixedWidth(200);
    Panel2 = new QLabel(StatusBar1);
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel2->setMinimumWidth(50);
    // The order of adding matches the panel numbers 0 to 3 in PanelText and PanelShown. Panel2 and
    // Panel3 share the spare width at stretch 1 to 2 while Panel3 is shown; when hidden, it leaves
    // the room to Panel2.
    StatusBar1->addWidget(Panel0);
    StatusBar1->addWidget(Panel1Host);
    StatusBar1->addWidget(Panel2, 1);
    Panel3 = new QLabel(StatusBar1);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel3->setMinimumWidth(50);
    StatusBar1->addWidget(Panel3, 2);
    Panel3->hide();

    ProgressBar1 = new QProgressBar(Panel1Host);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setGeometry(-1000, -1000, 150, 18); // out of view until placed
    // As a child of the bar the label moves and is clipped with it, and its coordinates start at
    // the bar's corner.
    ProgressPercent = new QLabel(ProgressBar1);
    ProgressPercent->setObjectName(QStringLiteral("ProgressPercent"));
    ProgressPercent->setAttribute(Qt::WA_TranslucentBackground);
    QFont percentFont(QStringLiteral("Arial"));
    percentFont.setPixelSize(13);
    ProgressPercent->setFont(percentFont);
    ProgressPercent->setFixedWidth(60);
    SetPercentColour(false);
    // Sends the host's Resize and Show events through eventFilter; without it the bar would stay
    // at its place out of view.
    Panel1Host->installEventFilter(this);
    runTimer = new QTimer(this);
    // At 25 ms the window draws up to 40 snapshots a second. The timer is left stopped until
    // Calculate starts it.
    runTimer->setInterval(25);
    connect(runTimer, &QTimer::timeout, this, &TForm1::ApplyRun);
}

// Reads the stored options and font, or stores the defaults on a first start
// or after a change of the settings layout. What was read is shown even when
// the store fails part-way.
void TForm1::FormCreate()
{
    GuardHandler([this] {
        setWindowTitle(QStringLiteral("Sumcrow"));
        // PrepareChosenRun falls back on this folder while no last folder is stored.
        StartupDir = QDir::toNativeSeparators(QDir::currentPath());
        try {
            Settings.Load();
        } catch (...) {
            ShowSettings();
            // Rethrown so that GuardHandler still gets the error once the settings are on screen.
            throw;
        }
        ShowSettings();
    });
}

// ClearScreenEveryTime, ShowPath and ResultFont are references into Settings, so what Load left
// there is read directly, with no copy to keep in step.
void TForm1::ShowSettings()
{
    MClearScreen->setChecked(ClearScreenEveryTime);
    MShowPath->setChecked(ShowPath);
    ApplyResultFont();
}

void TForm1::ApplyResultFont()
{
    Result->setFont(ResultFont.Font);
    QPalette palette = Result->palette();
    // Taken from the application's palette, not the pane's own, which may still hold the colour of
    // an earlier font choice.
    const QColor windowText = QApplication::palette(Result).color(QPalette::Text);
    palette.setColor(QPalette::Text, ResultFont.TextColor(windowText));
    Result->setPalette(palette);
}

// Panel 1 holds the progress bar and has no text, so it gives an empty string, as a number out of
// range does.
QString TForm1::PanelText(int panel) const
{
    switch (panel) {
    case 0: return Panel0->text();
    case 2: return Panel2->text();
    case 3: return Panel3->text();
    default: return QString();
    }
}

// isHidden() tells of an explicit hide, not of what is on screen, so the answers hold even before
// the window is shown, when isVisible() would be false for every panel.
bool TForm1::PanelShown(int panel) const
{
    switch (panel) {
    case 0: return !Panel0->isHidden();
    case 1: return !Panel1Host->isHidden();
    case 2: return !Panel2->isHidden();
    case 3: return !Panel3->isHidden();
    default: return false;
    }
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // The request goes in before the test, so that a refused close is remembered: when its wait
    // ends, Calculate finds CloseRequested and calls close(), which comes through here again.
    FormClose();
    // A run in progress is aborted and winds down first; the window closes
    // once it has ended (Calculate).
    if (run.Running())
        event->ignore();
    else
        event->accept();
}

void TForm1::FormClose()
{
    run.RequestClose();
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TForm1::FormResize()
{
    // A size of 280 by 200 becomes 300 by 200. The resize brings a second event, which fails this
    // test, so the correction ends there.
    if (width() < 300 || height() < 70)
        resize(qMax(width(), 300), qMax(height(), 70));
    Result->viewport()->update();
}

// Places the progress bar in the middle panel of the status bar and the
// percentage label inside the bar, left of its centre.
void TForm1::StatusBar1DrawPanel(const QRect &rect)
{
    // The host's 200 pixels give a bar 196 wide; the label, 60 wide, then starts at 196 / 2 - 22 =
    // 76.
    ProgressBar1->setGeometry(rect.left(), rect.top(), Panel1Host->width() - 4, rect.height());
    ProgressBar1->show();
    ProgressPercent->setGeometry(ProgressBar1->width() / 2 - 22, 0, ProgressPercent->width(),
                                 ProgressBar1->height());
    ProgressPercent->show();
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Panel1Host && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        StatusBar1DrawPanel(Panel1Host->rect());
    // The event still goes on to the host; returning true would swallow its resize or show.
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::MexitClick()
{
    // Goes through closeEvent, so a run in progress holds the window back here too.
    close();
}
