// A peer's command-line tool asked for a file's digest: b3sum, xxhsum -H2,
// openssl dgst. Tests compare it with ours where the tool is installed.
#pragma once

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>

// Runs `program arguments... path` and returns the first word of what it
// prints, in upper case: the digest in the "digest  name" lines of these
// tools. Nothing when the program is not installed; "failed" when it did not
// run to a clean end.
inline std::optional<std::string> PeerDigest(const QString &program, QStringList arguments, const QString &path)
{
    const QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty())
        return std::nullopt;
    QProcess process;
    arguments << path;
    process.start(found, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::string("failed");
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    return out.section(u' ', 0, 0).trimmed().toUpper().toStdString();
}

// Writes `size` bytes from `random` to a file of the folder and returns them,
// for comparing a digest of ours with the tool's over that file. Empty
// `path` when the file could not be written.
template <class Random>
std::string WriteRandomFile(const QString &folder, size_t size, Random &random, QString &path)
{
    std::string bytes(size, '\0');
    for (char &c : bytes)
        c = static_cast<char>(random());
    path = folder + QStringLiteral("/f%1.bin").arg(size);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), static_cast<qint64>(size)) != static_cast<qint64>(size))
        path.clear();
    return bytes;
}
