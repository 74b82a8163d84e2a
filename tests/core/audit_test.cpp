// Auditing a folder against its list: a table of lists and walks, each row
// checked against every class count and every pane line with its mark; the
// audit of an aborted walk; the entries a walk did not reach; and the list
// as the folder is now.
#include "AuditPane.h"
#include "AuditTexts.h"
#include "Big5Codec.h"
#include "FileNameBytes.h"
#include "FolderAudit.h"
#include "UpdatedList.h"

#include <gtest/gtest.h>

#include <ostream>

static void PrintTo(const QString &text, std::ostream *os)
{
    *os << text.toStdString();
}

namespace {

QString S(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Digests of a few contents; Empty is that of no bytes.
const QString A = S("aaaa0001"), B = S("bbbb0002"), B2 = S("bbbb0003"), C = S("cccc0004"), E = S("eeee0005"),
              G = S("9999000a"), H = S("8888000b"), I = S("7777000c"), X = S("dddd000d"), Empty = S("e3b0c442");

AuditEntry Listed(int line, const char *name, const QString &digest, std::optional<qint64> size = std::nullopt)
{
    AuditEntry entry;
    entry.Line = line;
    entry.Name = S(name);
    entry.Digest = digest;
    entry.Size = size;
    return entry;
}

// An entry of an escaped line, whose '\' is part of the name.
AuditEntry Escaped(int line, const char *name, const QString &digest)
{
    AuditEntry entry = Listed(line, name, digest);
    entry.BackslashSeparates = false;
    return entry;
}

AuditEntry NoBytes(int line, const char *name)
{
    AuditEntry entry = Listed(line, name, Empty);
    entry.RecordsNoBytes = true;
    return entry;
}

AuditEntry Outside(int line, const char *name, const QString &digest, std::optional<QString> now)
{
    AuditEntry entry = Listed(line, name, digest);
    entry.FoundOutside = AuditRead{100, now};
    return entry;
}

AuditFile Walked(const QString &path, const QString &digest, qint64 size = 100)
{
    return {path, {size, digest}};
}

AuditFile Walked(const char *path, const QString &digest, qint64 size = 100)
{
    return Walked(S(path), digest, size);
}

AuditFile CannotRead(const char *path)
{
    return {S(path), {100, std::nullopt}};
}

// A name as the walk finds it on disk when its bytes are Big5.
QString Big5OnDisk(const char *utf8)
{
    return FileNameFromBytes(*Big5::Encode(S(utf8)));
}

struct Counts {
    int Matched, Changed, Moved, Copies, New, Missing, Unreadable, Duplicates;
};

struct Row {
    const char *name;
    AuditInput input;
    Counts counts;
    QStringList lines; // the sentence last
};

AuditInput Input(QVector<AuditEntry> entries, QVector<AuditFile> files, bool pair = true,
                 QVector<AuditUnrecognizedLine> unrecognized = {})
{
    AuditInput input;
    input.Entries = std::move(entries);
    input.Files = std::move(files);
    input.Unrecognized = std::move(unrecognized);
    input.ListName = S("MD5SUMS");
    input.PairByDigest = pair;
    return input;
}

std::vector<Row> Rows()
{
    std::vector<Row> rows;
    rows.push_back(
        {"EveryClass",
         Input({Listed(1, "a.bin", A), Listed(2, "b.bin", B), Listed(3, "c.bin", C), Listed(5, "e.bin", E),
                Listed(6, "h.bin", H), Listed(7, "i.bin", I), Outside(8, "../up.bin", X, X.toUpper())},
               {Walked("a.bin", A), Walked("b.bin", B2), Walked("d.bin", C), Walked("e.bin", E), Walked("f.bin", E),
                Walked("g.bin", G), CannotRead("i.bin"), CannotRead("j.bin")},
               true, {{4, S("no digest here")}}),
         {3, 1, 1, 1, 1, 1, 2, 0},
         {S("第 4 行無法辨識：no digest here"), S("吻合：a.bin"), S("內容不同：b.bin"), S("已移動：c.bin → d.bin"),
          S("吻合：e.bin"), S("複本：f.bin（同 e.bin）"), S("新檔案：g.bin"), S("無法讀取：i.bin"),
          S("無法讀取：j.bin"), S("吻合：../up.bin"), S("遺失：h.bin"),
          S("稽核結果：吻合 3，內容不同 1，已移動 1，複本 1，新檔案 1，遺失 1，無法讀取 2，無法辨識的行 1")}});
    rows.push_back({"AllMatchedRegardlessOfLetterCase",
                    Input({Listed(1, "a.bin", A.toUpper(), 100), Listed(2, "sub/b.bin", B)},
                          {Walked("a.bin", A), Walked("sub/b.bin", B.toUpper())}),
                    {2, 0, 0, 0, 0, 0, 0, 0},
                    {S("吻合：a.bin"), S("吻合：sub/b.bin"), S("稽核通過：2 個檔案全部吻合")}});
    // The same name twice, and once more under another spelling: the later
    // lines repeat the first and take no class, whatever they record.
    rows.push_back({"NameListedAgain",
                    Input({Listed(1, "a.bin", A), Listed(2, "b.bin", B), Listed(3, "a.bin", B2),
                           Listed(5, "./a.bin", A), Listed(6, "sub//b.bin", G)},
                          {Walked("a.bin", A), Walked("b.bin", B)}, true, {{4, S("?")}}),
                    {2, 0, 0, 0, 0, 1, 0, 2},
                    {S("第 3 行重複：a.bin"), S("第 4 行無法辨識：?"), S("第 5 行重複：./a.bin"), S("吻合：a.bin"),
                     S("吻合：b.bin"), S("遺失：sub//b.bin"),
                     S("稽核結果：吻合 2，內容不同 0，已移動 0，複本 0，新檔案 0，遺失 1，無法讀取 0，無法辨識的行 1")}});
    // A name listed twice with two digests: the list contradicts itself, so
    // the audit does not pass, though the file matches the first entry. The
    // same name listed twice with one digest still passes.
    rows.push_back({"ContradictingDuplicateBlocksThePass",
                    Input({Listed(1, "a.bin", A), Listed(2, "a.bin", B)}, {Walked("a.bin", A)}),
                    {1, 0, 0, 0, 0, 0, 0, 1},
                    {S("第 2 行重複：a.bin"), S("吻合：a.bin"),
                     S("稽核結果：吻合 1，內容不同 0，已移動 0，複本 0，新檔案 0，遺失 0，無法讀取 0")}});
    rows.push_back({"AgreeingDuplicatePasses",
                    Input({Listed(1, "a.bin", A), Listed(2, "a.bin", A)}, {Walked("a.bin", A)}),
                    {1, 0, 0, 0, 0, 0, 0, 1},
                    {S("第 2 行重複：a.bin"), S("吻合：a.bin"), S("稽核通過：1 個檔案全部吻合")}});
    // Three files of one content for two gone entries of it: the gone
    // entries in list order take the files in walk order; the third file
    // copies the first entry in list order.
    rows.push_back({"OneContentOnBothSides",
                    Input({Listed(1, "y.bin", X), Listed(2, "x.bin", X)},
                          {Walked("p.bin", X), Walked("q.bin", X), Walked("r.bin", X)}),
                    {0, 0, 2, 1, 0, 0, 0, 0},
                    {S("已移動：y.bin → p.bin"), S("已移動：x.bin → q.bin"), S("複本：r.bin（同 y.bin）"),
                     S("稽核結果：吻合 0，內容不同 0，已移動 2，複本 1，新檔案 0，遺失 0，無法讀取 0")}});
    // A deleted file whose identical copy is listed and present is missing,
    // not hidden behind its copy.
    rows.push_back({"DeletedFileWithAListedCopy",
                    Input({Listed(1, "orig.bin", X), Listed(2, "backup.bin", X)}, {Walked("backup.bin", X)}),
                    {1, 0, 0, 0, 0, 1, 0, 0},
                    {S("吻合：backup.bin"), S("遺失：orig.bin"),
                     S("稽核結果：吻合 1，內容不同 0，已移動 0，複本 0，新檔案 0，遺失 1，無法讀取 0")}});
    // Pairing comes before copies: an unlisted file of that content takes
    // the gone entry, though a listed copy is present.
    rows.push_back({"GoneEntryPairsBeforeCopies",
                    Input({Listed(1, "orig.bin", X), Listed(2, "backup.bin", X)},
                          {Walked("backup.bin", X), Walked("renamed.bin", X), Walked("third.bin", X)}),
                    {1, 0, 1, 1, 0, 0, 0, 0},
                    {S("吻合：backup.bin"), S("已移動：orig.bin → renamed.bin"), S("複本：third.bin（同 orig.bin）"),
                     S("稽核結果：吻合 1，內容不同 0，已移動 1，複本 1，新檔案 0，遺失 0，無法讀取 0")}});
    // Empty files are never paired: by name alone, matched, new or missing.
    rows.push_back({"EmptyFilesRenamed",
                    Input({NoBytes(1, "e1.txt"), NoBytes(2, "keep.txt"), Listed(3, "e3.txt", Empty, 0)},
                          {Walked("e2.txt", Empty, 0), Walked("e4.txt", Empty, 0), Walked("keep.txt", Empty, 0)}),
                    {1, 0, 0, 0, 2, 2, 0, 0},
                    {S("新檔案：e2.txt"), S("新檔案：e4.txt"), S("吻合：keep.txt"), S("遺失：e1.txt"), S("遺失：e3.txt"),
                     S("稽核結果：吻合 1，內容不同 0，已移動 0，複本 0，新檔案 2，遺失 2，無法讀取 0")}});
    // A listed file whose size differs is changed, whatever its digest; a
    // gone entry with a size pairs only with a file of that size.
    rows.push_back({"SizeColumn",
                    Input({Listed(1, "a.bin", A, 10), Listed(2, "b.bin", B, 5), Listed(3, "c.bin", C, 7)},
                          {Walked("a.bin", A, 11), Walked("d.bin", B, 6), Walked("e.bin", B, 5), Walked("c.bin", C, 7)}),
                    {1, 1, 1, 0, 1, 0, 0, 0},
                    {S("內容不同：a.bin"), S("新檔案：d.bin"), S("已移動：b.bin → e.bin"), S("吻合：c.bin"),
                     S("稽核結果：吻合 1，內容不同 1，已移動 1，複本 0，新檔案 1，遺失 0，無法讀取 0")}});
    {
        // A Big5 line names a file whose name on disk is still Big5; an
        // unlisted Big5 name is shown decoded; a line break and an escaped
        // '\' are characters of a name; an unescaped '\' separates folders.
        AuditEntry big5 = Listed(1, "相片.jpg", A);
        big5.Big5 = true;
        AuditEntry movedBig5 = Listed(6, "舊名.jpg", C);
        movedBig5.Big5 = true;
        rows.push_back({"Big5NewlineAndBackslashNames",
                        Input({big5, Escaped(2, "line\nbreak.bin", B), Escaped(3, "back\\slash.bin", E),
                               Listed(4, "sub\\x.bin", X), Listed(5, "back\\gone.bin", G), movedBig5},
                              {Walked(Big5OnDisk("相片.jpg"), A), Walked("back\\slash.bin", E),
                               Walked("line\nbreak.bin", B), Walked("sub/x.bin", X), Walked(Big5OnDisk("新名.jpg"), C),
                               Walked(Big5OnDisk("另一.txt"), H)}),
                        {4, 0, 1, 0, 1, 1, 0, 0},
                        {S("吻合：相片.jpg"), S("吻合：back\\slash.bin"), S("吻合：line\nbreak.bin"), S("吻合：sub\\x.bin"),
                         S("已移動：舊名.jpg → 新名.jpg"), S("新檔案：另一.txt"), S("遺失：back\\gone.bin"),
                         S("稽核結果：吻合 4，內容不同 0，已移動 1，複本 0，新檔案 1，遺失 1，無法讀取 0")}});
    }
    rows.push_back({"NamesWithDotSlash",
                    Input({Listed(1, "./a.bin", A), Listed(2, ".//sub//b.bin", B), Listed(3, "sub/./c.bin", C),
                           Listed(4, ".\\sub\\.\\d.bin", X)},
                          {Walked("a.bin", A), Walked("sub/b.bin", B2), Walked("sub/d.bin", X)}),
                    {2, 1, 0, 0, 0, 1, 0, 0},
                    {S("吻合：./a.bin"), S("內容不同：.//sub//b.bin"), S("吻合：.\\sub\\.\\d.bin"), S("遺失：sub/./c.bin"),
                     S("稽核結果：吻合 2，內容不同 1，已移動 0，複本 0，新檔案 0，遺失 1，無法讀取 0")}});
    // CRC-32 digests collide by chance: nothing is paired, nothing copied.
    rows.push_back({"Crc32ListNotPaired",
                    Input({Listed(1, "a.bin", X), Listed(2, "c.bin", X)}, {Walked("b.bin", X), Walked("c.bin", X)},
                          false),
                    {1, 0, 0, 0, 1, 1, 0, 0},
                    {S("新檔案：b.bin"), S("吻合：c.bin"), S("遺失：a.bin"),
                     S("稽核結果：吻合 1，內容不同 0，已移動 0，複本 0，新檔案 1，遺失 1，無法讀取 0")}});
    // The list and its signature, listed or walked, are left out; a file
    // of the list's name in a subfolder, or a longer name, is not.
    rows.push_back({"ListAndSignatureLeftOut",
                    Input({Listed(1, "MD5SUMS", A), Listed(2, "./MD5SUMS.asc", B), Listed(3, "a.bin", C),
                           Listed(4, "sub/MD5SUMS", E)},
                          {Walked("MD5SUMS", G), Walked("MD5SUMS.asc", H), Walked("MD5SUMS.gpg", H),
                           Walked("MD5SUMS.sig", H), Walked("a.bin", C), Walked("MD5SUMS.txt", I),
                           Walked("sub/MD5SUMS", E)}),
                    {2, 0, 0, 0, 1, 0, 0, 0},
                    {S("吻合：a.bin"), S("新檔案：MD5SUMS.txt"), S("吻合：sub/MD5SUMS"),
                     S("稽核結果：吻合 2，內容不同 0，已移動 0，複本 0，新檔案 1，遺失 0，無法讀取 0")}});
    // Entries the walk did not reach: judged by the file found at their
    // path, after the walked files; not found, missing. One found outside
    // is present, so an unlisted file of its digest is a copy.
    rows.push_back({"EntriesOutsideTheWalk",
                    Input({Outside(1, "../x.bin", X, std::nullopt), Outside(2, "/abs/y.bin", B, B2),
                           Listed(3, "../gone.bin", H), Outside(4, "link/z.bin", A, A)},
                          {Walked("copy.bin", A), Walked("n.bin", B2)}),
                    {1, 1, 0, 1, 1, 1, 1, 0},
                    {S("複本：copy.bin（同 link/z.bin）"), S("新檔案：n.bin"), S("無法讀取：../x.bin"),
                     S("內容不同：/abs/y.bin"), S("吻合：link/z.bin"), S("遺失：../gone.bin"),
                     S("稽核結果：吻合 1，內容不同 1，已移動 0，複本 1，新檔案 1，遺失 1，無法讀取 1")}});
    return rows;
}

void PrintTo(const Row &row, std::ostream *os)
{
    *os << row.name;
}

class AuditTable : public testing::TestWithParam<Row> {};

// The mark each kind of line must carry.
AuditMark MarkOfLine(const QString &text)
{
    if (text.startsWith(S("吻合：")))
        return AuditMark::Match;
    if (text.startsWith(S("內容不同：")) || text.startsWith(S("遺失：")) || text.startsWith(S("無法讀取："))
        || text.contains(S(" 行無法辨識：")))
        return AuditMark::Failure;
    if (text.startsWith(S("已移動：")) || text.startsWith(S("複本：")) || text.startsWith(S("新檔案："))
        || text.contains(S(" 行重複：")))
        return AuditMark::Note;
    return AuditMark::None;
}

int LinesStarting(const QVector<AuditLine> &lines, const char *start)
{
    return int(std::count_if(lines.begin(), lines.end(),
                             [&](const AuditLine &line) { return line.Text.startsWith(S(start)); }));
}

TEST_P(AuditTable, EveryCountAndLine)
{
    const Row &row = GetParam();
    const Audit audit = ClassifyAudit(row.input);
    ASSERT_FALSE(audit.NoEntries);
    const AuditCounts &c = audit.Counts;
    EXPECT_EQ(c.Matched, row.counts.Matched);
    EXPECT_EQ(c.Changed, row.counts.Changed);
    EXPECT_EQ(c.Moved, row.counts.Moved);
    EXPECT_EQ(c.Copies, row.counts.Copies);
    EXPECT_EQ(c.New, row.counts.New);
    EXPECT_EQ(c.Missing, row.counts.Missing);
    EXPECT_EQ(c.Unreadable, row.counts.Unreadable);
    EXPECT_EQ(c.Duplicates, row.counts.Duplicates);

    const QVector<AuditLine> lines = AuditLines(row.input, audit);
    QStringList texts;
    for (const AuditLine &line : lines) {
        texts << line.Text;
        EXPECT_EQ(line.Mark, MarkOfLine(line.Text)) << line.Text.toStdString();
    }
    EXPECT_EQ(texts, row.lines);
    EXPECT_EQ(texts.last(), AuditSentence(audit));

    // The counts are the lines' counts.
    EXPECT_EQ(LinesStarting(lines, "吻合："), c.Matched);
    EXPECT_EQ(LinesStarting(lines, "內容不同："), c.Changed);
    EXPECT_EQ(LinesStarting(lines, "已移動："), c.Moved);
    EXPECT_EQ(LinesStarting(lines, "複本："), c.Copies);
    EXPECT_EQ(LinesStarting(lines, "新檔案："), c.New);
    EXPECT_EQ(LinesStarting(lines, "遺失："), c.Missing);
    EXPECT_EQ(LinesStarting(lines, "無法讀取："), c.Unreadable);

    // Every file walked in one class of its own, every entry in one of its
    // own; a file and an entry that name each other agree.
    int files = 0, entries = 0;
    for (int f = 0; f < audit.Files.size(); ++f) {
        const AuditedFile &file = audit.Files.at(f);
        if (file.Class == AuditClass::LeftOut)
            continue;
        ++files;
        EXPECT_TRUE(file.Class == AuditClass::Matched || file.Class == AuditClass::Changed
                    || file.Class == AuditClass::Moved || file.Class == AuditClass::Copy
                    || file.Class == AuditClass::New || file.Class == AuditClass::Unreadable);
        if (file.Class == AuditClass::Moved) {
            EXPECT_EQ(audit.Entries.at(file.Entry).File, f);
        }
    }
    for (const AuditedEntry &entry : audit.Entries) {
        if (entry.Class == AuditClass::Duplicate) {
            EXPECT_NE(audit.Entries.at(entry.Repeats).Class, AuditClass::Duplicate);
            continue;
        }
        if (entry.Class == AuditClass::LeftOut)
            continue;
        ++entries;
        EXPECT_TRUE(entry.Class == AuditClass::Matched || entry.Class == AuditClass::Changed
                    || entry.Class == AuditClass::Moved || entry.Class == AuditClass::Missing
                    || entry.Class == AuditClass::Unreadable);
    }
    const int outside = c.Audited - files;
    const int unlistedUnreadable = int(std::count_if(audit.Files.begin(), audit.Files.end(), [](const AuditedFile &f) {
        return f.Class == AuditClass::Unreadable && f.Entry < 0;
    }));
    EXPECT_EQ(files, c.Matched + c.Changed + c.Moved + c.Copies + c.New + c.Unreadable - outside);
    EXPECT_EQ(entries, c.Matched + c.Changed + c.Moved + c.Missing + c.Unreadable - unlistedUnreadable);
}

INSTANTIATE_TEST_SUITE_P(Audits, AuditTable, testing::ValuesIn(Rows()),
                         [](const testing::TestParamInfo<Row> &info) { return std::string(info.param.name); });

TEST(Audit, ListWithNoEntriesIsNoAudit)
{
    for (const QVector<AuditEntry> &entries :
         {QVector<AuditEntry>{}, QVector<AuditEntry>{Listed(1, "MD5SUMS", A), Listed(2, "MD5SUMS.sig", B)}}) {
        const AuditInput input = Input(entries, {Walked("a.bin", A)}, true, {{3, S("junk")}});
        const Audit audit = ClassifyAudit(input);
        EXPECT_TRUE(audit.NoEntries);
        EXPECT_EQ(AuditSentence(audit), S("檢查檔中沒有列出任何檔案"));
        const QVector<AuditLine> lines = AuditLines(input, audit);
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines.first().Text, S("第 3 行無法辨識：junk"));
    }
}

// After an abort, only what the files still to come cannot change is
// classed: listed files by name, unreadable files, and unlisted files whose
// digest no entry records. An unlisted file that may be moved or a copy, and
// every entry not yet reached, get no line.
TEST(Audit, AbortedAuditClassesOnlyWhatIsCertain)
{
    const AuditInput input = Input({Listed(1, "a.bin", A), Listed(2, "b.bin", B), Listed(3, "gone.bin", C),
                                    Listed(4, "later.bin", E), Outside(5, "../o.bin", X, X)},
                                   {Walked("a.bin", A), Walked("b.bin", B2), Walked("maybe-moved.bin", C),
                                    Walked("new.bin", G), CannotRead("u.bin"), Walked("maybe-copy.bin", A)});
    const Audit audit = ClassifyAbortedAudit(input);
    EXPECT_FALSE(audit.Complete);
    QStringList texts;
    for (const AuditLine &line : AuditLines(input, audit))
        texts << line.Text;
    EXPECT_EQ(texts, (QStringList{S("吻合：a.bin"), S("內容不同：b.bin"), S("新檔案：new.bin"), S("無法讀取：u.bin"),
                                  S("吻合：../o.bin"),
                                  S("稽核已中止：已稽核 5 個檔案，吻合 2，內容不同 1，新檔案 1，無法讀取 1")}));
    EXPECT_EQ(audit.Entries.at(2).Class, AuditClass::Undecided);
    EXPECT_EQ(audit.Entries.at(3).Class, AuditClass::Undecided);
    EXPECT_EQ(audit.Files.at(2).Class, AuditClass::Undecided);
    EXPECT_EQ(audit.Files.at(5).Class, AuditClass::Undecided);
}

TEST(Audit, ListedNamesCleaned)
{
    const struct {
        const char *name;
        bool backslashSeparates;
        const char *clean;
    } cases[] = {
        {"./a.bin", true, "a.bin"},           {"a//b/.//c", true, "a/b/c"},     {".\\sub\\x", true, "sub/x"},
        {"a\\b", false, "a\\b"},              {"/abs//x.bin", true, "/abs/x.bin"}, {"dir/", true, "dir/"},
        {"./", true, ""},                     {"../a.bin", true, "../a.bin"},   {"..\\a.bin", true, "../a.bin"},
        {"a/../b", true, "a/../b"},           {"line\nbreak", false, "line\nbreak"},
        {"", true, ""},                       {"/", true, "/"},                 {"//", true, "/"},
        {"a//", true, "a/"},                  {".", true, ""},                  {"a/.", true, "a"},
        {"sub/a.bin", true, "sub/a.bin"},     {"a\\b/", false, "a\\b/"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CleanListedName(S(c.name), c.backslashSeparates), S(c.clean)) << c.name;
}

// The entries the run must look for itself: not walked, not repeated, not
// the list's own.
TEST(Audit, EntriesNotWalked)
{
    AuditEntry big5 = Listed(6, "相片.jpg", A);
    big5.Big5 = true;
    const AuditInput input = Input({Listed(1, "a.bin", A), Listed(2, "../x.bin", B), Listed(3, "./../x.bin", B),
                                    Listed(4, "MD5SUMS.asc", C), Listed(5, "/abs/y", E), big5, Listed(7, "sub/", G)},
                                   {Walked("a.bin", A), Walked(Big5OnDisk("相片.jpg"), A), Walked("sub/z", G)});
    EXPECT_EQ(EntriesNotWalked(input), (QVector<int>{1, 4, 6}));
}

TEST(Audit, DigestPairingByKind)
{
    for (DigestKind kind : DigestKinds())
        EXPECT_EQ(AuditPairsByDigest(kind), kind != DigestKind::Crc32);
}

// The list as the folder is now: every file walked, in walk order, with its
// digest and size now; a listed file that could not be read keeps what the
// list recorded; entries outside the folder stay as they were; missing
// entries, duplicates, the list itself and unreadable unlisted files go.
TEST(UpdatedList, WalkOrderWithDigestsNow)
{
    AuditEntry unreadable = Listed(7, "i.bin", I, 42);
    const AuditInput input = Input({Listed(1, "./a.bin", A), Listed(2, "b.bin", B), Listed(3, "c.bin", C),
                                    Listed(4, "e.bin", E), Listed(5, "h.bin", H), Listed(6, "b.bin", B), unreadable,
                                    Outside(8, "..\\up.bin", X, G), Listed(9, "MD5SUMS", A)},
                                   {Walked("MD5SUMS", A), Walked("a.bin", A, 1), Walked("b.bin", B2, 2),
                                    Walked("d.bin", C, 3), Walked("e.bin", E, 4), Walked("f.bin", E, 4),
                                    Walked("g.bin", G, 5), CannotRead("i.bin"), CannotRead("j.bin")});
    const Audit audit = ClassifyAudit(input);
    const UpdatedList list = ListAsFolderIsNow(input, audit);
    QStringList written;
    for (const UpdatedListLine &line : list.Lines)
        written << line.Name + u' ' + line.Digest + u' ' + (line.Size ? QString::number(*line.Size) : S("-"));
    EXPECT_EQ(written, (QStringList{S("a.bin ") + A + S(" 1"), S("b.bin ") + B2 + S(" 2"), S("d.bin ") + C + S(" 3"),
                                    S("e.bin ") + E + S(" 4"), S("f.bin ") + E + S(" 4"), S("g.bin ") + G + S(" 5"),
                                    S("i.bin ") + I + S(" 42"), S("../up.bin ") + X + S(" -")}));
    EXPECT_EQ(list.Changed, 1);
    EXPECT_EQ(AuditText::WriteChangedQuestion(list.Changed),
              S("有 1 個檔案的內容與清單不同。仍要以目前的內容寫入清單嗎？"));
}

TEST(UpdatedList, SavedBesideASignatureUnderANewName)
{
    const QString path = S("/data/photos/MD5SUMS");
    EXPECT_EQ(UpdatedListPath(path, false, false), path);
    EXPECT_EQ(UpdatedListPath(path, true, false), path + S(".new"));
    EXPECT_EQ(UpdatedListPath(path, false, true), path + S(".new"));
}

} // namespace
