// The file dialogs of the real main window on a folder of 100,000 files: how
// long the window ever goes without an event pass while 選擇檔案 or
// 存成檢查檔 (and, beside them, 選擇資料夾) opens its dialog on that folder,
// after a run over it.
//
//     bench_dialog FOLDER [REPETITIONS]
//
// Makes FOLDER/files (100,000 empty files; those already there are kept),
// runs that folder as 選擇資料夾 runs it, and then opens each dialog in turn,
// in the list view and in the detail view (the view a dialog opens in is the
// one it last closed in), REPETITIONS times each. A dialog is closed once the
// folder it shows has been listed and a second has passed. A timer due every
// millisecond measures the longest time between two event passes, from the
// menu item's trigger until the dialog has closed and the item returned.
//
// Prints "<dialog>_<view>_gap_ms=<worst gap> <dialog>_<view>_listed_s=<best
// time from the trigger to the listing's end>" for dialog open, save and
// folder and view list and detail, then "dialogstall_s=<the worst gap of open
// and save>". The phases of the worst gap of each kind, and the longest event
// delivered and the model's longest sort, go to standard error.
#include "Main.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int FileCount = 100000;
constexpr qint64 SettleNs = 1000 * 1000 * 1000LL; // kept open after the listing
constexpr qint64 GiveUpNs = 120 * 1000 * 1000 * 1000LL;

void MakeFiles(const QString &folder)
{
    QDir().mkpath(folder);
    for (int i = 0; i < FileCount; ++i) {
        QFile file(folder + QStringLiteral("/file%1.iso").arg(i, 6, 10, QLatin1Char('0')));
        if (!file.exists())
            file.open(QIODevice::WriteOnly);
    }
}

// The view the next file dialog opens in, as Qt keeps it between dialogs.
void SetDialogView(const char *view)
{
    QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
    settings.setValue(QStringLiteral("FileDialog/viewMode"), QLatin1String(view));
    settings.sync();
}

struct Measured {
    double gapMs = 0;     // the longest time without an event pass
    double gapAtMs = 0;   // when it ended, from the trigger
    double shownMs = -1;  // the dialog shown
    double listedMs = -1; // its folder listed
    double closedMs = -1; // the item returned
    bool timedOut = false;
    double longestEventMs = 0; // the longest single event delivered
    QString longestEvent;
    int sorts = 0;              // the model's sorts of its rows
    double longestSortMs = 0;   // the longest of them
    int rowsAtLongestSort = 0;
};

qint64 ThreadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Times each event the event loop delivers, outside any other: the longest
// one, and what it went to, says what held the window up.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    QElapsedTimer *clock = nullptr;
    double longestMs = 0;
    QString longestWhat;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!clock || depth > 0)
            return QApplication::notify(receiver, event);
        ++depth;
        const int type = event->type();
        const QString what = QStringLiteral("event %1 to %2 (in %3)")
                                 .arg(type)
                                 .arg(QLatin1String(receiver->metaObject()->className()),
                                      receiver->parent() ? QLatin1String(receiver->parent()->metaObject()->className())
                                                         : QLatin1String("-"));
        const qint64 start = clock->nsecsElapsed();
        const qint64 startCpu = ThreadCpuNs();
        const bool done = QApplication::notify(receiver, event);
        const double ms = double(clock->nsecsElapsed() - start) * 1e-6;
        const double cpuMs = double(ThreadCpuNs() - startCpu) * 1e-6;
        --depth;
        if (ms > longestMs) {
            longestMs = ms;
            longestWhat = what + QStringLiteral(", %1 ms of processor time").arg(cpuMs, 0, 'f', 0);
        }
        return done;
    }

private:
    int depth = 0;
};

// Watches every file dialog shown: its time of showing, and the end of the
// listing of the folder it shows.
class DialogWatch : public QObject {
public:
    QElapsedTimer *clock = nullptr;
    Measured *m = nullptr;
    QPointer<QFileDialog> dialog;
    qint64 sortStart = 0;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *shown = qobject_cast<QFileDialog *>(watched);
        if (shown && event->type() == QEvent::Show && m && m->shownMs < 0) {
            dialog = shown;
            m->shownMs = double(clock->nsecsElapsed()) * 1e-6;
            auto *model = shown->findChild<QFileSystemModel *>();
            if (model) {
                connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this,
                        [this] { sortStart = clock->nsecsElapsed(); });
                connect(model, &QAbstractItemModel::layoutChanged, this, [this, model] {
                    const double ms = double(clock->nsecsElapsed() - sortStart) * 1e-6;
                    ++m->sorts;
                    if (ms > m->longestSortMs) {
                        m->longestSortMs = ms;
                        m->rowsAtLongestSort = dialog ? model->rowCount(model->index(dialog->directory().absolutePath())) : -1;
                    }
                });
                connect(model, &QFileSystemModel::directoryLoaded, this, [this](const QString &path) {
                    if (dialog && m->listedMs < 0
                        && QDir(path).absolutePath() == dialog->directory().absolutePath())
                        m->listedMs = double(clock->nsecsElapsed()) * 1e-6;
                });
            }
        }
        return false;
    }
};

// Triggers the item, which opens its dialog; closes the dialog once its
// folder is listed and settled.
Measured OpenAndClose(TimedApplication &app, QAction *item)
{
    Measured m;
    QElapsedTimer clock;
    app.clock = &clock;
    app.longestMs = 0;
    DialogWatch watch;
    watch.clock = &clock;
    watch.m = &m;
    qApp->installEventFilter(&watch);

    qint64 lastPass = 0;
    auto pass = [&] {
        const qint64 now = clock.nsecsElapsed();
        const double gap = double(now - lastPass) * 1e-6;
        if (gap > m.gapMs) {
            m.gapMs = gap;
            m.gapAtMs = double(now) * 1e-6;
        }
        lastPass = now;
    };
    QTimer ticks;
    ticks.setInterval(1);
    QObject::connect(&ticks, &QTimer::timeout, pass);
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (!watch.dialog || !watch.dialog->isVisible())
            return;
        const qint64 now = clock.nsecsElapsed();
        const bool settled = m.listedMs >= 0 && now - qint64(m.listedMs * 1e6) >= SettleNs;
        m.timedOut = m.listedMs < 0 && now >= GiveUpNs;
        if (settled || m.timedOut)
            watch.dialog->reject();
    });
    ticks.start();
    closer.start();
    clock.start();
    item->trigger();
    pass();
    m.closedMs = double(clock.nsecsElapsed()) * 1e-6;
    app.clock = nullptr;
    m.longestEventMs = app.longestMs;
    m.longestEvent = app.longestWhat;
    qApp->removeEventFilter(&watch);
    return m;
}

void Report(const char *name, const Measured &m)
{
    std::fprintf(stderr,
                 "%s: longest gap %.0f ms, ending at %.0f ms; shown at %.0f ms, listed at %.0f ms, "
                 "closed at %.0f ms%s; longest event %.0f ms: %s; %d sorts, the longest %.0f ms (%d rows shown)\n",
                 name, m.gapMs, m.gapAtMs, m.shownMs, m.listedMs, m.closedMs,
                 m.timedOut ? " (the listing never ended)" : "", m.longestEventMs, qPrintable(m.longestEvent),
                 m.sorts, m.longestSortMs, m.rowsAtLongestSort);
}

} // namespace

int main(int argc, char **argv)
{
    TimedApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [REPETITIONS]\n", argv[0]);
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absoluteFilePath(QStringLiteral("files"));
    const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    MakeFiles(folder);

    TForm1 form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        std::fprintf(stderr, "the window was not shown\n");
    // A run over the folder, through 選擇資料夾 answered with it.
    auto runOverFolder = [&form, &folder] {
        form.ChooseFolderDialog.Answer = [&folder](FolderDialog &d) {
            d.Folder = QDir::toNativeSeparators(folder);
            return true;
        };
        form.MChooseFolder->trigger();
        form.ChooseFolderDialog.Answer = nullptr;
        if (form.LastRun().size() != FileCount)
            std::fprintf(stderr, "the run ran %lld files\n", static_cast<long long>(form.LastRun().size()));
    };
    runOverFolder();

    QString line;
    double worst = 0;
    for (const char *dialog : {"open", "save", "folder"}) {
        for (const char *view : {"List", "Detail"}) {
            // Each kind's first opening follows a run with its lines in the
            // pane (選擇檔案 and 選擇資料夾 empty the pane before they open).
            if (form.Result->document()->blockCount() < FileCount)
                runOverFolder();
            Measured worstRun, best;
            for (int i = 0; i < repetitions; ++i) {
                SetDialogView(view);
                QCoreApplication::processEvents();
                const QLatin1String kind(dialog);
                const Measured m = OpenAndClose(app, kind == QLatin1String("open") ? form.MNew
                                                     : kind == QLatin1String("save") ? form.MSaveCheckFile
                                                                                      : form.MChooseFolder);
                if (i == 0 || m.gapMs > worstRun.gapMs)
                    worstRun = m;
                if (i == 0 || (m.listedMs >= 0 && (best.listedMs < 0 || m.listedMs < best.listedMs)))
                    best = m;
            }
            const QString name = QStringLiteral("%1_%2").arg(QLatin1String(dialog), QLatin1String(view).toString().toLower());
            Report(qPrintable(name), worstRun);
            // The figure is that of the two dialogs opened in the run's
            // folder; 選擇資料夾's is shown beside it.
            if (QLatin1String(dialog) != QLatin1String("folder"))
                worst = std::max(worst, worstRun.gapMs);
            line += QStringLiteral("%1_gap_ms=%2 %1_listed_s=%3 ")
                        .arg(name)
                        .arg(worstRun.gapMs, 0, 'f', 0)
                        .arg(best.listedMs * 1e-3, 0, 'f', 2);
        }
    }
    line += QStringLiteral("dialogstall_s=%1").arg(worst * 1e-3, 0, 'f', 2);
    std::printf("%s\n", line.toLocal8Bit().constData());
    return 0;
}
