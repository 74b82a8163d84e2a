// A run in the real main window over many empty files: what a file costs the
// program beyond its bytes (open, result line, refreshes).
//
//     bench_files FOLDER COUNT [REPETITIONS] [BYTES]
//
// Makes COUNT files of BYTES bytes each (default 0) named file0.iso,
// file1.iso, ... in FOLDER (those already there are kept), runs them as a
// drop runs them, and then, on the
// full pane, times one more line and a scroll to the top (each with an event
// pass). Prints the best wall-clock times of the repetitions as
// "files_s=<seconds> per_file_us=<µs> one_more_ms=<ms> scroll_ms=<ms>".
#include "Main.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FOLDER COUNT [REPETITIONS] [BYTES]\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const int count = std::atoi(argv[2]);
    const int repetitions = argc > 3 ? std::atoi(argv[3]) : 3;
    const QByteArray bytes(argc > 4 ? std::atoi(argv[4]) : 0, 'b');
    QStringList files;
    for (int i = 0; i < count; ++i) {
        files << folder.filePath(QStringLiteral("file%1.iso").arg(i));
        QFile file(files.last());
        if (!file.exists() && file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }

    TForm1 form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        std::fprintf(stderr, "the window was not shown\n");

    double best = 0, bestOne = 0, bestScroll = 0;
    for (int i = 0; i < repetitions; ++i) {
        form.Result->clear();
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        form.RunDroppedFiles(files);
        QCoreApplication::processEvents();
        const double seconds = double(timer.nsecsElapsed()) * 1e-9;
        if (form.Result->document()->blockCount() != count)
            std::fprintf(stderr, "the pane holds %d lines\n", form.Result->document()->blockCount());
        timer.restart();
        form.Result->appendPlainText(QStringLiteral("one more"));
        QCoreApplication::processEvents();
        const double one = double(timer.nsecsElapsed()) * 1e-6;
        timer.restart();
        form.Result->verticalScrollBar()->setValue(0);
        QCoreApplication::processEvents();
        const double scroll = double(timer.nsecsElapsed()) * 1e-6;
        best = i == 0 ? seconds : std::min(best, seconds);
        bestOne = i == 0 ? one : std::min(bestOne, one);
        bestScroll = i == 0 ? scroll : std::min(bestScroll, scroll);
    }
    std::printf("files_s=%.3f per_file_us=%.2f one_more_ms=%.2f scroll_ms=%.2f\n", best, best / count * 1e6, bestOne,
                bestScroll);
    return 0;
}
