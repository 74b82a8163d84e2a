// Reading a check file on its own thread, in pieces: lines split at any
// piece boundary, numbered as in the file, decoded each by itself; a file
// that is no list refused from its first bytes; files that cannot be read.
#include "CheckFileReader.h"
#include "FileNameBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray Md5 = "d41d8cd98f00b204e9800998ecf8427e";

class CheckFileReaderTest : public testing::Test {
protected:
    QTemporaryDir dir;

    QString Write(const QString &name, const QByteArray &bytes)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    // Every entry, and how the reading ended.
    static std::vector<CheckEntry> ReadAll(CheckFileReader &reader)
    {
        std::vector<CheckEntry> entries;
        CheckEntry entry;
        for (;;) {
            const CheckFileReader::Step step = reader.Next(entry, 1000);
            if (step == CheckFileReader::Step::End)
                return entries;
            if (step == CheckFileReader::Step::Entry)
                entries.push_back(entry);
        }
    }
};

TEST_F(CheckFileReaderTest, LinesAreWholeAcrossPiecesAndNumberedAsInTheFile)
{
    // CR LF line ends, with the CR of one line the last byte of the first
    // piece and its LF the first of the next.
    QByteArray bytes = "# list\r\n";
    int files = 0;
    const qint64 cr = CheckFileReader::ProbeBytes + CheckFileReader::PieceBytes - 1; // the second read's last byte
    while (bytes.size() < cr - 200)
        bytes += Md5 + "  f" + QByteArray::number(++files) + "\r\n";
    const int fill = int(cr - bytes.size() - Md5.size() - 2);
    bytes += Md5 + "  " + QByteArray(fill, 'y') + "\r\n" + Md5 + "  last\r";
    ASSERT_EQ(bytes.at(cr), '\r');
    CheckFileReader reader(Write(QStringLiteral("SUMS"), bytes), AnyForm);
    const std::vector<CheckEntry> entries = ReadAll(reader);
    ASSERT_EQ(reader.Failed(), CheckFileReader::Failure::None);
    ASSERT_EQ(entries.size(), size_t(files + 2));
    EXPECT_EQ(entries.front().Name, QStringLiteral("f1"));
    EXPECT_EQ(entries.at(entries.size() - 2).Name, QString(fill, u'y'));
    EXPECT_EQ(entries.back().Name, QStringLiteral("last"));
    for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries.at(i).Line, int(i) + 2);
}

TEST_F(CheckFileReaderTest, EachLineIsDecodedByItself)
{
    // "資料" in Big5, and in UTF-8.
    const QByteArray big5 = "\xB8\xEA\xAE\xC6";
    CheckFileReader reader(Write(QStringLiteral("SUMS"), Md5 + "  " + QStringLiteral("資料").toUtf8() + "\n" + Md5
                                                                + "  " + big5 + "\n"),
                           AnyForm);
    const std::vector<CheckEntry> entries = ReadAll(reader);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries.at(0).Name, QStringLiteral("資料"));
    EXPECT_FALSE(entries.at(0).Big5);
    // The Big5 line's name keeps its bytes; its Big5 reading is tried too.
    EXPECT_EQ(FileNameToBytes(entries.at(1).Name), big5);
    EXPECT_TRUE(entries.at(1).Big5);
    EXPECT_TRUE(EntryPathCandidates(dir.filePath(u"SUMS"_qs), entries.at(1)).contains(dir.filePath(u"資料"_qs)));
}

// hashdeep's list is known by its first line behind a byte-order mark, with
// CR LF line ends, even under a name that says another form.
TEST_F(CheckFileReaderTest, AHashdeepListIsKnownByItsFirstLine)
{
    const QByteArray bytes = "\xEF\xBB\xBF%%%% HASHDEEP-1.0\r\n%%%% size,md5,filename\r\n## Invoked from: C:\\d\r\n"
                             "## \r\n0,"
        + Md5 + ",a,b.txt\r\n";
    CheckFileReader reader(Write(QStringLiteral("list.md5"), bytes), DigestKind::Md5);
    const std::vector<CheckEntry> entries = ReadAll(reader);
    ASSERT_EQ(reader.Failed(), CheckFileReader::Failure::None);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_FALSE(entries.front().Unrecognized);
    EXPECT_EQ(entries.front().Name, QStringLiteral("a,b.txt"));
    EXPECT_EQ(entries.front().Size, std::optional<qint64>(0));
    EXPECT_EQ(entries.front().Line, 5);
}

// Names in any byte encoding, as md5sum writes them, are found on disk by
// the line's bytes as they stand, a '\' first as a byte of the name, then
// as a folder separator; and a Big5 line's name by its Big5 reading.
TEST_F(CheckFileReaderTest, EntriesAreFoundOnDiskByTheirOwnBytesFirst)
{
    const QString folder = dir.path() + u'/';
    const auto touch = [&](const QByteArray &relative) {
        const QByteArray path = FileNameToBytes(folder) + relative;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0) << path.constData();
        ::close(fd);
    };
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"dir"_qs));
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"back"_qs));
    touch("caf\xE9.txt");               // Latin-1
    touch("\x95\x5C.txt");              // Shift-JIS: its second byte is '\\'
    touch("systemd\\x2dcryptsetup.slice"); // a '\\' in a Linux name
    touch("dir/file.txt");
    touch("back\\slash.txt");             // both readings exist: the byte wins
    touch("back/slash.txt");
    touch(QStringLiteral("資料.txt").toUtf8()); // a Big5 name converted to UTF-8
    const QByteArray lines = Md5 + "  caf\xE9.txt\n"
        + "\\" + Md5 + "  \x95\\\\.txt\n"            // escaped, as md5sum writes it
        + Md5 + "  systemd\\x2dcryptsetup.slice\n"       // as dpkg's lists hold it
        + Md5 + "  dir\\file.txt\n"                      // a list made on Windows
        + Md5 + "  back\\slash.txt\n"
        + Md5 + "  \xB8\xEA\xAE\xC6.txt\n"             // "資料" in Big5
        + Md5 + "  gone\\x.txt\n";
    CheckFileReader reader(Write(QStringLiteral("SUMS"), lines), AnyForm);
    const std::vector<CheckEntry> entries = ReadAll(reader);
    ASSERT_EQ(entries.size(), 7u);
    const QByteArray expected[] = {"caf\xE9.txt", "\x95\x5C.txt", "systemd\\x2dcryptsetup.slice", "dir/file.txt",
                                   "back\\slash.txt", QStringLiteral("資料.txt").toUtf8(), ""};
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        const QString found = entries.at(i).FoundPath;
        EXPECT_EQ(found.isEmpty() ? QByteArray() : FileNameToBytes(found).mid(FileNameToBytes(folder).size()),
                  expected[i]);
    }
    // Not found: the run opens the name read as a Windows list means it.
    QString path, instead;
    EntryPaths(dir.filePath(u"SUMS"_qs), entries.back(), path, instead);
    EXPECT_EQ(path, folder + u"gone/x.txt"_qs);
    // Qt cannot remove names that are not UTF-8.
    for (const char *name : {"caf\xE9.txt", "\x95\x5C.txt"})
        ::unlink((FileNameToBytes(folder) + name).constData());
}

// A signature block never ended shows its lines when the file ends.
TEST_F(CheckFileReaderTest, AnUnendedSignatureIsShownAtTheEnd)
{
    CheckFileReader reader(Write(QStringLiteral("SUMS.asc"), "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\n"
                                                                 + Md5 + "  a\n-----BEGIN PGP SIGNATURE-----\n"
                                                                 + Md5 + "  b\n"),
                           AnyForm);
    const std::vector<CheckEntry> entries = ReadAll(reader);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries.at(0).Name, u"a"_qs);
    EXPECT_TRUE(entries.at(1).Unrecognized);
    EXPECT_EQ(entries.at(1).Line, 5);
    EXPECT_TRUE(entries.at(2).Unrecognized);
    EXPECT_EQ(entries.at(2).Digest, QString::fromLatin1(Md5 + "  b"));
}

TEST_F(CheckFileReaderTest, NoListIsRefusedFromItsStart)
{
    struct Case {
        QByteArray bytes;
        CheckFileReader::Failure failure;
    };
    QByteArray image(8 << 20, '\0');
    QByteArray late = Md5 + "  a\n" + QByteArray(CheckFileReader::ProbeBytes, 'z') + '\0';
    QByteArray entryFirst = Md5 + "  a\n" + QByteArray(100, '\0');
    const Case cases[] = {
        {image, CheckFileReader::Failure::NotACheckFile},
        {QByteArray("text\n\0", 6), CheckFileReader::Failure::NotACheckFile},
        {late, CheckFileReader::Failure::None},
        {entryFirst, CheckFileReader::Failure::None},
    };
    for (const Case &c : cases) {
        CheckFileReader reader(Write(QStringLiteral("x.iso"), c.bytes), AnyForm);
        const std::vector<CheckEntry> entries = ReadAll(reader);
        EXPECT_EQ(reader.Failed(), c.failure);
        if (c.failure != CheckFileReader::Failure::None) {
            EXPECT_TRUE(entries.empty());
        }
    }
}

TEST_F(CheckFileReaderTest, WhatCannotBeOpenedSaysSo)
{
    QDir(dir.path()).mkdir(QStringLiteral("folder.md5"));
    for (const QString &path : {dir.filePath(QStringLiteral("missing.md5")), dir.filePath(QStringLiteral("folder.md5"))}) {
        CheckFileReader reader(path, DigestKind::Md5);
        EXPECT_TRUE(ReadAll(reader).empty());
        EXPECT_EQ(reader.Failed(), CheckFileReader::Failure::CannotOpen);
        EXPECT_FALSE(reader.Error().isEmpty());
    }
}

// A line longer than the reader keeps is no entry, and costs no more memory.
TEST_F(CheckFileReaderTest, AnOverlongLineIsReportedNotKept)
{
    const QByteArray line = Md5 + "  " + QByteArray(CheckFileReader::MaxLineBytes, 'n') + "\n" + Md5 + "  b\n";
    CheckFileReader reader(Write(QStringLiteral("SUMS"), line), AnyForm);
    const std::vector<CheckEntry> entries = ReadAll(reader);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries.at(0).Unrecognized);
    EXPECT_EQ(entries.at(0).Line, 1);
    EXPECT_EQ(entries.at(1).Name, QStringLiteral("b"));
}

} // namespace

namespace {

// The lease holder is told by a signal that a reader wants the file.
volatile std::sig_atomic_t LeaseBroken = 0;
void OnLeaseBreak(int)
{
    LeaseBroken = 1;
}

} // namespace

// A check file under another process's write lease (here: this one's), as
// Samba holds one for an oplock, is read once the holder gives way, as the
// files it lists are; it is not refused.
TEST_F(CheckFileReaderTest, ACheckFileUnderALeaseIsReadOnceTheHolderGivesWay)
{
    const QString path = Write(QStringLiteral("leased.md5"), Md5 + "  a\n");
    struct sigaction action {};
    action.sa_handler = OnLeaseBreak;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGIO, &action, &previous), 0);
    const int holder = ::open(QFile::encodeName(path).constData(), O_RDWR);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::fcntl(holder, F_SETLEASE, F_WRLCK), 0) << std::strerror(errno);
    LeaseBroken = 0;

    CheckFileReader reader(path, AnyForm);
    std::vector<CheckEntry> entries;
    bool gaveWay = false;
    CheckEntry entry;
    for (;;) {
        // The holder gives way once the reader has asked for the file.
        if (LeaseBroken && !gaveWay)
            gaveWay = ::fcntl(holder, F_SETLEASE, F_UNLCK) == 0;
        const CheckFileReader::Step step = reader.Next(entry, 20);
        if (step == CheckFileReader::Step::End)
            break;
        if (step == CheckFileReader::Step::Entry)
            entries.push_back(entry);
    }
    EXPECT_TRUE(gaveWay);
    EXPECT_EQ(reader.Failed(), CheckFileReader::Failure::None) << reader.Error().toStdString();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.front().Name, u"a"_qs);
    ::close(holder);
    sigaction(SIGIO, &previous, nullptr);
}

// A FIFO chosen as the list is refused at once, without an open that would
// wait for a writer.
TEST_F(CheckFileReaderTest, AFifoIsRefusedWithoutBeingOpened)
{
    const QString path = dir.filePath(u"pipe.md5"_qs);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    CheckFileReader reader(path, AnyForm);
    EXPECT_TRUE(ReadAll(reader).empty());
    EXPECT_EQ(reader.Failed(), CheckFileReader::Failure::CannotOpen);
    EXPECT_EQ(reader.Error(), u"Not a regular file"_qs);
}
