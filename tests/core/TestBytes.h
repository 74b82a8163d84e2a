// Bytes for the run's tests, and their digests computed straight by the
// engines, to compare a run's lines with.
#pragma once

#include "AnyDigest.h"
#include "DigestKind.h"

#include <QByteArray>
#include <QString>

// `size` bytes of a pattern that differs by `seed` and has no short period.
inline QByteArray Pattern(qint64 size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(seed + i * 31 + (i >> 10));
    return bytes;
}

// The digest of the bytes under one kind, by its engine alone.
inline QString DigestOf(DigestKind kind, const QByteArray &bytes)
{
    AnyDigest digest(kind);
    digest.Feed(reinterpret_cast<const unsigned char *>(bytes.constData()), size_t(bytes.size()));
    return digest.Finish();
}
