// The checksums the program computes, and what sets each apart: one row each
// in DigestKind.cpp, with its engine (AnyDigest.h). A new checksum is a row
// there and its engine, and a row in the table of checksum kinds of check
// files (ChecksumKinds.cpp).
#pragma once

#include <QString>
#include <QVector>

enum class DigestKind { Md5, Crc32, Sha256, Sha1, Sha512, Blake3, Xxh128, Sha3_256 };

// Every kind: MD5, CRC-32, SHA-256, SHA-1, SHA-512, BLAKE3, XXH128 and
// SHA3-256, in the order the settings menu lists their modes.
QVector<DigestKind> DigestKinds();
// The tag that starts a kind's result lines: "MD5", "SFV", "SHA256", "SHA1",
// "SHA512", "BLAKE3", "XXH128", "SHA3-256".
QString DigestTag(DigestKind kind);
// The length of a kind's digest in hexadecimal digits: 32, 8, 64, 40, 128,
// 64, 32, 64.
int DigestHexDigits(DigestKind kind);
// How many bytes a job feeds its engine at a time, which is also how often
// it looks after the window.
qint64 DigestBlockBytes(DigestKind kind);
// Whether finding a file that gives a chosen digest is out of reach: true
// for MD5, SHA-1, SHA-2, SHA-3 and BLAKE3; false for CRC-32 and XXH128.
bool ResistsCraftedInput(DigestKind kind);
// How much a match under a kind says, to choose among several digests of one
// file: 0 for CRC-32 and XXH128, then MD5, SHA-1, the 256-bit checksums
// (SHA-256, BLAKE3, SHA3-256), SHA-512.
int DigestStrength(DigestKind kind);
