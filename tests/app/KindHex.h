// The digest of some bytes by any checksum of the program, in upper-case
// hexadecimal, computed apart from the file digest job: Qt's hashes, the
// BLAKE3 and XXH128 engines, and the CRC-32 reference.
#pragma once

#include "Blake3Digest.h"
#include "Crc32.h"
#include "RunReport.h"
#include "Xxh128Digest.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

template <class Engine>
QString EngineHex(const QByteArray &bytes)
{
    Engine engine;
    engine.Feed(bytes.constData(), size_t(bytes.size()));
    unsigned char digest[Engine::DigestBytes];
    engine.Finish(digest);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), sizeof digest).toHex().toUpper());
}

inline QString KindHex(DigestKind kind, const QByteArray &bytes)
{
    const auto qt = [&bytes](QCryptographicHash::Algorithm algorithm) {
        return QString::fromLatin1(QCryptographicHash::hash(bytes, algorithm).toHex().toUpper());
    };
    switch (kind) {
    case DigestKind::Md5: return qt(QCryptographicHash::Md5);
    case DigestKind::Crc32:
        return QString::asprintf("%08X", Crc32Finish(Crc32Feed(Crc32Start(), bytes.constData(), size_t(bytes.size()))));
    case DigestKind::Sha256: return qt(QCryptographicHash::Sha256);
    case DigestKind::Sha1: return qt(QCryptographicHash::Sha1);
    case DigestKind::Sha512: return qt(QCryptographicHash::Sha512);
    case DigestKind::Blake3: return EngineHex<Blake3Digest>(bytes);
    case DigestKind::Xxh128: return EngineHex<Xxh128Digest>(bytes);
    case DigestKind::Sha3_256: return qt(QCryptographicHash::Sha3_256);
    }
    return QString();
}
