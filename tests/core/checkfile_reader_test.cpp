// Reading a check file on its own thread, in pieces: lines split at any
// piece boundary, numbered as in the file, decoded each by itself; a file
// that is no list refused from its first bytes; files that cannot be read.
#include "CheckFileReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
    CheckFileReader reader(Write(QStringLiteral("SUMS"), bytes), CheckKind::AnyForm);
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
                           CheckKind::AnyForm);
    const std::vector<CheckEntry> entries = ReadAll(reader);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries.at(0).Name, QStringLiteral("資料"));
    EXPECT_FALSE(entries.at(0).Big5);
    EXPECT_EQ(entries.at(1).Name, QStringLiteral("資料"));
    EXPECT_TRUE(entries.at(1).Big5);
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
        CheckFileReader reader(Write(QStringLiteral("x.iso"), c.bytes), CheckKind::AnyForm);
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
        CheckFileReader reader(path, CheckKind::Md5);
        EXPECT_TRUE(ReadAll(reader).empty());
        EXPECT_EQ(reader.Failed(), CheckFileReader::Failure::CannotOpen);
        EXPECT_FALSE(reader.Error().isEmpty());
    }
}

// A line longer than the reader keeps is no entry, and costs no more memory.
TEST_F(CheckFileReaderTest, AnOverlongLineIsReportedNotKept)
{
    const QByteArray line = Md5 + "  " + QByteArray(CheckFileReader::MaxLineBytes, 'n') + "\n" + Md5 + "  b\n";
    CheckFileReader reader(Write(QStringLiteral("SUMS"), line), CheckKind::AnyForm);
    const std::vector<CheckEntry> entries = ReadAll(reader);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries.at(0).Unrecognized);
    EXPECT_EQ(entries.at(0).Line, 1);
    EXPECT_EQ(entries.at(1).Name, QStringLiteral("b"));
}

} // namespace
