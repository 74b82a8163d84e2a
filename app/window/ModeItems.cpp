#include "ModeItems.h"


#include <QtGlobal>

ModeItem ModeItemOf(DigestKind kind)
{
    // No default: a checksum added to DigestKind without its item here is a
    // warning at build time, and stops the program when the menu is built.
    switch (kind) {
    case DigestKind::Md5: return {QStringLiteral("MD5檢查"), 11};
    case DigestKind::Crc32: return {QStringLiteral("SFV檢查"), 10};
    case DigestKind::Sha256: return {QStringLiteral("SHA256檢查"), 13};
    case DigestKind::Sha1: return {QStringLiteral("SHA1檢查"), 14};
    case DigestKind::Sha512: return {QStringLiteral("SHA512檢查"), 15};
    case DigestKind::Blake3: return {QStringLiteral("BLAKE3檢查"), 17};
    case DigestKind::Xxh128: return {QStringLiteral("XXH128檢查"), 18};
    case DigestKind::Sha3_256: return {QStringLiteral("SHA3-256檢查"), 19};
    }
    qFatal("a checksum without its item in the settings menu");
}
