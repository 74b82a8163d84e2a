// Files of a run opened ahead of their jobs: each job gets the source of its
// own file, and a run that goes another way (a file not offered, one passed
// by, an abort) gets no stale source.
#include "FileDigestJob.h"
#include "OpensAhead.h"
#include "RecordingHost.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString Md5Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

QByteArray Pattern(qint64 size, char seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(seed + i * 7 + (i >> 9));
    return bytes;
}

class OpensAheadTest : public ::testing::Test {
protected:
    QString Write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // The line of a job over the source taken for the path.
    QString DigestTaken(OpensAhead &ahead, const QString &path, const QString &otherwise = QString())
    {
        RecordingHost host;
        host.showPath = false;
        host.keepRefreshes = false;
        std::unique_ptr<ByteSource> source = ahead.Take(path, otherwise);
        if (!source)
            return QStringLiteral("not taken");
        RunDigestJob(host, DigestKind::Md5, path, source.get());
        return host.lines.value(0);
    }

    QTemporaryDir dir;
};

TEST_F(OpensAheadTest, EachJobGetsItsOwnFileInTheOrderOffered)
{
    // The same file twice, an empty one, a small and a large one, one that
    // is missing, and a second name tried when the first cannot be opened.
    const QByteArray large = Pattern(3 * 1024 * 1024 + 7, 5);
    const QString a = Write(QStringLiteral("a.bin"), "alpha");
    const QString empty = Write(QStringLiteral("empty.bin"), QByteArray());
    const QString big = Write(QStringLiteral("big.bin"), large);
    const QString missing = dir.filePath(QStringLiteral("missing.bin"));
    const QString instead = Write(QStringLiteral("instead.bin"), "bravo");
    const QString named = dir.filePath(QStringLiteral("named.bin"));

    OpensAhead ahead;
    for (const QString &path : {a, empty, big, a, missing})
        ahead.Offer(path, QString(), ByteSource::Copying::InTurn);
    ahead.Offer(named, instead, ByteSource::Copying::InTurn);
    EXPECT_EQ(ahead.Offered(), 6);

    EXPECT_EQ(DigestTaken(ahead, a), QStringLiteral("MD5 (a.bin) = ") + Md5Of("alpha"));
    EXPECT_EQ(DigestTaken(ahead, empty), QStringLiteral("MD5 (empty.bin) = ") + Md5Of(QByteArray()));
    EXPECT_EQ(DigestTaken(ahead, big), QStringLiteral("MD5 (big.bin) = ") + Md5Of(large));
    EXPECT_EQ(DigestTaken(ahead, a), QStringLiteral("MD5 (a.bin) = ") + Md5Of("alpha"));
    EXPECT_EQ(DigestTaken(ahead, missing), QStringLiteral("檔案(missing.bin)無法開啟，可能不存在或為目錄"));
    EXPECT_EQ(DigestTaken(ahead, named, instead), QStringLiteral("MD5 (named.bin) = ") + Md5Of("bravo"));
    EXPECT_EQ(ahead.Offered(), 0);
}

TEST_F(OpensAheadTest, ARunThatGoesAnotherWayGetsNoStaleSource)
{
    const QString a = Write(QStringLiteral("a.bin"), "alpha");
    const QString b = Write(QStringLiteral("b.bin"), "bravo");
    const QString c = Write(QStringLiteral("c.bin"), "charlie");
    OpensAhead ahead;
    const auto offerAll = [&] {
        for (const QString &path : {a, b, c})
            ahead.Offer(path, QString(), ByteSource::Copying::Beside);
    };

    // Taking c passes a and b by: they are dropped.
    offerAll();
    EXPECT_EQ(DigestTaken(ahead, c), QStringLiteral("MD5 (c.bin) = ") + Md5Of("charlie"));
    EXPECT_EQ(ahead.Offered(), 0);
    EXPECT_EQ(DigestTaken(ahead, a), QStringLiteral("not taken"));

    // A file that was not offered drops everything offered, which would only
    // stand before it in the reader's way; so does the same name with
    // another second name.
    offerAll();
    EXPECT_EQ(DigestTaken(ahead, dir.filePath(QStringLiteral("other.bin"))), QStringLiteral("not taken"));
    EXPECT_EQ(ahead.Offered(), 0);
    offerAll();
    EXPECT_EQ(DigestTaken(ahead, a, b), QStringLiteral("not taken"));
    EXPECT_EQ(ahead.Offered(), 0);

    // After Clear (an abort) nothing offered before is handed out.
    ahead.Offer(a, QString(), ByteSource::Copying::InTurn);
    ahead.Clear();
    EXPECT_EQ(DigestTaken(ahead, a), QStringLiteral("not taken"));
}

// Many files of nearly half a chunk, more than the files opened ahead may
// hold at once: the reader holds the later ones back until earlier jobs are
// done, and every job still gets its own file.
TEST_F(OpensAheadTest, FilesBeyondWhatMayBeHeldAheadAreReadAsTheirJobsCome)
{
    QStringList paths;
    QList<QByteArray> contents;
    for (int i = 0; i < 300; ++i) {
        contents << Pattern(127 * 1024, char(i));
        paths << Write(QStringLiteral("f%1.bin").arg(i), contents.last());
    }
    OpensAhead ahead;
    for (const QString &path : paths)
        ahead.Offer(path, QString(), ByteSource::Copying::InTurn);
    for (int i = 0; i < paths.size(); ++i)
        ASSERT_EQ(DigestTaken(ahead, paths[i]), QStringLiteral("MD5 (f%1.bin) = ").arg(i) + Md5Of(contents[i]));
}

} // namespace
