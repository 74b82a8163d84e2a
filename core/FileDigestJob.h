// The file digest job: the checksum of one file, read in blocks, with the
// window kept alive and informed after every block, an abort honoured between
// blocks, and exactly one line appended to the result pane.
#pragma once

#include <QString>

class ByteSource;
class DigestHost;

// MD5 in 1024-byte blocks: "MD5 (name) = " and 32 hexadecimal digits.
void DigestFileMD5(DigestHost &host, const QString &path);
// CRC-32 in 16384-byte blocks: "SFV (name) = " and 8 hexadecimal digits.
void DigestFileSFV(DigestHost &host, const QString &path);
// SHA-256 in 16384-byte blocks: "SHA256 (name) = " and 64 hexadecimal digits.
void DigestFileSHA256(DigestHost &host, const QString &path);

enum class DigestKind { Md5, Crc32, Sha256 };

// The job of a kind: opens the file through the host and digests it. The
// three entries above are this with their kind.
void DigestFile(DigestHost &host, DigestKind kind, const QString &path);

// The job over an already opened source; null means the file could not be
// opened.
void RunDigestJob(DigestHost &host, DigestKind kind, const QString &path, ByteSource *source);

// Whether a line is one a job writes when it gives no digest: the file could
// not be opened, a read failed or the job was aborted.
bool IsNoDigestLine(const QString &line);

// The name shown in a line: the path as given, or only its file name.
QString ResultName(const DigestHost &host, const QString &path);
