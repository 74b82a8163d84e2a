// The text of a check file as a whole: its encoding and its lines. A check
// file being verified is read line by line instead (CheckFileReader), each
// line decoded by itself.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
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

// One line of a check file: UTF-8 when it is valid UTF-8 (or the file starts
// with a UTF-8 byte-order mark, utf8File), Big5 otherwise, with big5 telling
// which. A Big5 byte or pair the code page does not define becomes U+FFFD.
QString DecodeCheckFileLine(QByteArrayView bytes, bool utf8File, bool &big5);
