// What tests replace in a run: the clock, the opening of files, the number
// of workers and whether one can start. A program run leaves every field as
// it is.
#pragma once

#include "ChunkReader.h"

#include <QString>

#include <functional>

struct RunHooks {
    // The clock in whole seconds; the system's when empty. Called from the
    // run's thread and from the thread that pauses it.
    std::function<qint64()> Clock;
    // Opens the files the workers read (OpenDiskFile when empty): tests give
    // files that fail, block or change while they are read. Called from
    // several threads at once.
    ChunkOpener ReadFile;
    // Where the kernel tells which disks spin (SpinningDisk.h): tests give a
    // tree of their own.
    QString SysRoot = QStringLiteral("/sys");
    // The workers of a run; 0: one per core.
    int Workers = 0;
    // Makes the start of a worker fail, as a thread creation error does.
    std::function<bool(int worker)> WorkerStartFails;
    // After an abort, how long files are still opened to tell their lines.
    int AbortDeadlineMs = 500;
    // MD5 lanes of each worker, 8 or 16; 0: as many as the processor runs best.
    int Md5Lanes = 0;
};
