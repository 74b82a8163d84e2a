// What one run is given: files in place, folder trees to walk, or one check
// file to verify. A value, built by whoever starts the run (a choice, a drop,
// the command line) and handed to the run's controller whole.
#pragma once

#include "CheckFile.h"

#include <QStringList>

struct RunInput {
    enum class Kind {
        Files,     // each path digested in place, in order
        Folders,   // every file under each folder, depth first; other paths in place
        CheckFile, // the files one check file lists, each judged against its entry
    };
    Kind kind = Kind::Files;
    QStringList paths;                          // one path for a check file
    CheckFileForm checkKind = AnyForm;          // how a check file is read

    // A selection of files: exactly one whose extension is a checksum's own
    // is a check file of that kind; anything else is digested in place.
    static RunInput Selection(const QStringList &files);
    static RunInput Folders(const QStringList &paths);
    // A check file of any name unless told its kind.
    static RunInput CheckFile(const QString &path, CheckFileForm kind = AnyForm);
};
