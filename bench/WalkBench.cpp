// 選擇資料夾's walk in the real main window over 100,000 empty files: what
// the walk costs a run beside the same files dropped, and how long the window
// ever goes without an event pass while the tree is walked.
//
//     bench_walk FOLDER [REPETITIONS]
//
// Makes FOLDER/tree (20 folders of 5,000 empty files) and FOLDER/flat (one
// folder of 100,000), those already there kept. For each shape, in turns: a
// walked run of the folder, and a run of the same files, in the same order,
// dropped. Prints per shape the best wall-clock times and the longest time
// between two event passes in any run of each kind (a timer due every
// millisecond measures it), as "<shape>_walk_s=<s> <shape>_drop_s=<s>
// <shape>_walk_gap_ms=<ms> <shape>_drop_gap_ms=<ms>".
#include "FolderWalk.h"
#include "Main.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

constexpr int FileCount = 100000;

void MakeFiles(const QString &top, int folders)
{
    for (int f = 0; f < folders; ++f) {
        const QString folder = top + QStringLiteral("/%1").arg(f, 2, 10, QLatin1Char('0'));
        QDir().mkpath(folder);
        for (int i = 0; i < FileCount / folders; ++i) {
            QFile file(folder + QStringLiteral("/file%1.iso").arg(i, 6, 10, QLatin1Char('0')));
            if (!file.exists())
                file.open(QIODevice::WriteOnly);
        }
    }
}

// The entries of a walk, gathered beforehand, for the dropped run.
QStringList Entries(const QString &top)
{
    DepthFirstWalk walk({top});
    QStringList paths;
    QString path;
    while (walk.Next(path))
        paths << path;
    return paths;
}

struct Measured {
    double seconds = 0;
    double gap = 0; // the longest time between two event passes, ms
};

// One run, timed, with the longest time the window went without an event
// pass while it lasted.
Measured Timed(TForm1 &form, const std::function<void()> &run)
{
    form.Result->clear();
    QCoreApplication::processEvents();
    Measured m;
    QElapsedTimer sincePass;
    QTimer watcher;
    watcher.setInterval(1);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (!form.Running())
            return;
        if (sincePass.isValid())
            m.gap = std::max(m.gap, double(sincePass.nsecsElapsed()) * 1e-6);
        sincePass.start();
    });
    watcher.start();
    QElapsedTimer timer;
    timer.start();
    run();
    m.seconds = double(timer.nsecsElapsed()) * 1e-9;
    return m;
}

// Best times, worst gaps.
void Keep(Measured &best, const Measured &m, int i)
{
    best.seconds = i == 0 ? m.seconds : std::min(best.seconds, m.seconds);
    best.gap = std::max(best.gap, m.gap);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [REPETITIONS]\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    MakeFiles(folder + QStringLiteral("/tree"), 20);
    MakeFiles(folder + QStringLiteral("/flat"), 1);

    TForm1 form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        std::fprintf(stderr, "the window was not shown\n");
    QString line;
    for (const char *shape : {"tree", "flat"}) {
        const QString top = folder + u'/' + QLatin1String(shape);
        const QStringList entries = Entries(top);
        Measured walk, drop;
        for (int i = 0; i < repetitions; ++i) {
            Keep(walk, Timed(form, [&] { form.RunFolders({top}); }), i);
            if (form.LastRun().size() != entries.size())
                std::fprintf(stderr, "the walk ran %lld files\n", static_cast<long long>(form.LastRun().size()));
            Keep(drop, Timed(form, [&] { form.RunDroppedFiles(entries); }), i);
        }
        line += QStringLiteral("%1_walk_s=%2 %1_drop_s=%3 %1_walk_gap_ms=%4 %1_drop_gap_ms=%5 ")
                    .arg(QLatin1String(shape))
                    .arg(walk.seconds, 0, 'f', 3)
                    .arg(drop.seconds, 0, 'f', 3)
                    .arg(walk.gap, 0, 'f', 1)
                    .arg(drop.gap, 0, 'f', 1);
    }
    std::printf("%s\n", line.trimmed().toLocal8Bit().constData());
    return 0;
}
