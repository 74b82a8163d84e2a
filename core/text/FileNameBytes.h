// File names as the file system holds them: bytes, which on Linux need not
// be UTF-8 (a name copied from an old disc or archive may be Big5). Inside
// the program a name is a QString, and Qt's own conversions (QFile::
// decodeName, QCoreApplication::arguments, QUrl::toLocalFile) turn every
// such byte into U+FFFD, after which the file cannot be opened. Here a byte
// that is not part of valid UTF-8 is kept instead as the lone surrogate
// U+DC80..U+DCFF of its value, so that the name goes back to exactly its
// bytes. Such a name is never shown as it stands: ReadableFileName gives the
// text a person reads.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The name of the bytes: valid UTF-8 decoded, every other byte (0x80 or
// more) kept as U+DC00 plus its value.
QString FileNameFromBytes(QByteArrayView bytes);

// The bytes of a name: its characters in UTF-8, and each lone surrogate
// U+DC80..U+DCFF the byte it keeps. A lone surrogate out of that range, which
// no file name yields, is written as U+FFFD is.
QByteArray FileNameToBytes(const QString &name);

// A name or path as it is shown. Each part between '/' that is valid UTF-8 is
// shown as it stands. A part that is not is decoded as Big5 when its bytes are
// Big5 throughout; otherwise its UTF-8 characters and its Big5 pairs are shown
// as text and every other byte as U+FFFD followed by the byte's two upper-case
// hexadecimal digits ("�FF"), which no decoded character can be mistaken for.
// In such a part a U+FFFD of the name itself is shown by its bytes too.
QString ReadableFileName(const QString &name);
