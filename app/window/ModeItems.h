// The settings menu's item for each checksum's mode: its text and its
// picture. The checksums themselves, and their order, are the tables of
// core/engines and core/checkfiles; only what the window shows is here.
#pragma once

#include "DigestKind.h"

#include <QString>

struct ModeItem {
    QString text; // "MD5檢查"
    int glyph;    // the index of its picture (MenuGlyph)
};

ModeItem ModeItemOf(DigestKind kind);
