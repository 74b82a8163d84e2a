// Big5 (code page 950) text, converted only where every character survives:
// the old Traditional Chinese encoding that file names on discs and archives
// made under it still carry.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace Big5 {

// The text of the bytes when they are Big5 throughout: bytes below 0x80 and
// pairs of a lead byte 0x81-0xFE and a trail byte 0x40-0x7E or 0xA1-0xFE that
// the code page defines. nullopt for anything else (a lone byte of 0x80 or
// more, a pair the code page leaves undefined, a lead byte at the end).
std::optional<QString> Decode(QByteArrayView bytes);

// The text of the bytes whatever they hold: what Decode gives when it gives
// anything; otherwise every byte below 0x80 and every pair the code page
// defines is decoded, and each other byte or pair becomes U+FFFD. An
// undefined pair is replaced whole, so that its trail byte (which may have
// the code of '\\' or of a letter) never shows as a character of its own.
QString DecodeLenient(QByteArrayView bytes);

// The Big5 bytes of a text; nullopt when a character has no Big5 code.
std::optional<QByteArray> Encode(const QString &text);

} // namespace Big5
