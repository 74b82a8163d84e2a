// One file of a run as its source gives it: the path its job is given, the
// path to open instead when that one cannot be, its checksum, and for a check
// file's line the entry it was read into.
#pragma once

#include "CheckLineForms.h"
#include "RunTexts.h"

#include <QString>

struct RunItem {
    QString path;
    // Opened when `path` cannot be: for a check file's line read as Big5,
    // `path` is the name's bytes as the line holds them and this is the
    // name as decoded. Empty otherwise.
    QString instead;
    DigestKind kind = DigestKind::Md5;
    bool isEntry = false; // a check file's line, judged against `entry`
    bool ahead = false;   // digested side by side with others, ahead of its turn
    CheckEntry entry;
};
