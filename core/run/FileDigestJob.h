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

// The line a job appends for an outcome computed elsewhere (a file digested
// side by side with others), appended as the job appends it, with the
// progress reset as the job leaves it. Returns the outcome as the job would.
JobOutcome ShowOutcome(DigestHost &host, DigestKind kind, const QString &path, const JobOutcome &outcome);

// What a job shows while its file is read: the elapsed time from 0 and the
// start time when it begins, then the bar, its caption and colour, the
// elapsed time and the byte counts, each text composed only when its value
// changes.
class JobProgress {
public:
    explicit JobProgress(DigestHost &host);
    void Show(qint64 position, qint64 size);

private:
    DigestHost &host;
    int shownPercent = -1;
    qint64 shownSeconds = 0;
    bool yellow = false;
};

// The name shown in a line: the path as given, or only its file name.
QString ResultName(const DigestHost &host, const QString &path);
