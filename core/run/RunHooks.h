// What tests replace in a run: the clock, the opening of files and the
// spacing of event passes. A program run leaves every field as it is.
#pragma once

#include "ByteSource.h"
#include "ReadQueue.h"

#include <QString>

#include <functional>
#include <memory>

struct RunHooks {
    // The clock in whole seconds; the system's when empty.
    std::function<qint64()> Clock;
    // Opens the files the jobs read; when set, nothing is read ahead and
    // every file is opened through it (OpenFileSource when empty).
    std::function<std::unique_ptr<ByteSource>(const QString &path)> OpenSource;
    // Opens the files the run reads on threads of its own (OpenDiskFile when
    // empty): tests give files that change while they are read. Called from
    // several threads at once.
    ChunkOpener ReadFile;
    // Every file runs after the one before, never side by side with others:
    // for tests and benchmarks that compare the two ways.
    bool OneAtATime = false;
    // Where the kernel tells which disks spin (SpinningDisk.h): tests give a
    // tree of their own.
    QString SysRoot = QStringLiteral("/sys");
    // The shortest time between two real event passes of the window during a
    // job; passes asked for sooner are skipped. Zero lets every pass run.
    int EventPassIntervalMs = 25;
};
