// The lines of written check files: md5sum's form with its escapes, SFV lines
// that readers split at the last space, names relative to the check file.
#include "CheckFile.h"
#include "CheckFileWriter.h"
#include "ListKindRule.h"

#include <gtest/gtest.h>

namespace {

// The case tables hold plain char literals; decoding them as UTF-8 lets names such as "中文" be
// compared as text.
QString Q(const char *utf8) { return QString::fromUtf8(utf8); }

// In capitals on purpose of the check: the expected lines hold it in small letters, so a writer
// that copied the digest as given would fail.
const QString Md5 = QStringLiteral("D41D8CD98F00B204E9800998ECF8427E");

// Shared by the md5sum and SFV tables: a name as it goes into the line, and the whole line without
// its line end.
struct LineCase {
    const char *name;
    const char *expected;
};

class DigestFirstLineTest : public testing::TestWithParam<LineCase> {};

// A backslash, LF or CR in the name is written as two characters, and a backslash before the
// digest then marks the line as escaped. Other names stay as they are: " lead*" follows the two
// separating spaces with its own, making three in a row.
TEST_P(DigestFirstLineTest, WritesMd5sumsForm)
{
    EXPECT_EQ(DigestFirstLine(Md5, Q(GetParam().name)), Q(GetParam().expected));
}

// The escaped lines are those md5sum 9 writes for such names.
INSTANTIATE_TEST_SUITE_P(
    Names, DigestFirstLineTest,
    testing::Values(LineCase{"a b.txt", "d41d8cd98f00b204e9800998ecf8427e  a b.txt"},
                    LineCase{"中文(1).txt", "d41d8cd98f00b204e9800998ecf8427e  中文(1).txt"},
                    LineCase{"sub/x", "d41d8cd98f00b204e9800998ecf8427e  sub/x"},
                    LineCase{" lead*", "d41d8cd98f00b204e9800998ecf8427e   lead*"},
                    LineCase{"a\\b", "\\d41d8cd98f00b204e9800998ecf8427e  a\\\\b"},
                    LineCase{"n\nl", "\\d41d8cd98f00b204e9800998ecf8427e  n\\nl"},
                    LineCase{"c\rr\\", "\\d41d8cd98f00b204e9800998ecf8427e  c\\rr\\\\"}));

class SfvLineTest : public testing::TestWithParam<LineCase> {};

// The CRC goes in with small letters and must come out in capitals, the reverse of md5sum's form.
TEST_P(SfvLineTest, WritesNameSpaceCrc)
{
    EXPECT_EQ(SfvLine(Q(GetParam().name), QStringLiteral("0a1b2c3d")), Q(GetParam().expected));
}

// A ';' would turn the line into an SFV comment, and a leading space could be lost, so "./" goes
// before such names; it still names the same file. A backslash is not escaped, as this form has no
// escapes.
INSTANTIATE_TEST_SUITE_P(Names, SfvLineTest,
                         testing::Values(LineCase{"a b.txt", "a b.txt 0A1B2C3D"},
                                         LineCase{"../中文.txt", "../中文.txt 0A1B2C3D"},
                                         LineCase{";not a comment", "./;not a comment 0A1B2C3D"},
                                         LineCase{" lead", "./ lead 0A1B2C3D"},
                                         LineCase{"a\\b", "a\\b 0A1B2C3D"}));

// Two absolute paths, and the name by which the first one's folder reaches the second.
struct RelativeCase {
    const char *checkFile;
    const char *file;
    const char *expected;
};

class EntryNameTest : public testing::TestWithParam<RelativeCase> {};

TEST_P(EntryNameTest, IsRelativeToTheCheckFilesFolder)
{
    EXPECT_EQ(CheckFileEntryName(Q(GetParam().checkFile), Q(GetParam().file)), Q(GetParam().expected));
}

// The folder, not the check file, is the starting point: from "/d/out/more/sums.md5" to "/d/sub/x"
// it takes two steps up and then "sub/x". Dots are resolved first, so "/d/./sub/../x" is just "x",
// and folders that share only the root still give a relative name.
INSTANTIATE_TEST_SUITE_P(
    Paths, EntryNameTest,
    testing::Values(RelativeCase{"/d/sums.md5", "/d/a b.txt", "a b.txt"},
                    RelativeCase{"/d/sums.md5", "/d/sub/deep/x", "sub/deep/x"},
                    RelativeCase{"/d/out/sums.md5", "/d/x", "../x"},
                    RelativeCase{"/d/out/more/sums.md5", "/d/sub/x", "../../sub/x"},
                    RelativeCase{"/d/sums.md5", "/d/./sub/../x", "x"},
                    RelativeCase{"/d/sums.md5", "/e/x", "../e/x"}));

TEST(CheckFileFormat, EachKindIsOneRowFoundByItsExtensionInAnyCase)
{
    for (const CheckFileFormat &format : CheckFileFormats()) {
        // Addresses are compared, not contents: the lookups must return the table's own row, not a
        // copy. Two rows with the same kind or extension would fail too, since a lookup gives only
        // one of them.
        EXPECT_EQ(CheckFileFormatOf(format.kind), &format);
        EXPECT_EQ(CheckFileFormatOfName(QStringLiteral("/d/SUMS") + format.extension.toString().toUpper()),
                  &format);
    }
    // ".txt" belongs to no single checksum, so it has no row in this table.
    EXPECT_EQ(CheckFileFormatOfName(QStringLiteral("/d/sums.txt")), nullptr);
    // Only the file's own name counts; an extension on its folder does not.
    EXPECT_EQ(CheckFileFormatOfName(QStringLiteral("/d.md5/sums")), nullptr);
    EXPECT_EQ(CheckFileFormatOf(DigestKind::Crc32)->lines, CheckLineForm::Sfv);
}

TEST(ComposeCheckFile, Md5sumFormHasOneLfLineAFileInTheOrderGiven)
{
    // "b" stands before "a\nb" so that sorting by name would show.
    const QVector<CheckFileItem> items = {{QStringLiteral("/d/b"), Md5}, {QStringLiteral("/d/a\nb"), Md5}};
    const CheckFileText file = ComposeCheckFile(*CheckFileFormatOf(DigestKind::Md5), QStringLiteral("/d/s.md5"),
                                                items, QStringLiteral("Sumcrow 1.0.0"));
    // The generator's name is passed in but does not appear, as this form has no header line.
    EXPECT_EQ(file.text, QStringLiteral("d41d8cd98f00b204e9800998ecf8427e  b\n"
                                        "\\d41d8cd98f00b204e9800998ecf8427e  a\\nb\n"));
    // The line break in the second name is escaped, so nothing has to be left out.
    EXPECT_EQ(file.unwritable, 0);
}

TEST(ComposeCheckFile, SfvStartsWithTheGeneratorAndLeavesOutNamesWithLineBreaks)
{
    // One name has an LF and another a CR, each of which would break an SFV line in two. The
    // middle item is the only one written, its CRC raised to capitals.
    const QVector<CheckFileItem> items = {{QStringLiteral("/d/a\nb"), QStringLiteral("0000ABCD")},
                                          {QStringLiteral("/d/x y"), QStringLiteral("0000abcd")},
                                          {QStringLiteral("/d/c\rd"), QStringLiteral("0000ABCD")}};
    const CheckFileText file = ComposeCheckFile(*CheckFileFormatOf(DigestKind::Crc32), QStringLiteral("/d/s.sfv"),
                                                items, QStringLiteral("Sumcrow 1.0.0"));
    EXPECT_EQ(file.text, QStringLiteral("; Sumcrow 1.0.0\nx y 0000ABCD\n"));
    EXPECT_EQ(file.unwritable, 2);
}

// hashdeep's list: its header as hashdeep writes it, then size, digest and
// name; what it cannot hold is left out and counted.
TEST(ComposeCheckFile, HashdeepListHasItsHeaderAndOneChecksumWithSizes)
{
    const QString sha1 = QStringLiteral("DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");
    // Only the first and last items can be written. The last one's size does not fit in 32 bits,
    // so a narrower type on the way would show.
    const QVector<CheckFileItem> items = {
        {QStringLiteral("/d/sub/a,b c.txt"), sha1, DigestKind::Sha1, 0},
        {QStringLiteral("/d/x"), Md5, DigestKind::Md5, 0},      // another checksum
        {QStringLiteral("/d/y"), sha1, DigestKind::Sha1},        // no size
        {QStringLiteral("/d/n\nl"), sha1, DigestKind::Sha1, 0}, // a line break
        {QStringLiteral("/e/z\\w"), sha1, DigestKind::Sha1, 1234567890123},
    };
    // No checksum is passed in: the one for the header's column comes from the items, here SHA-1.
    // The path gives the folder for the "Invoked from" line and for the relative names.
    const CheckFileText file
        = ComposeCheckFile(HashdeepListFormat(), QStringLiteral("/d/l.txt"), items, QStringLiteral("Sumcrow 1.0.0"));
    // The name is the last column, so the comma in "a,b c.txt" and the backslash in "z\w" stand
    // unescaped.
    EXPECT_EQ(file.text, QStringLiteral("%%%% HASHDEEP-1.0\n%%%% size,sha1,filename\n## Invoked from: /d\n"
                                        "## Sumcrow 1.0.0\n## \n"
                                        "0,da39a3ee5e6b4b0d3255bfef95601890afd80709,sub/a,b c.txt\n"
                                        "1234567890123,da39a3ee5e6b4b0d3255bfef95601890afd80709,../e/z\\w\n"));
    EXPECT_EQ(file.unwritable, 3);
    // A folder whose name holds a line break keeps the header whole.
    EXPECT_TRUE(HashdeepHeaderLines(DigestKind::Md5, QStringLiteral("/d\ne"), QStringLiteral("S"))
                    .contains(QStringLiteral("\n## Invoked from: /d?e\n")));
}

// Every written form reads back: each checksum's own file, chosen by its
// extension and as a list of any name, the list of several and hashdeep's
// list (with its sizes), give the names, digests and checksums written, and
// the list's rule judges each entry under the checksum it was written with.
TEST(ComposeCheckFile, EveryWrittenFormReadsBack)
{
    // Pointers to the shared rows, not copies, because the loop below tells the two lists apart by
    // address.
    QVector<const CheckFileFormat *> formats;
    for (const CheckFileFormat &format : CheckFileFormats())
        formats.append(&format);
    formats.append(&ChecksumListFormat());
    formats.append(&HashdeepListFormat());
    for (const CheckFileFormat *format : formats) {
        const bool list = format == &ChecksumListFormat();
        const bool hashdeep = format == &HashdeepListFormat();
        for (const DigestKind kind : DigestKinds()) {
            // A checksum's own form is tried with that checksum only; the two lists are tried with
            // each of them.
            if (!list && !hashdeep && kind != format->kind)
                continue;
            SCOPED_TRACE((format->extension.toString() + u' ' + DigestTag(kind)).toStdString());
            // As many digits as the checksum has, since a reader can tell kinds apart by length.
            // The 'A's differ from the zeros given to the wrong candidates below.
            const QString digest = QString(DigestHexDigits(kind), u'A');
            const QStringList names = {QStringLiteral("a b (1).bin"), QStringLiteral("sub/中 c"),
                                       QStringLiteral("x\\y.bin")};
            QVector<CheckFileItem> items;
            // The size is taken before the item is added, so the three get 0, 10 and 20; the
            // reading below expects 10 * i.
            for (const QString &name : names)
                items.append({QStringLiteral("/d/") + name, digest, kind, 10 * items.size()});
            const QString path = QStringLiteral("/d/list") + format->extension.toString();
            const CheckFileText file = ComposeCheckFile(*format, path, items, QStringLiteral("Sumcrow"));
            // SFV cannot hold a '\\' in a name; hashdeep's lists hold only
            // the checksums it has a column for.
            const qsizetype written = hashdeep && ChecksumKindOf(kind).hashdeepColumn.isEmpty() ? 0
                : format->lines == CheckLineForm::Sfv                                        ? 2
                                                                                             : 3;
            // The name with a backslash is last, so when SFV leaves it out the first two still
            // line up with names by index.
            EXPECT_EQ(file.unwritable, 3 - written);
            if (written == 0) {
                // With no item to write there is no header either: the text is empty.
                EXPECT_EQ(file.text, QString());
                continue;
            }
            // Drops the empty piece after the last line end.
            const QStringList lines = file.text.split(u'\n', Qt::SkipEmptyParts);
            // Read once in the form the extension stands for and once as a list of any form. For
            // the two lists both are AnyForm.
            for (const CheckFileForm form :
                 {CheckFileForm(list || hashdeep ? AnyForm : CheckFileKind({path})), AnyForm}) {
                const QVector<CheckEntry> entries = ReadCheckEntries(form, lines);
                ASSERT_EQ(entries.size(), written);
                // One rule serves all entries of a reading, and a new one is made for the next, so
                // nothing it learns from one reading reaches another.
                ListKindRule rule(KindOfListName(path));
                for (qsizetype i = 0; i < written; ++i) {
                    const CheckEntry &entry = entries.at(i);
                    EXPECT_EQ(entry.Name, names.at(i));
                    EXPECT_EQ(entry.Digest.toUpper(), digest);
                    // Only hashdeep's lines have a size column. The items of the other forms had
                    // sizes too, but these are not written and must read back as absent.
                    EXPECT_EQ(entry.Size, hashdeep ? std::optional<qint64>(10 * i) : std::nullopt);
                    const QVector<DigestKind> kinds = rule.Candidates(entry);
                    QVector<QString> digests;
                    // Stands in for hashing the file: digests runs parallel to kinds, and only the
                    // written checksum gets the matching value. SHA-256 and SHA3-256 both have 64
                    // digits, so a length alone can leave several candidates; the wrong ones get
                    // zeros and cannot match.
                    for (const DigestKind candidate : kinds)
                        digests.append(candidate == kind ? digest : QString(DigestHexDigits(candidate), u'0'));
                    const ListKindRule::Judgement judged = rule.Judge(entry, kinds, digests);
                    // If the written checksum were not among the candidates, no digest would
                    // match, and the verdict below would fail.
                    EXPECT_EQ(DigestTag(judged.kind), DigestTag(kind));
                    EXPECT_EQ(judged.verdict, Verdict::Match);
                }
            }
        }
    }
}

TEST(EncodeCheckFile, IsUtf8WithoutAByteOrderMark)
{
    // "中" is the three bytes E4 B8 AD, and the text starts with them directly. A byte-order mark
    // would become part of the first line for readers that do not skip it.
    EXPECT_EQ(EncodeCheckFile(Q("中 x\n")), QByteArray("\xE4\xB8\xAD x\n"));
    EXPECT_EQ(EncodeCheckFile(QString()), QByteArray());
}

} // namespace
