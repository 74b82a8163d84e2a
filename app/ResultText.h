// The encodings of the program's text files: check files as read, and the
// result pane as saved.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The text of a check file: UTF-8 when the bytes start with a UTF-8
// byte-order mark (which is dropped) or are valid UTF-8 throughout, otherwise
// Big5 (code page 950). A byte or pair that Big5 does not define becomes
// U+FFFD.
QString DecodeCheckFileText(const QByteArray &bytes);

// Whether DecodeCheckFileText reads the bytes as Big5: they start with no
// UTF-8 byte-order mark and are not valid UTF-8 throughout.
bool IsBig5CheckFileText(const QByteArray &bytes);

// The lines of a text: CR LF, a lone LF and a lone CR each end a line. A final
// line break adds no empty line; the empty text has no lines.
QStringList SplitTextLines(const QString &text);

// A saved result file: every line followed by CR LF, in Big5 (code page 950),
// with no header and no byte-order mark; no lines give no bytes. When Big5
// cannot carry the text so that DecodeCheckFileText reads it back unchanged,
// the whole file is UTF-8 with a byte-order mark instead.
QByteArray EncodeResultFile(const QStringList &lines);

// The lines of the result pane's text: its raw text, whose blocks end in
// U+2029, or a plain text, whose lines end in '\n'. Nothing else ends a line.
// The empty text has no lines; a final line break adds no empty line.
QStringList PaneLines(const QString &plainText);
