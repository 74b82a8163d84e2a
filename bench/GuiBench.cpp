// A run over one file in the real main window, against the same run without
// a window (an observer that draws nothing), in one process on one X display.
//
//     bench_gui FILE [REPETITIONS]
//
// Prints the best throughput of each in GB/s (processor time of the process,
// wall clock beside), and that of a plain loop of 1 MiB read()s into a
// page-aligned buffer, and, as its last line,
// " guimd5/job=<x> guicrc32/job=<y> guicrc32/read=<z>", where the last is the
// CRC-32 job in the window against the read loop by the wall clock: what a
// person waits for, against the least that reading the file takes.
#include "CpuTime.h"
#include "Main.h"
#include "NullRun.h"

#include <QApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace {

struct Speed {
    double cpu = 0, wall = 0;
};

template <class F>
void Time(Speed &best, double bytes, F &&run)
{
    const double cpu0 = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    run();
    const double cpu = CpuSeconds() - cpu0;
    best.cpu = std::max(best.cpu, bytes / cpu / 1e9);
    best.wall = std::max(best.wall, bytes / (double(wall.nsecsElapsed()) * 1e-9) / 1e9);
}

// Reads the file in 1 MiB read()s into a page-aligned buffer, nothing else.
void ReadLoop(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return;
    static unsigned char *chunk = static_cast<unsigned char *>(std::aligned_alloc(4096, 1 << 20));
    while (::read(fd, chunk, 1 << 20) > 0) {
    }
    ::close(fd);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [REPETITIONS]\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int repetitions = argc > 2 ? std::atoi(argv[2]) : 3;
    const double bytes = double(QFileInfo(path).size());

    TForm1 form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        std::fprintf(stderr, "the window was not shown\n");

    double ratio[2] = {0, 0};
    double crcWindowWall = 0;
    Speed read;
    for (const bool md5 : {true, false}) {
        Speed window, null;
        for (int i = 0; i < repetitions; ++i) {
            Time(null, bytes, [&] { RunAlone(md5 ? DigestKind::Md5 : DigestKind::Crc32, path); });
            (md5 ? form.MMD5_Check : form.MSFV_Check)->trigger();
            Time(window, bytes, [&] { form.RunDroppedFiles({path}); });
            if (!md5)
                Time(read, bytes, [&] { ReadLoop(path); });
        }
        const char *kind = md5 ? "md5" : "crc32";
        std::printf("  %-6s run in the window %7.3f GB/s (wall %.3f), without a window %7.3f GB/s (wall %.3f)\n",
                    kind, window.cpu, window.wall, null.cpu, null.wall);
        ratio[md5 ? 0 : 1] = window.cpu / null.cpu;
        if (!md5)
            crcWindowWall = window.wall;
    }
    std::printf("  read loop of 1 MiB read()s %7.3f GB/s (wall %.3f)\n", read.cpu, read.wall);

    std::printf(" guimd5/job=%.2f guicrc32/job=%.2f guicrc32/read=%.2f\n", ratio[0], ratio[1],
                crcWindowWall / read.wall);
    return 0;
}
