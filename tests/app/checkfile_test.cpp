// Check files: which selection is one, the entry lines of .sfv and .md5
// files split by position, the two forms of .sha256 lines, the digest read back from the digest job's lines,
// the comparison, and where each entry's file is looked for.
#include "CheckFile.h"
#include "Elide.h"
#include "ResultText.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>

// Table-driven checks that follow a check file from raw bytes to a verdict. Text is decoded, split
// into lines, stripped of comments and blanks and parsed into name and digest; separate tables
// then cover digest comparison, entry paths, the choice of check file kind, job outcomes and text
// shortening. QtTest runs a slot ending in _data first to fill a table, then the slot of the same
// name once per row. The tables share no state, so a row can be added or removed alone. The
// metatype declarations let the two enums and the outcome struct travel as table cells.
Q_DECLARE_METATYPE(CheckKind)
Q_DECLARE_METATYPE(Verdict)
Q_DECLARE_METATYPE(JobOutcome)

namespace {

const char16_t Md5OfEmpty[] = u"D41D8CD98F00B204E9800998ECF8427E";

// fromUtf16 gets no length, so it reads up to the terminating zero of the array.
QString Md5Empty() { return QString::fromUtf16(Md5OfEmpty); }

QString Sha256Empty()
{
    return QStringLiteral("E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855");
}

} // namespace

// The pairing goes by name alone: renaming parseLine without parseLine_data leaves it with no rows
// to fetch. Cells are fetched by column name and type, so the string in addColumn, the type there
// and the QFETCH line must agree.
class CheckFileTest : public QObject {
    Q_OBJECT

private slots:
    void removeCommentAndBlankLines_data();
    void removeCommentAndBlankLines();
    void parseLine_data();
    void parseLine();
    void wholeFile_data();
    void wholeFile();
    void digestsMatch_data();
    void digestsMatch();
    void entryPath_data();
    void entryPath();
    void checkFileKind_data();
    void checkFileKind();
    void judgeOutcome_data();
    void judgeOutcome();
    void elideMiddle_data();
    void elideMiddle();
};

void CheckFileTest::removeCommentAndBlankLines_data()
{
    // A line is dropped only when it is empty or its very first character is ';'. What remains
    // keeps its order and its exact text.
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("none") << QStringList() << QStringList();
    QTest::newRow("comment, blank, two entries")
        << QStringList{QStringLiteral("; made by hand"), QString(), QStringLiteral("a.bin 1234abcd"),
                       QString(), QStringLiteral("b.bin 0000abcd")}
        << QStringList{QStringLiteral("a.bin 1234abcd"), QStringLiteral("b.bin 0000abcd")};
    QTest::newRow("only comments and blanks")
        << QStringList{QStringLiteral(";"), QString(), QStringLiteral(";;x")} << QStringList();
    // Whitespace is not trimmed before the blank test, so such a line goes on to the parser. As an
    // .sfv line, three spaces become an entry with an empty name and a digest of two spaces.
    QTest::newRow("spaces and tabs are entries")
        << QStringList{QStringLiteral("   "), QStringLiteral("\t")}
        << QStringList{QStringLiteral("   "), QStringLiteral("\t")};
    // In " ; x" the ';' is the second character and in "a;b 1" it belongs to the name, so both
    // lines survive.
    QTest::newRow("only the first character makes a comment")
        << QStringList{QStringLiteral(" ; x"), QStringLiteral("a;b 1")}
        << QStringList{QStringLiteral(" ; x"), QStringLiteral("a;b 1")};
}

void CheckFileTest::removeCommentAndBlankLines()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, entries);
    QCOMPARE(RemoveCommentAndBlankLines(lines), entries);
}

void CheckFileTest::parseLine_data()
{
    QTest::addColumn<CheckKind>("kind");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("digest");

    // The .sfv rule is one cut at the first space: the name is what stands before it, the digest
    // all that follows, untrimmed.
    const CheckKind sfv = CheckKind::Sfv;
    QTest::newRow("sfv entry") << sfv << QStringLiteral("a.bin 1234abcd") << QStringLiteral("a.bin")
                               << QStringLiteral("1234abcd");
    // The cut is at the first space, not the last, so "my file.bin 1234ABCD" gives the name "my"
    // and a digest that still holds "file.bin".
    QTest::newRow("sfv name with a space is cut")
        << sfv << QStringLiteral("my file.bin 1234ABCD") << QStringLiteral("my")
        << QStringLiteral("file.bin 1234ABCD");
    // Without a space there is no name, and the whole line lands in the digest.
    QTest::newRow("sfv no space") << sfv << QStringLiteral("1234ABCD") << QString()
                                  << QStringLiteral("1234ABCD");
    QTest::newRow("sfv tab is no separator") << sfv << QStringLiteral("a.bin\t1234ABCD") << QString()
                                             << QStringLiteral("a.bin\t1234ABCD");
    // Only one space is consumed. The second stays at the front of the digest, which then no
    // longer compares equal to a computed CRC.
    QTest::newRow("sfv two spaces") << sfv << QStringLiteral("a.bin  1234ABCD")
                                    << QStringLiteral("a.bin") << QStringLiteral(" 1234ABCD");
    QTest::newRow("sfv trailing space stays") << sfv << QStringLiteral("a.bin 1234ABCD ")
                                              << QStringLiteral("a.bin") << QStringLiteral("1234ABCD ");
    QTest::newRow("sfv leading space") << sfv << QStringLiteral(" a.bin 1") << QString()
                                       << QStringLiteral("a.bin 1");
    // The first of the three spaces is the separator, which leaves an empty name and two spaces as
    // the digest.
    QTest::newRow("sfv line of spaces") << sfv << QStringLiteral("   ") << QString()
                                        << QStringLiteral("  ");
    QTest::newRow("sfv nothing after the space") << sfv << QStringLiteral("a.bin ")
                                                 << QStringLiteral("a.bin") << QString();
    QTest::newRow("sfv sub-folder") << sfv << QStringLiteral("sub\\a.bin 0000abcd")
                                    << QStringLiteral("sub\\a.bin") << QStringLiteral("0000abcd");

    // The .md5 rule goes by position: the name lies between the first '(' and the first ')', and
    // the digest starts four characters after the start of that ')', whatever the three skipped
    // characters are. The text before '(' is not checked.
    const CheckKind md5 = CheckKind::Md5;
    const QString lower = Md5Empty().toLower();
    QTest::newRow("md5 result form, lower case")
        << md5 << QStringLiteral("MD5 (a.iso) = ") + lower << QStringLiteral("a.iso") << lower;
    // Positions count characters of the decoded text. Each of these two Chinese characters takes
    // three bytes in UTF-8, so counting bytes would shift the digest.
    QTest::newRow("md5 chinese name counts characters")
        << md5 << QStringLiteral("MD5 (中文.iso) = ") + Md5Empty() << QStringLiteral("中文.iso")
        << Md5Empty();
    // The kept space matters later: the digestsMatch table expects a recorded digest with a
    // trailing space not to match.
    QTest::newRow("md5 trailing space stays")
        << md5 << QStringLiteral("MD5 (a.iso) = ") + Md5Empty() + u' ' << QStringLiteral("a.iso")
        << Md5Empty() + u' ';
    QTest::newRow("md5 gap is any three characters")
        << md5 << QStringLiteral("MD5 (a.iso)=:=") + Md5Empty() << QStringLiteral("a.iso")
        << Md5Empty();
    // The first ')' is the one after "1", so the name ends at "a (1". Skipping ".is" then makes
    // the digest start at "o) = ".
    QTest::newRow("md5 ')' in the name")
        << md5 << QStringLiteral("MD5 (a (1).iso) = ") + Md5Empty() << QStringLiteral("a (1")
        << QStringLiteral("o) = ") + Md5Empty();
    // A missing '(' lets the name start at the beginning of the line.
    QTest::newRow("md5 no '('") << md5 << QStringLiteral("a.iso) = ") + Md5Empty()
                                << QStringLiteral("a.iso") << Md5Empty();
    // The ')' at index 0 comes before the '(' at index 2, so the name is empty. The digest starts
    // at index 0 + 4, which is the '.' of ".iso".
    QTest::newRow("md5 ')' before '('") << md5 << QStringLiteral(") (a.iso) = X") << QString()
                                        << QStringLiteral(".iso) = X");
    // A missing ')' acts as index -1, so the digest starts at -1 + 4 = 3 and the line merely loses
    // "MD5".
    QTest::newRow("md5 no ')'") << md5 << QStringLiteral("MD5 (a.iso") << QString()
                                << QStringLiteral(" (a.iso");
    // The same arithmetic takes the first three digits off a line that starts with its digest: 32
    // digits become 29, followed by the two spaces and the name.
    QTest::newRow("md5 digest first")
        << md5 << Md5Empty() + QStringLiteral("  a.iso") << QString()
        << Md5Empty().mid(3) + QStringLiteral("  a.iso");
    // The start index 3 lies beyond a two-character line. This must give an empty digest, not an
    // out-of-range read.
    QTest::newRow("md5 short line without ')'") << md5 << QStringLiteral("ab") << QString()
                                                << QString();
    QTest::newRow("md5 nothing after ')'") << md5 << QStringLiteral("MD5 (a.iso)")
                                           << QStringLiteral("a.iso") << QString();
    QTest::newRow("md5 empty name") << md5 << QStringLiteral("MD5 () = 0") << QString()
                                    << QStringLiteral("0");
    // Five spaces less the first three leave two.
    QTest::newRow("md5 line of spaces") << md5 << QStringLiteral("     ") << QString()
                                        << QStringLiteral("  ");
    // The kind decides the rule, not the look of the line. Here the brackets in the file name are
    // taken for the separators: the name is "1", ".is" is skipped and "o" is left as the digest.
    QTest::newRow("md5 sha256sum-shaped line keeps the md5 rules")
        << md5 << Sha256Empty().toLower() + QStringLiteral("  a (1).iso") << QStringLiteral("1")
        << QStringLiteral("o");

    // A .sha256 line is either the tag form, "SHA256 (name) = digest", or 64 hex digits, a space,
    // then a second space or '*', then a name. A line of neither form gets an empty name and is
    // kept whole as the digest.
    const CheckKind sha = CheckKind::Sha256;
    const QString shaLower = Sha256Empty().toLower();
    QTest::newRow("sha256 tag form") << sha << QStringLiteral("SHA256 (a.iso) = ") + shaLower
                                     << QStringLiteral("a.iso") << shaLower;
    // Unlike the .md5 rule, the name does not end at its first ')': "my disc (1).iso" comes back
    // complete.
    QTest::newRow("sha256 tag form, ')' and spaces in the name")
        << sha << QStringLiteral("SHA256 (my disc (1).iso) = ") + Sha256Empty()
        << QStringLiteral("my disc (1).iso") << Sha256Empty();
    QTest::newRow("sha256 tag form, trailing space stays")
        << sha << QStringLiteral("SHA256 (a.iso) = ") + Sha256Empty() + u' ' << QStringLiteral("a.iso")
        << Sha256Empty() + u' ';
    QTest::newRow("sha256sum text mode") << sha << shaLower + QStringLiteral("  a.iso")
                                         << QStringLiteral("a.iso") << shaLower;
    QTest::newRow("sha256sum binary mode, spaces and ')' in the name")
        << sha << Sha256Empty() + QStringLiteral(" *my disc (1).iso") << QStringLiteral("my disc (1).iso")
        << Sha256Empty();
    // Of the three spaces after the digest two are the separator; the third is the first character
    // of the name.
    QTest::newRow("sha256sum name keeps its leading and trailing spaces")
        << sha << shaLower + QStringLiteral("   a.iso ") << QStringLiteral(" a.iso ") << shaLower;
    QTest::newRow("sha256sum sub-folder") << sha << shaLower + QStringLiteral("  sub/a.iso")
                                          << QStringLiteral("sub/a.iso") << shaLower;
    // After the single space comes 'a', which is neither a space nor '*', so the line falls
    // through to the whole-line result.
    QTest::newRow("sha256sum one space only")
        << sha << shaLower + QStringLiteral(" a.iso") << QString() << shaLower + QStringLiteral(" a.iso");
    // With 63 digits the separator is not where the form needs it, and the digits are not accepted
    // as a shorter digest.
    QTest::newRow("sha256sum digit short")
        << sha << shaLower.mid(1) + QStringLiteral("  a.iso") << QString()
        << shaLower.mid(1) + QStringLiteral("  a.iso");
    // A correct digest and separator are not enough: at least one character of name must follow.
    QTest::newRow("sha256sum no name") << sha << shaLower + QStringLiteral("  ") << QString()
                                       << shaLower + QStringLiteral("  ");
    QTest::newRow("sha256 md5 form is neither") << sha << QStringLiteral("MD5 (a.iso) = ") + Md5Empty()
                                                << QString() << QStringLiteral("MD5 (a.iso) = ") + Md5Empty();
    // The closing ") = " is part of the tag form, so a line that ends at ')' is not recognised.
    QTest::newRow("sha256 tag without its gap") << sha << QStringLiteral("SHA256 (a.iso)") << QString()
                                                << QStringLiteral("SHA256 (a.iso)");
}

// A null and an empty QString compare equal, so the rows with QString() accept either from the
// parser.
void CheckFileTest::parseLine()
{
    QFETCH(CheckKind, kind);
    QFETCH(QString, line);
    QFETCH(QString, name);
    QFETCH(QString, digest);
    const CheckEntry entry = ParseCheckLine(kind, line);
    QCOMPARE(entry.Name, name);
    QCOMPARE(entry.Digest, digest);
}

// A check file's bytes as read from disk, to its entries.
void CheckFileTest::wholeFile_data()
{
    QTest::addColumn<CheckKind>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("digests");

    // "; made by hand", "", "功.bin 1234abcd", "中文 0000abcd" in Big5 with CR LF.
    QTest::newRow("sfv in big5")
        << CheckKind::Sfv
        << QByteArray("; made by hand\r\n\r\n\xa5\x5c.bin 1234abcd\r\n\xa4\xa4\xa4\xe5 0000abcd\r\n")
        << QStringList{QStringLiteral("功.bin"), QStringLiteral("中文")}
        << QStringList{QStringLiteral("1234abcd"), QStringLiteral("0000abcd")};
    // A lone CR ends a line too. The middle line is two spaces, so it is kept and parsed as an
    // empty name with one space as its digest.
    QTest::newRow("sfv with lone cr and a line of spaces")
        << CheckKind::Sfv << QByteArray("a.bin 1\r  \rb.bin 2")
        << QStringList{QStringLiteral("a.bin"), QString(), QStringLiteral("b.bin")}
        << QStringList{QStringLiteral("1"), QStringLiteral(" "), QStringLiteral("2")};
    // The byte-order mark must be gone before the comment test, or "; x" would not begin with ';'
    // and would turn up as an extra entry. LF, CR LF and a final lone CR each end a line here.
    QTest::newRow("md5 in utf-8 with byte-order mark, mixed breaks")
        << CheckKind::Md5
        << QByteArray("\xef\xbb\xbf; x\nMD5 (\xe4\xb8\xad\xe6\x96\x87.iso) = d41d8cd98f00b204e9800998ecf8427e\n"
                      "\r\nMD5 (sub\\a.bin) = 0\r")
        << QStringList{QStringLiteral("中文.iso"), QStringLiteral("sub\\a.bin")}
        << QStringList{Md5Empty().toLower(), QStringLiteral("0")};
}

void CheckFileTest::wholeFile()
{
    QFETCH(CheckKind, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, names);
    QFETCH(QStringList, digests);
    QStringList gotNames;
    QStringList gotDigests;
    // Decoding has to come first: in the Big5 row the second byte of 功 is 0x5C, the code of '\\',
    // so its bytes cannot be treated as separate characters. Comments are removed after the split
    // because the rule looks at the first character of each line.
    for (const QString &line : RemoveCommentAndBlankLines(SplitTextLines(DecodeCheckFileText(bytes)))) {
        const CheckEntry entry = ParseCheckLine(kind, line);
        gotNames.append(entry.Name);
        gotDigests.append(entry.Digest);
    }
    QCOMPARE(gotNames, names);
    QCOMPARE(gotDigests, digests);
}

void CheckFileTest::digestsMatch_data()
{
    // Letter case is ignored; length and each other character must agree.
    QTest::addColumn<QString>("computed");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("matches");

    QTest::newRow("equal") << Md5Empty() << Md5Empty() << true;
    QTest::newRow("lower-case recorded") << Md5Empty() << Md5Empty().toLower() << true;
    QTest::newRow("mixed case") << QStringLiteral("0000ABCD") << QStringLiteral("0000aBcD") << true;
    QTest::newRow("trailing space") << Md5Empty() << Md5Empty() + u' ' << false;
    QTest::newRow("leading space") << Md5Empty() << u' ' + Md5Empty() << false;
    QTest::newRow("one digit differs") << QStringLiteral("0000ABCD") << QStringLiteral("0000ABCE")
                                       << false;
    // The record is compared as text, not as a number, so "ABCD" does not stand for "0000ABCD".
    QTest::newRow("no leading zeros") << QStringLiteral("0000ABCD") << QStringLiteral("ABCD") << false;
    QTest::newRow("crc against md5") << QStringLiteral("0000ABCD") << Md5Empty() << false;
    // Two equal texts are still no match when the computed side is not a digest. Otherwise a
    // failed read could pass as verified.
    QTest::newRow("a stop line never matches, not even its own text")
        << QStringLiteral("> 讀取錯誤 ") << QStringLiteral("> 讀取錯誤 ") << false;
    // Two empty strings are equal as text, yet a missing digest must not count as a match.
    QTest::newRow("nothing read back") << QString() << QString() << false;
}

void CheckFileTest::digestsMatch()
{
    QFETCH(QString, computed);
    QFETCH(QString, expected);
    QFETCH(bool, matches);
    QCOMPARE(DigestsMatch(computed, expected), matches);
}

void CheckFileTest::entryPath_data()
{
    QTest::addColumn<QString>("checkFile");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path"); // with '/' for the platform's separator

    // The path is the check file's folder, a '/', and the name with each '\\' read as a folder
    // separator. Nothing is normalised, so ".." stays in the path.
    const QString list = QStringLiteral("/data/set/list.md5");
    QTest::newRow("plain name") << list << QStringLiteral("a.iso") << QStringLiteral("/data/set/a.iso");
    QTest::newRow("sub-folder with '\\'") << list << QStringLiteral("sub\\deep\\a.bin")
                                          << QStringLiteral("/data/set/sub/deep/a.bin");
    QTest::newRow("sub-folder with '/'") << list << QStringLiteral("sub/a.bin")
                                         << QStringLiteral("/data/set/sub/a.bin");
    QTest::newRow("parent folder kept") << list << QStringLiteral("..\\up.bin")
                                        << QStringLiteral("/data/set/../up.bin");
    // EntryPath gives a leading '/' no special meaning: "/data/set/" and "/other/a.iso" are simply
    // joined, which leaves the double slash.
    QTest::newRow("full path stays relative") << list << QStringLiteral("/other/a.iso")
                                              << QStringLiteral("/data/set//other/a.iso");
    QTest::newRow("drive path stays relative") << list << QStringLiteral("C:\\other\\a.iso")
                                               << QStringLiteral("/data/set/C:/other/a.iso");
    // An empty name gives the folder with its trailing slash, as a line without a usable name
    // would.
    QTest::newRow("empty name is the folder") << list << QString() << QStringLiteral("/data/set/");
    QTest::newRow("chinese name") << QStringLiteral("/資料/list.sfv") << QStringLiteral("功.bin")
                                  << QStringLiteral("/資料/功.bin");
    QTest::newRow("spaces kept") << QStringLiteral("/a b/list.sfv") << QStringLiteral(" x ")
                                 << QStringLiteral("/a b/ x ");
    // With no folder in the check file's path nothing is put in front, not even "/", which would
    // point at the root.
    QTest::newRow("check file without a folder") << QStringLiteral("list.sfv")
                                                 << QStringLiteral("a.bin") << QStringLiteral("a.bin");
}

void CheckFileTest::entryPath()
{
    QFETCH(QString, checkFile);
    QFETCH(QString, name);
    QFETCH(QString, path);
    // fromNativeSeparators changes '\\' only on Windows. Elsewhere it returns the path as it is,
    // so there the '\\' rows pass only if EntryPath converts the separators itself.
    QCOMPARE(QDir::fromNativeSeparators(EntryPath(checkFile, name)), path);
}

void CheckFileTest::checkFileKind_data()
{
    QTest::addColumn<QStringList>("selection");
    QTest::addColumn<int>("kind"); // -1: not a check file

    // The column holds an int so that "no kind" fits beside the enum values. This relies on no
    // CheckKind having the value -1.
    const int none = -1;
    const int sfv = int(CheckKind::Sfv);
    const int md5 = int(CheckKind::Md5);
    const int sha256 = int(CheckKind::Sha256);
    QTest::newRow("sfv") << QStringList{QStringLiteral("/d/x.sfv")} << sfv;
    QTest::newRow("sha256") << QStringList{QStringLiteral("/d/x.sha256")} << sha256;
    QTest::newRow("Sha256") << QStringList{QStringLiteral("/d/X.Sha256")} << sha256;
    // The selection must be exactly one file; a check file chosen together with others is not
    // taken as one.
    QTest::newRow("sha256 with others") << QStringList{QStringLiteral("/d/x.sha256"), QStringLiteral("/d/y")}
                                        << none;
    QTest::newRow("other sha extensions") << QStringList{QStringLiteral("/d/x.sha256sum")} << none;
    QTest::newRow("SFV") << QStringList{QStringLiteral("/d/X.SFV")} << sfv;
    QTest::newRow("Md5") << QStringList{QStringLiteral("/d/x.Md5")} << md5;
    // Only the text after the last dot counts, compared without regard to case: "x.md5.sfv" is an
    // .sfv file and "x.sfv.txt" is neither.
    QTest::newRow("last extension counts") << QStringList{QStringLiteral("/d/x.md5.sfv")} << sfv;
    QTest::newRow("other extension") << QStringList{QStringLiteral("/d/x.sfv.txt")} << none;
    QTest::newRow("no extension") << QStringList{QStringLiteral("/d/sfv")} << none;
    // The dot belongs to the folder name, so the search for an extension must not reach back past
    // the last '/'.
    QTest::newRow("extension of the folder") << QStringList{QStringLiteral("/d.md5/x")} << none;
    QTest::newRow("trailing space") << QStringList{QStringLiteral("/d/x.sfv ")} << none;
    QTest::newRow("two check files")
        << QStringList{QStringLiteral("/d/x.sfv"), QStringLiteral("/d/y.md5")} << none;
    QTest::newRow("nothing") << QStringList() << none;
}

void CheckFileTest::checkFileKind()
{
    QFETCH(QStringList, selection);
    QFETCH(int, kind);
    const std::optional<CheckKind> got = CheckFileKind(selection);
    QCOMPARE(got ? int(*got) : -1, kind);
}

// With the read-back of .md5 and .sfv files, the verdict goes by the line
// alone, whatever the checksum's name and length.
// The verdict comes from what the job computed, so a name or folder that the
// line cannot be read back through (a ')' or a line break) judges the same.
void CheckFileTest::judgeOutcome_data()
{
    QTest::addColumn<JobOutcome>("outcome");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<Verdict>("verdict");

    const QString md5 = Md5Empty();
    // Builds the outcome of a job that reached its digest; the remaining outcomes in the table
    // carry empty text.
    const auto digest = [](const QString &hex) { return JobOutcome{JobOutcome::End::Digest, hex}; };
    QTest::newRow("match, lower-case record") << digest(md5) << md5.toLower() << Verdict::Match;
    QTest::newRow("crc differs") << digest(u"0000ABCD"_qs) << u"0000abce"_qs << Verdict::Differs;
    // A digest was computed, so a record of the wrong length is Differs, not Unreadable.
    QTest::newRow("record of another length differs") << digest(md5) << u"0000ABCD"_qs << Verdict::Differs;
    QTest::newRow("record with a trailing space differs")
        << digest(u"0000ABCD"_qs) << u"0000ABCD "_qs << Verdict::Differs;
    // An empty record does not excuse the entry: the file was read, and the result is still
    // Differs.
    QTest::newRow("empty record differs") << digest(md5) << QString() << Verdict::Differs;
    // When the job ended without a digest the verdict is Unreadable, even though the recorded
    // digest is well formed.
    QTest::newRow("cannot be opened") << JobOutcome{JobOutcome::End::OpenFailed, {}} << md5 << Verdict::Unreadable;
    QTest::newRow("aborted") << JobOutcome{JobOutcome::End::Aborted, {}} << md5 << Verdict::Unreadable;
    QTest::newRow("read error") << JobOutcome{JobOutcome::End::ReadError, {}} << md5 << Verdict::Unreadable;
}

void CheckFileTest::judgeOutcome()
{
    QFETCH(JobOutcome, outcome);
    QFETCH(QString, expected);
    QFETCH(Verdict, verdict);
    QCOMPARE(JudgeOutcome(outcome, expected), verdict);
}

void CheckFileTest::elideMiddle_data()
{
    // The limit counts UTF-16 units and includes the ellipsis. Text that fits exactly, such as
    // three characters with a limit of 3, is returned unchanged.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("max");
    QTest::addColumn<QString>("elided");

    QTest::newRow("short stays") << u"abc"_qs << 3 << u"abc"_qs;
    QTest::newRow("middle goes") << u"abcdefgh"_qs << 5 << u"ab…gh"_qs;
    // A limit of 6 leaves 5 places beside the ellipsis; the odd one goes to the front, giving
    // three characters before it and two after.
    QTest::newRow("odd room") << u"abcdefgh"_qs << 6 << u"abc…gh"_qs;
    // U+1F600 is a surrogate pair: never cut in half.
    QTest::newRow("pair at the cut") << u"a\U0001F600bcdef\U0001F600g"_qs << 5 << u"a…g"_qs;
}

// In the pair row each side has room for two units, which would split a surrogate pair at both
// cuts. Both halves are dropped, so the result has 3 units, fewer than the limit of 5. An expected
// text may therefore be shorter than its limit.
void CheckFileTest::elideMiddle()
{
    QFETCH(QString, text);
    QFETCH(int, max);
    QFETCH(QString, elided);
    QCOMPARE(ElideMiddle(text, max), elided);
    // Independent of the row: 16 << 20 is 16,777,216 characters, and without an explicit limit the
    // result must still stay within MaxShownChars.
    QVERIFY(ElideMiddle(QString(16 << 20, u'x')).size() <= MaxShownChars);
}

// This main creates no application object, so the functions called here must work without one. A
// test that needs an application or an event loop needs another main macro.
QTEST_APPLESS_MAIN(CheckFileTest)
#include "checkfile_test.moc"
