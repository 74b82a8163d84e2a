// The result pane's text: its lines, and the file it is saved as.
#pragma once

#include "CheckFileText.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// A saved result file: every line followed by CR LF, in Big5 (code page 950),
// with no header and no byte-order mark; no lines give no bytes. When Big5
// cannot carry the text so that DecodeCheckFileText reads it back unchanged,
// the whole file is UTF-8 with a byte-order mark instead.
QByteArray EncodeResultFile(const QStringList &lines);

// The lines of the result pane's text: its raw text, whose blocks end in
// U+2029, or a plain text, whose lines end in '\n'. Nothing else ends a line.
// The empty text has no lines; a final line break adds no empty line.
QStringList PaneLines(const QString &plainText);
