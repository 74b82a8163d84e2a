// What a run reports to whoever shows it, as a snapshot taken on that side
// (RunController::Take): the result lines since the last snapshot, the file
// shown and how far it is, the mode a check file sets, a verification's
// verdicts and the box that ends the run. Nothing here is drawn: the window
// turns the numbers into its bar, labels and panels.
#pragma once

#include "CheckFile.h"
#include "DigestKind.h"
#include "RunTexts.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// One verified entry: the run's result line it took (counted from 0 in the
// run), its verdict, and the digest the check file records (empty for a line
// in no form).
struct JudgedEntry {
    int line = 0;
    Verdict verdict = Verdict::Unreadable;
    QString recorded;
};

// The box that ends a run, if any.
struct RunSummary {
    enum class Box {
        None,
        Information,
        Warning,
        Error, // the check file could not be read: the program's error box
    };
    Box box = Box::None;
    QString caption; // empty for Error
    QString text;
};

// One file of a run, in run order, with what its work came to.
struct RunEntry {
    QString Path;
    DigestKind Kind;
    JobOutcome Outcome;
};

// A file's progress: its bytes digested, its length measured at its open,
// and the seconds since its open, pauses left out.
struct FileProgress {
    qint64 position = 0;
    qint64 size = 0;
    qint64 seconds = 0;
};

// The whole run so far. The total counts the sizes of the files found so far
// (a file that cannot be measured counts zero); it is a floor while the
// folder walk or the list is still being read. The bytes done are those read
// of files given their lines and the position of the file shown.
struct RunTotals {
    qint64 bytesDone = 0;
    qint64 bytesTotal = 0;
    int filesDone = 0;  // items given their lines
    int filesTotal = 0; // items found so far
    bool totalIsFloor = true;
};

struct RunSnapshot {
    QStringList lines;   // new result lines, in run order
    int firstLine = 0;   // the run's number of lines[0]
    // The path of the file shown (the oldest without its line), when it
    // changed since the last snapshot.
    std::optional<QString> caption;
    // The last file given its line since the last snapshot that had been
    // opened: how far it came. A file that could not be opened leaves none.
    std::optional<FileProgress> lastEnded;
    // A file given its line without an open (after an abort): the progress
    // shown is cleared, the rest left as it is.
    bool clearProgress = false;
    // The file shown, once it is open.
    std::optional<FileProgress> shown;
    std::optional<DigestKind> mode;     // the mode to check, when it changed
    std::optional<QVector<JudgedEntry>> verdicts; // at the end of a verification
    RunSummary summary;                 // at the end
    bool ended = false;                 // the run has ended: nothing more comes
    RunTotals totals;                   // in every snapshot
};
