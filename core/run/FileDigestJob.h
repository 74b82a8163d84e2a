// The file digest job: the checksum of one file, read in blocks, with the
// window kept alive and informed after every block, an abort honoured between
// blocks, and exactly one line appended to the result pane.
#pragma once

#include "ByteSource.h"
#include "DigestKind.h"

#include <QString>
#include <QVector>

class DigestHost;

// MD5 in 1024-byte blocks: "MD5 (name) = " and 32 hexadecimal digits.
void DigestFileMD5(DigestHost &host, const QString &path);
// CRC-32 in 16384-byte blocks: "SFV (name) = " and 8 hexadecimal digits.
void DigestFileSFV(DigestHost &host, const QString &path);
// SHA-256 in 16384-byte blocks: "SHA256 (name) = " and 64 hexadecimal digits.
void DigestFileSHA256(DigestHost &host, const QString &path);

// How a job ended, and the digest it computed. The line it appended says the
// same for a person; this is what the program itself judges by, since a line
// cannot always be read back (a name may hold ')' or a line break).
struct JobOutcome {
    enum class End { Digest, OpenFailed, ReadError, Aborted };
    End end = End::OpenFailed;
    QString digest; // upper-case hexadecimal digits when end is Digest, else empty
    // The path whose file was digested (ByteSource::OpenedPath), for writing
    // a list that names each file as it was found on disk; empty when none.
    QString OpenedPath;

    bool HasDigest() const { return end == End::Digest; }
};

// The job of a kind: opens the file through the host and digests it. The
// three entries above are this with their kind. The other kinds' jobs
// ("SHA1 (name) = " and 40 digits, "SHA512 (name) = " and 128,
// "BLAKE3 (name) = " and 64, "XXH128 (name) = " and 32, "SHA3-256 (name) = "
// and 64) are run through it alone.
JobOutcome DigestFile(DigestHost &host, DigestKind kind, const QString &path);

// The job over an already opened source; null means the file could not be
// opened.
JobOutcome RunDigestJob(DigestHost &host, DigestKind kind, const QString &path, ByteSource *source);

// The name shown in a line: the path as given, or only its file name.
QString ResultName(const DigestHost &host, const QString &path);
