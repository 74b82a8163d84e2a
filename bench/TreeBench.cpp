// 選擇資料夾 over a tree of 1,024 files of 1 MiB, in the real main window:
// the wall-clock time of the run, files cached.
//
//     bench_tree FOLDER KIND [REPETITIONS]
//
// KIND is md5 or sha256. Makes FOLDER (32 folders of 32 files of random
// bytes; files already there kept), reads them once so that they are in the
// page cache, and runs the folder in the real window with that checksum,
// REPETITIONS times (default 3). Prints "tree_s=<best seconds>
// tree_gbs=<GB/s>" and, on standard error, a line for any run that did not
// give every file a digest.
#include "Main.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTest>

#include <QAction>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int Folders = 32;
constexpr int FilesPerFolder = 32;
constexpr qint64 FileBytes = 1 << 20;

void MakeTree(const QString &top)
{
    QRandomGenerator random(1234);
    QByteArray bytes(FileBytes, Qt::Uninitialized);
    for (int f = 0; f < Folders; ++f) {
        const QString folder = top + QStringLiteral("/%1").arg(f, 2, 10, QLatin1Char('0'));
        QDir().mkpath(folder);
        for (int i = 0; i < FilesPerFolder; ++i) {
            QFile file(folder + QStringLiteral("/part%1.bin").arg(i, 2, 10, QLatin1Char('0')));
            if (file.exists() && file.size() == FileBytes) {
                file.open(QIODevice::ReadOnly);
                file.readAll(); // into the page cache
                continue;
            }
            random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3 || (std::strcmp(argv[2], "md5") != 0 && std::strcmp(argv[2], "sha256") != 0)) {
        std::fprintf(stderr, "usage: %s FOLDER md5|sha256 [REPETITIONS]\n", argv[0]);
        return 2;
    }
    const QString top = QString::fromLocal8Bit(argv[1]);
    const bool md5 = std::strcmp(argv[2], "md5") == 0;
    const int repetitions = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    MakeTree(top);

    TForm1 form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        std::fprintf(stderr, "the window was not shown\n");
    (md5 ? form.MMD5_Check : form.MSHA256_Check)->trigger();
    const QString tag = md5 ? QStringLiteral("MD5 (") : QStringLiteral("SHA256 (");
    double best = 0;
    for (int i = 0; i < repetitions; ++i) {
        form.Result->clear();
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        form.RunFolders({top});
        const double seconds = double(timer.nsecsElapsed()) * 1e-9;
        best = i == 0 ? seconds : std::min(best, seconds);
        const int digests = form.Result->toPlainText().count(tag);
        if (digests != Folders * FilesPerFolder)
            std::fprintf(stderr, "the run gave %d digests\n", digests);
    }
    const double bytes = double(Folders) * FilesPerFolder * FileBytes;
    std::printf("tree_s=%.3f tree_gbs=%.2f\n", best, bytes / best * 1e-9);
    return 0;
}
