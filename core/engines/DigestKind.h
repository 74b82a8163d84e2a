// The checksums the program computes, and what sets each apart in a line.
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
// Whether finding a file that gives a chosen digest is out of reach: true
// for MD5, SHA-1, SHA-2, SHA-3 and BLAKE3; false for CRC-32 and XXH128.
bool ResistsCraftedInput(DigestKind kind);
