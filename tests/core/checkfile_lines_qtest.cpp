// Check files: which selection is one, the entry lines of .sfv and .md5
// files split by position with the forms other tools write behind that
// reading, the forms of .sha256, .sha1 and .sha512 lines, the lines of a
// check file of any name, the comparison, and where each entry's file is
// looked for.
#include "CheckFile.h"
#include "CheckFileText.h"
#include "EntryVerdict.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>

// Feeds sample lines, raw bytes and path names to the check file functions and compares the
// returned entries, verdicts and paths with expected values; it opens and hashes no files. Most
// tests are a pair: a function ending in _data fills a table of named rows, and the slot of the
// same name runs once per row and fetches the columns by name. The metatype declarations let the
// enums and the outcome struct travel through those tables. The line tests start with single lines
// of a known kind, go on to whole lists in mixed forms, and rely on Described() to turn each entry
// into one comparable text.
Q_DECLARE_METATYPE(DigestKind)
Q_DECLARE_METATYPE(Verdict)
Q_DECLARE_METATYPE(JobOutcome)

namespace {

// The sample digests matter for their length and their hexadecimal digits, as nothing is computed
// here: 32 digits for this one, 64 for SHA-256, 40 for SHA-1 and 128 for SHA-512. They are in
// upper case, and rows that need the other case call toLower().
const char16_t Md5OfEmpty[] = u"D41D8CD98F00B204E9800998ECF8427E";

// Without a length, fromUtf16 reads up to the terminating null, which the string literal supplies.
QString Md5Empty() { return QString::fromUtf16(Md5OfEmpty); }

QString Sha256Empty()
{
    return QStringLiteral("E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855");
}

QString Sha1Empty() { return QStringLiteral("DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"); }

QString Sha512Empty()
{
    // Two adjacent literals of 64 digits each join into the 128 digits of one digest.
    return QStringLiteral("CF83E1357EEFB8BDF1542850D66D8007D620E4050B5715DC83F4A921D36CE9CE"
                          "47D0D13C5D85F2B0FF8318D2877EEC2F63B931BD47417A81A538327AF927DA3E");
}

// An entry as one text, "KIND|name|digest|\\" with the last field "\\"
// when a '\\' in the name separates folders and empty when it is a character,
// and "|size N" after it when the entry records a size.
QString Described(const CheckEntry &entry)
{
    if (entry.Unrecognized)
        return u"line "_qs + QString::number(entry.Line) + u"?|"_qs + entry.Digest;
    // The enum's number is the index, so the order of these names must follow the order of
    // DigestKind's values. A kind added to the enum needs a name here too, or the index runs past
    // the end of the array.
    const QString kinds[] = {u"MD5"_qs, u"CRC32"_qs, u"SHA256"_qs, u"SHA1"_qs, u"SHA512"_qs};
    return kinds[int(entry.Kind)] + u'|' + entry.Name + u'|' + entry.Digest + u'|'
        + (entry.BackslashSeparates ? u"\\"_qs : QString())
        + (entry.Size ? u"|size "_qs + QString::number(*entry.Size) : QString());
}

} // namespace

// QTest finds the tests through the meta-object, by the private slots declared here, so a function
// left out of the list is not run. As the class lives in a .cpp file, the generated .moc file has
// to be included at the end of it.
class CheckFileTest : public QObject {
    Q_OBJECT

private slots:
    void removeCommentAndBlankLines_data();
    void removeCommentAndBlankLines();
    void parseLine_data();
    void parseLine();
    void anyFormLines_data();
    void anyFormLines();
    void armour_data();
    void armour();
    // There is no _data partner, so this runs once with its cases written in the body. The same
    // goes for entryPathOfEachForm.
    void sharedKind();
    void wholeFile_data();
    void wholeFile();
    void digestsMatch_data();
    void digestsMatch();
    void entryPath_data();
    void entryPath();
    void entryPathOfEachForm();
    void checkFileKind_data();
    void checkFileKind();
    void judgeOutcome_data();
    void judgeOutcome();
};

void CheckFileTest::removeCommentAndBlankLines_data()
{
    // Column names are matched as text with the variable names in QFETCH, and the types must be
    // the same. A mismatch shows up when the test runs, not when it is compiled.
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("none") << QStringList() << QStringList();
    QTest::newRow("comment, blank, two entries")
        << QStringList{QStringLiteral("; made by hand"), QString(), QStringLiteral("a.bin 1234abcd"),
                       QString(), QStringLiteral("b.bin 0000abcd")}
        << QStringList{QStringLiteral("a.bin 1234abcd"), QStringLiteral("b.bin 0000abcd")};
    QTest::newRow("only comments and blanks")
        << QStringList{QStringLiteral(";"), QString(), QStringLiteral(";;x")} << QStringList();
    // Blank means of zero length. A line of three spaces stays in the list and later becomes an
    // entry with an empty name and two spaces as its digest, as the "sfv line of spaces" row
    // shows.
    QTest::newRow("spaces and tabs are entries")
        << QStringList{QStringLiteral("   "), QStringLiteral("\t")}
        << QStringList{QStringLiteral("   "), QStringLiteral("\t")};
    // " ; x" starts with a space, so its semicolon is ordinary text.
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
    QTest::addColumn<DigestKind>("kind");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("digest");

    // The first reading of an .sfv line cuts at the first space: the name before it, the digest
    // after it. The cut moves to the last space only if that leaves exactly eight hexadecimal
    // digits at the end, where the first cut did not.
    const DigestKind sfv = DigestKind::Crc32;
    QTest::newRow("sfv entry") << sfv << QStringLiteral("a.bin 1234abcd") << QStringLiteral("a.bin")
                               << QStringLiteral("1234abcd");
    // A CRC after the first space that could never match: the name runs to
    // the last space, as SFV tools write names with spaces.
    QTest::newRow("sfv name with spaces, by the last space")
        << sfv << QStringLiteral("my file.bin 1234ABCD") << QStringLiteral("my file.bin")
        << QStringLiteral("1234ABCD");
    QTest::newRow("sfv chinese name with spaces")
        << sfv << QStringLiteral("我的 音樂 01.wav 0000abcd") << QStringLiteral("我的 音樂 01.wav")
        << QStringLiteral("0000abcd");
    // Seven digits after the last space are no CRC, so the cut stays at the first space: "my" and
    // "file.bin 1234ABC". That digest can match nothing, so the entry fails and does not vanish.
    QTest::newRow("sfv spaces, but no 8-digit CRC at the end keeps the first reading")
        << sfv << QStringLiteral("my file.bin 1234ABC") << QStringLiteral("my")
        << QStringLiteral("file.bin 1234ABC");
    QTest::newRow("sfv spaces, CRC not hexadecimal keeps the first reading")
        << sfv << QStringLiteral("my file.bin 1234ABCG") << QStringLiteral("my")
        << QStringLiteral("file.bin 1234ABCG");
    // With no space to cut at, the name is empty and the whole line is the digest, even if it
    // looks like a CRC.
    QTest::newRow("sfv no space") << sfv << QStringLiteral("1234ABCD") << QString()
                                  << QStringLiteral("1234ABCD");
    QTest::newRow("sfv tab is no separator") << sfv << QStringLiteral("a.bin\t1234ABCD") << QString()
                                             << QStringLiteral("a.bin\t1234ABCD");
    // The first cut gives the digest " 1234ABCD", nine characters that could not match. The last
    // space then gives a proper CRC, and the space before it is left on the name, because nothing
    // is trimmed.
    QTest::newRow("sfv two spaces: the name keeps the first")
        << sfv << QStringLiteral("a.bin  1234ABCD") << QStringLiteral("a.bin ") << QStringLiteral("1234ABCD");
    // The last space is the final character here and has no CRC after it, so the first cut stands
    // and the digest keeps its ninth character, the space.
    QTest::newRow("sfv trailing space stays") << sfv << QStringLiteral("a.bin 1234ABCD ")
                                              << QStringLiteral("a.bin") << QStringLiteral("1234ABCD ");
    // The first space is at index 0, so the name is empty and the rest, "a.bin 1", is the digest.
    // The last space does not help, as "1" is not eight digits.
    QTest::newRow("sfv leading space") << sfv << QStringLiteral(" a.bin 1") << QString()
                                       << QStringLiteral("a.bin 1");
    QTest::newRow("sfv line of spaces") << sfv << QStringLiteral("   ") << QString()
                                        << QStringLiteral("  ");
    QTest::newRow("sfv nothing after the space") << sfv << QStringLiteral("a.bin ")
                                                 << QStringLiteral("a.bin") << QString();
    QTest::newRow("sfv sub-folder") << sfv << QStringLiteral("sub\\a.bin 0000abcd")
                                    << QStringLiteral("sub\\a.bin") << QStringLiteral("0000abcd");

    // The first reading of an .md5 line goes by position: the name lies between the first '(' and
    // the first ')', and the digest starts four characters after the index of that ')', which
    // skips " = ". The rows below show what this gives when a parenthesis is missing or out of
    // order.
    const DigestKind md5 = DigestKind::Md5;
    const QString lower = Md5Empty().toLower();
    QTest::newRow("md5 result form, lower case")
        << md5 << QStringLiteral("MD5 (a.iso) = ") + lower << QStringLiteral("a.iso") << lower;
    QTest::newRow("md5 chinese name counts characters")
        << md5 << QStringLiteral("MD5 (中文.iso) = ") + Md5Empty() << QStringLiteral("中文.iso")
        << Md5Empty();
    QTest::newRow("md5 trailing space stays")
        << md5 << QStringLiteral("MD5 (a.iso) = ") + Md5Empty() + u' ' << QStringLiteral("a.iso")
        << Md5Empty() + u' ';
    // The three characters after ')' are skipped unread, so "=:=" does as well as " = ".
    QTest::newRow("md5 gap is any three characters")
        << md5 << QStringLiteral("MD5 (a.iso)=:=") + Md5Empty() << QStringLiteral("a.iso")
        << Md5Empty();
    // The first ')' is the one after the 1, at index 9, so the name from index 5 is "a (1". The
    // digest starts at index 13, which skips ".is" and leaves "o) = " before the real digits. Such
    // an entry cannot match.
    QTest::newRow("md5 ')' in the name")
        << md5 << QStringLiteral("MD5 (a (1).iso) = ") + Md5Empty() << QStringLiteral("a (1")
        << QStringLiteral("o) = ") + Md5Empty();
    // A missing '(' counts as index -1, so the name starts one further on, at index 0.
    QTest::newRow("md5 no '('") << md5 << QStringLiteral("a.iso) = ") + Md5Empty()
                                << QStringLiteral("a.iso") << Md5Empty();
    // The first ')' is at index 0, before the '(', so no name lies between them. The digest starts
    // at index 4, in the middle of the file name.
    QTest::newRow("md5 ')' before '('") << md5 << QStringLiteral(") (a.iso) = X") << QString()
                                        << QStringLiteral(".iso) = X");
    // A missing ')' counts as index -1, so the digest starts at index 3, which is the space after
    // "MD5". The rows below that keep the first reading of an md5sum line lose their first three
    // characters for the same reason.
    QTest::newRow("md5 no ')'") << md5 << QStringLiteral("MD5 (a.iso") << QString()
                                << QStringLiteral(" (a.iso");
    // md5sum's forms, read only where the first reading's digest could never
    // match.
    QTest::newRow("md5sum text mode") << md5 << lower + QStringLiteral("  a.iso") << QStringLiteral("a.iso")
                                      << lower;
    QTest::newRow("md5sum binary mode, spaces and parentheses in the name")
        << md5 << Md5Empty() + QStringLiteral(" *my disc (1).iso") << QStringLiteral("my disc (1).iso")
        << Md5Empty();
    // Exactly two characters separate digest and name, a space and then a space or '*'. The third
    // space therefore belongs to the name, as does the one at the end.
    QTest::newRow("md5sum name keeps its spaces") << md5 << lower + QStringLiteral("   a.iso ")
                                                  << QStringLiteral(" a.iso ") << lower;
    // A backslash before the digest says that the name is escaped. In the name, a doubled
    // backslash then stands for one, and \n and \r stand for the line breaks themselves; the
    // leading backslash is not part of the digest.
    QTest::newRow("md5sum escaped: \\\\, \\n and \\r")
        << md5 << u'\\' + lower + QStringLiteral("  a\\\\b\\nc\\rd.iso")
        << QStringLiteral("a\\b\nc\rd.iso") << lower;
    // "\t" is not among the known escapes, so the whole md5sum reading is given up and the name is
    // not half decoded. The positional digest starts at index 3; as the backslash takes index 0,
    // it begins with the third digit, hence mid(2).
    QTest::newRow("md5sum escaped, unknown escape keeps the first reading")
        << md5 << u'\\' + lower + QStringLiteral("  a\\tb") << QString()
        << lower.mid(2) + QStringLiteral("  a\\tb");
    QTest::newRow("md5sum escaped, lone backslash at the end keeps the first reading")
        << md5 << u'\\' + lower + QStringLiteral("  a\\") << QString() << lower.mid(2) + QStringLiteral("  a\\");
    // One space does not make md5sum's form. With no ')' in the line, the positional reading drops
    // the first three digits, and the 29 left over with the name cannot match.
    QTest::newRow("md5sum one space only keeps the first reading")
        << md5 << Md5Empty() + QStringLiteral(" a.iso") << QString()
        << Md5Empty().mid(3) + QStringLiteral(" a.iso");
    // The line already lacks one digit and the positional reading drops three more, which makes
    // mid(4) of the full digest.
    QTest::newRow("md5sum digit short keeps the first reading")
        << md5 << lower.mid(1) + QStringLiteral("  a.iso") << QString()
        << lower.mid(4) + QStringLiteral("  a.iso");
    QTest::newRow("md5sum without a name keeps the first reading")
        << md5 << lower + QStringLiteral("  ") << QString() << lower.mid(3) + QStringLiteral("  ");
    // The first reading could match (32 digits after ')' and three
    // characters): it stays, although the line also has md5sum's form.
    QTest::newRow("md5 first reading that could match stays")
        << md5 << lower + QStringLiteral("  x) = ") + Md5Empty() << lower + QStringLiteral("  x")
        << Md5Empty();
    // The digest would start at index 3 of a line of two characters. The result is an empty
    // digest, not an error.
    QTest::newRow("md5 short line without ')'") << md5 << QStringLiteral("ab") << QString()
                                                << QString();
    QTest::newRow("md5 nothing after ')'") << md5 << QStringLiteral("MD5 (a.iso)")
                                           << QStringLiteral("a.iso") << QString();
    // '(' and ')' are neighbours, which gives an empty name, while the digest "0" is still found
    // at its usual distance.
    QTest::newRow("md5 empty name") << md5 << QStringLiteral("MD5 () = 0") << QString()
                                    << QStringLiteral("0");
    QTest::newRow("md5 line of spaces") << md5 << QStringLiteral("     ") << QString()
                                        << QStringLiteral("  ");
    // The kind is given by the caller, so 64 leading digits do not turn the line into a SHA-256
    // entry. The positional reading finds "1" between the parentheses, skips ".is" and takes "o"
    // as the digest.
    QTest::newRow("md5 sha256sum-shaped line keeps the md5 rules")
        << md5 << Sha256Empty().toLower() + QStringLiteral("  a (1).iso") << QStringLiteral("1")
        << QStringLiteral("o");

    // The SHA kinds have no positional reading to fall back on. A line in neither the tag form nor
    // the digest-first form comes back with an empty name and the whole line as its digest, which
    // is too long or too odd to match.
    const DigestKind sha = DigestKind::Sha256;
    const QString shaLower = Sha256Empty().toLower();
    QTest::newRow("sha256 tag form") << sha << QStringLiteral("SHA256 (a.iso) = ") + shaLower
                                     << QStringLiteral("a.iso") << shaLower;
    // The name runs to the last ") = ", not to the first ')' as in the .md5 reading, so
    // parentheses in a name survive.
    QTest::newRow("sha256 tag form, ')' and spaces in the name")
        << sha << QStringLiteral("SHA256 (my disc (1).iso) = ") + Sha256Empty()
        << QStringLiteral("my disc (1).iso") << Sha256Empty();
    // The tag decides the form and the digest is taken as it stands. The trailing space makes it
    // 65 characters long, so the comparison fails later.
    QTest::newRow("sha256 tag form, trailing space stays")
        << sha << QStringLiteral("SHA256 (a.iso) = ") + Sha256Empty() + u' ' << QStringLiteral("a.iso")
        << Sha256Empty() + u' ';
    QTest::newRow("sha256sum text mode") << sha << shaLower + QStringLiteral("  a.iso")
                                         << QStringLiteral("a.iso") << shaLower;
    QTest::newRow("sha256sum binary mode, spaces and ')' in the name")
        << sha << Sha256Empty() + QStringLiteral(" *my disc (1).iso") << QStringLiteral("my disc (1).iso")
        << Sha256Empty();
    QTest::newRow("sha256sum name keeps its leading and trailing spaces")
        << sha << shaLower + QStringLiteral("   a.iso ") << QStringLiteral(" a.iso ") << shaLower;
    QTest::newRow("sha256sum sub-folder") << sha << shaLower + QStringLiteral("  sub/a.iso")
                                          << QStringLiteral("sub/a.iso") << shaLower;
    QTest::newRow("sha256sum one space only")
        << sha << shaLower + QStringLiteral(" a.iso") << QString() << shaLower + QStringLiteral(" a.iso");
    // With 63 digits the line is not in digest-first form. Nothing is cut off, unlike in the .md5
    // row of the same kind, because the whole line is kept.
    QTest::newRow("sha256sum digit short")
        << sha << shaLower.mid(1) + QStringLiteral("  a.iso") << QString()
        << shaLower.mid(1) + QStringLiteral("  a.iso");
    QTest::newRow("sha256sum no name") << sha << shaLower + QStringLiteral("  ") << QString()
                                       << shaLower + QStringLiteral("  ");
    // A tag of another checksum is not accepted for this kind, even though the rest of the line is
    // well formed.
    QTest::newRow("sha256 md5 form is neither") << sha << QStringLiteral("MD5 (a.iso) = ") + Md5Empty()
                                                << QString() << QStringLiteral("MD5 (a.iso) = ") + Md5Empty();
    QTest::newRow("sha256 tag without its gap") << sha << QStringLiteral("SHA256 (a.iso)") << QString()
                                                << QStringLiteral("SHA256 (a.iso)");
    // Case is ignored in the tag, and the digest keeps the case in which it was written.
    QTest::newRow("sha256 tag in lower case") << sha << QStringLiteral("sha256 (a.iso) = ") + shaLower
                                              << QStringLiteral("a.iso") << shaLower;
    QTest::newRow("sha256sum escaped") << sha << u'\\' + shaLower + QStringLiteral(" *a\\\\b\\n.iso")
                                       << QStringLiteral("a\\b\n.iso") << shaLower;
    // In the tag form too, the leading backslash comes first on the line, before the tag and not
    // before the digest.
    QTest::newRow("sha256 tag escaped") << sha << QStringLiteral("\\SHA256 (a\\nb) = ") + shaLower
                                        << QStringLiteral("a\nb") << shaLower;
    // The 40 digits fit SHA-1, but here the length does not choose the kind; it is checked against
    // the kind asked for. Choosing by length is left to the AnyForm reading.
    QTest::newRow("sha256 a sha1 line is neither")
        << sha << Sha1Empty() + QStringLiteral("  a.iso") << QString() << Sha1Empty() + QStringLiteral("  a.iso");

    // The other two SHA kinds follow the same rules with their own tag and digest length, so a few
    // rows are enough for each.
    const DigestKind sha1 = DigestKind::Sha1;
    QTest::newRow("sha1 tag form") << sha1 << QStringLiteral("SHA1 (a b.iso) = ") + Sha1Empty()
                                   << QStringLiteral("a b.iso") << Sha1Empty();
    QTest::newRow("sha1sum form") << sha1 << Sha1Empty().toLower() + QStringLiteral("  a.iso")
                                  << QStringLiteral("a.iso") << Sha1Empty().toLower();
    QTest::newRow("sha1 a sha256 tag is neither")
        << sha1 << QStringLiteral("SHA256 (a.iso) = ") + Sha256Empty() << QString()
        << QStringLiteral("SHA256 (a.iso) = ") + Sha256Empty();
    const DigestKind sha512 = DigestKind::Sha512;
    QTest::newRow("sha512 tag form") << sha512 << QStringLiteral("SHA512 (a.iso) = ") + Sha512Empty()
                                     << QStringLiteral("a.iso") << Sha512Empty();
    QTest::newRow("sha512sum binary mode") << sha512 << Sha512Empty() + QStringLiteral(" *a.iso")
                                           << QStringLiteral("a.iso") << Sha512Empty();
}

void CheckFileTest::parseLine()
{
    QFETCH(DigestKind, kind);
    QFETCH(QString, line);
    QFETCH(QString, name);
    QFETCH(QString, digest);
    const CheckEntry entry = ParseCheckLine(kind, line);
    QCOMPARE(entry.Name, name);
    QCOMPARE(entry.Digest, digest);
    // The kind must come back as it was given, also for lines that fit no form.
    QCOMPARE(entry.Kind, kind);
}

// A check file of any name: each line in the first form it has, each entry
// with its own checksum; every other line skipped.
void CheckFileTest::anyFormLines_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("entries"); // Described()

    const QString md5 = Md5Empty().toLower();
    // The tag names the kind in any letter case, and both SFV and CRC32 stand for the CRC. The
    // name "e) = f.iso" shows that the last ") = " ends it; cutting at the first would leave "e"
    // and a broken digest.
    QTest::newRow("tagged, each checksum, any letter case")
        << QStringList{u"md5 (a.iso) = "_qs + md5, u"Sha1 (b c.iso) = "_qs + Sha1Empty(),
                       u"SHA256 (d (1).iso) = "_qs + Sha256Empty(), u"SHA512 (e) = f.iso) = "_qs + Sha512Empty(),
                       u"SFV (f.bin) = 0000ABCD"_qs, u"CRC32 (g.bin) = 0000abcd"_qs}
        << QStringList{u"MD5|a.iso|"_qs + md5 + u"|\\"_qs, u"SHA1|b c.iso|"_qs + Sha1Empty() + u"|\\"_qs,
                       u"SHA256|d (1).iso|"_qs + Sha256Empty() + u"|\\"_qs,
                       u"SHA512|e) = f.iso|"_qs + Sha512Empty() + u"|\\"_qs, u"CRC32|f.bin|0000ABCD|\\"_qs,
                       u"CRC32|g.bin|0000abcd|\\"_qs};
    // The tag alone makes the line an entry, so a digest that is too short, or missing, is kept as
    // it is. The file then counts as failed and does not drop out of the list.
    QTest::newRow("tagged with a wrong digest is an entry, and fails")
        << QStringList{u"SHA256 (a.iso) = 123"_qs, u"MD5 (b.iso) = "_qs}
        << QStringList{u"SHA256|a.iso|123|\\"_qs, u"MD5|b.iso||\\"_qs};
    // Lengths of 32, 40, 64 and 128 digits choose MD5, SHA-1, SHA-256 and SHA-512. An eight-digit
    // CRC in front is not among these forms, as the row with "0000abcd  a.iso" further down shows.
    QTest::newRow("digest first: the checksum by the digest's length")
        << QStringList{md5 + u"  a.iso"_qs, Sha1Empty() + u" *b.iso"_qs, Sha256Empty() + u"  c d.iso"_qs,
                       Sha512Empty() + u"  sub\\e.iso"_qs}
        << QStringList{u"MD5|a.iso|"_qs + md5 + u"|\\"_qs, u"SHA1|b.iso|"_qs + Sha1Empty() + u"|\\"_qs,
                       u"SHA256|c d.iso|"_qs + Sha256Empty() + u"|\\"_qs,
                       u"SHA512|sub\\e.iso|"_qs + Sha512Empty() + u"|\\"_qs};
    // The last field is empty here: after unescaping, the backslash in "b\c" is a character of the
    // name and no folder separator.
    QTest::newRow("digest first, escaped")
        << QStringList{u'\\' + Sha1Empty() + u"  a\\nb\\\\c"_qs}
        << QStringList{u"SHA1|a\nb\\c|"_qs + Sha1Empty() + u'|'};
    // The eight digits after the last space make this an SFV entry, so the space within "track
    // 01.bin" stays in the name.
    QTest::newRow("SFV, names with spaces")
        << QStringList{u"track 01.bin 0000abcd"_qs, u"a.bin 1234ABCD"_qs}
        << QStringList{u"CRC32|track 01.bin|0000abcd|\\"_qs, u"CRC32|a.bin|1234ABCD|\\"_qs};
    // A damaged line (a digest one digit short, a 7-digit CRC, one space
    // after the digest) is no comment: it is an entry of its own that fails.
    QTest::newRow("comments and blank lines are passed over, damaged lines are entries")
        << QStringList{QString(), u"# a.iso: 2048 bytes"_qs, u"; made by hand 0000abcd"_qs, u"Hash: SHA256"_qs,
                       u"BLAKE2b (a.iso) = 00"_qs, u"0000abcd  a.iso"_qs, md5.left(31) + u"  a.iso"_qs,
                       md5 + u" a.iso"_qs, md5 + u"  "_qs, u"a.iso 0000abc"_qs, u" 0000abcd"_qs, u"  "_qs,
                       u"\\"_qs + md5 + u"  a\\x"_qs}
        << QStringList{u"line 4?|Hash: SHA256"_qs, u"line 5?|BLAKE2b (a.iso) = 00"_qs, u"line 6?|0000abcd  a.iso"_qs,
                       u"line 7?|"_qs + md5.left(31) + u"  a.iso"_qs, u"line 8?|"_qs + md5 + u" a.iso"_qs,
                       u"line 9?|"_qs + md5 + u"  "_qs, u"line 10?|a.iso 0000abc"_qs, u"line 11?| 0000abcd"_qs,
                       u"line 12?|  "_qs, u"line 13?|\\"_qs + md5 + u"  a\\x"_qs};
    // The signature's "Comment: key 0123ABCD" ends in a space and eight hexadecimal digits, so
    // read as an ordinary line it would become a CRC entry named "Comment: key". "- -x.bin" loses
    // its first two characters, the dash escape, and the name "-x.bin" remains.
    QTest::newRow("a signed list: armour, headers and signature skipped, dash escape taken off")
        << QStringList{u"-----BEGIN PGP SIGNED MESSAGE-----"_qs, u"Hash: SHA512"_qs, QString(),
                       Sha512Empty() + u"  disc.iso"_qs, u"- -x.bin 0000abcd"_qs, Sha1Empty() + u"  notes.txt"_qs,
                       u"-----BEGIN PGP SIGNATURE-----"_qs, u"Comment: key 0123ABCD"_qs, QString(),
                       u"iQIzBAEBCgAdFiEE+abc/0123"_qs, u"=x1Yz"_qs, u"-----END PGP SIGNATURE-----"_qs}
        << QStringList{u"SHA512|disc.iso|"_qs + Sha512Empty() + u"|\\"_qs, u"CRC32|-x.bin|0000abcd|\\"_qs,
                       u"SHA1|notes.txt|"_qs + Sha1Empty() + u"|\\"_qs};
    // hashdeep's lists, as `hashdeep -c md5,sha256 -r -l` writes them: known
    // by their first line only.
    const QString header = u"%%%% HASHDEEP-1.0"_qs;
    // Lower case is used for these lists, and the digests come back in the same case.
    const QString sha256 = Sha256Empty().toLower();
    const QString sha1 = Sha1Empty().toLower();
    // The columns line says what each field is. The name is the last column and takes the rest of
    // the line, so "d/a,b c.txt" keeps its comma. Of MD5 and SHA-256 the latter is used, and a
    // recorded size of 0 is still a size, so it must show as "size 0" and not as no size.
    QTest::newRow("hashdeep: comments, commas in names, the strongest digest, the size")
        << QStringList{header, u"%%%% size,md5,sha256,filename"_qs, u"## Invoked from: /home/u"_qs,
                       u"## $ hashdeep -c md5,sha256 -r -l d"_qs, u"## "_qs,
                       u"0,"_qs + md5 + u',' + sha256 + u",d/a,b c.txt"_qs, QString(),
                       u"123,"_qs + md5 + u',' + sha256 + u",d/x"_qs}
        << QStringList{u"SHA256|d/a,b c.txt|"_qs + sha256 + u"|\\|size 0"_qs,
                       u"SHA256|d/x|"_qs + sha256 + u"|\\|size 123"_qs};
    // Fields are found by the column names and not by a fixed place. The third columns line comes
    // without a header before it and still replaces the previous columns. Where tiger, whirlpool
    // and sha3 stand beside MD5 and SHA-1, they are passed over and SHA-1 is taken.
    QTest::newRow("hashdeep: columns in any order, others passed over, a second list's header")
        << QStringList{header, u"%%%% size,sha256,md5,filename"_qs, u"7,"_qs + sha256 + u',' + md5 + u",a"_qs,
                       header, u"%%%% size,tiger,md5,sha1,whirlpool,sha3,filename"_qs,
                       u"7,x,"_qs + md5 + u',' + sha1 + u",y,z,b"_qs, u"%%%% size,md5,filename"_qs,
                       u"7,"_qs + md5 + u",c"_qs}
        << QStringList{u"SHA256|a|"_qs + sha256 + u"|\\|size 7"_qs, u"SHA1|b|"_qs + sha1 + u"|\\|size 7"_qs,
                       u"MD5|c|"_qs + md5 + u"|\\|size 7"_qs};
    // Lines before the columns, and under columns of no checksum read,
    // cannot be judged; a '#' alone is no hashdeep comment.
    QTest::newRow("hashdeep: malformed lines")
        << QStringList{header, u"0,"_qs + md5 + u",early"_qs, u"%%%% size,md5,filename"_qs,
                       u"x,"_qs + md5 + u",a"_qs, u"-1,"_qs + md5 + u",a"_qs, u"0,"_qs + md5.left(31) + u",a"_qs,
                       u"0,"_qs + md5, u"0,"_qs + md5 + u","_qs, md5 + u"  a"_qs, u"# a"_qs,
                       u"%%%% size,tiger,filename"_qs, u"0,"_qs + md5 + u",late"_qs}
        << QStringList{u"line 2?|0,"_qs + md5 + u",early"_qs, u"line 4?|x,"_qs + md5 + u",a"_qs,
                       u"line 5?|-1,"_qs + md5 + u",a"_qs, u"line 6?|0,"_qs + md5.left(31) + u",a"_qs,
                       u"line 7?|0,"_qs + md5, u"line 8?|0,"_qs + md5 + u","_qs, u"line 9?|"_qs + md5 + u"  a"_qs,
                       u"line 10?|# a"_qs, u"line 11?|%%%% size,tiger,filename"_qs,
                       u"line 12?|0,"_qs + md5 + u",late"_qs};
    // Only the first line can make the list a hashdeep one. Here an ordinary entry comes first, so
    // the header and the columns line are shown as lines in no form.
    QTest::newRow("hashdeep's header after the first line is no hashdeep list")
        << QStringList{md5 + u"  a"_qs, header, u"%%%% size,md5,filename"_qs}
        << QStringList{u"MD5|a|"_qs + md5 + u"|\\"_qs, u"line 2?|"_qs + header,
                       u"line 3?|%%%% size,md5,filename"_qs};
}

void CheckFileTest::anyFormLines()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, entries);
    QStringList got;
    // AnyForm asks for each line to be judged by itself, where the second reading below passes a
    // fixed kind.
    for (const CheckEntry &entry : ReadCheckEntries(AnyForm, lines))
        got.append(Described(entry));
    QCOMPARE(got, entries);
    // A hashdeep list is one whatever its name says.
    if (!lines.isEmpty() && lines.first() == HashdeepHeader) {
        // Without clearing, the second reading would be appended to the first and the comparison
        // would fail with every entry twice.
        got.clear();
        // Md5 stands in for a list whose name ends in .md5. The header has to win over the kind
        // passed in, so the entries must be the same as with AnyForm, SHA-256 ones included.
        for (const CheckEntry &entry : ReadCheckEntries(DigestKind::Md5, lines))
            got.append(Described(entry));
        QCOMPARE(got, entries);
    }
}

// PGP armour: only a signed message's armour is passed over; every line of
// a signature block that is no signature is shown as a line in no form, so
// that no entry is skipped without a trace.
void CheckFileTest::armour_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("entries"); // Described()

    // The md5 lines are in md5sum's form, so each is a good entry wherever the reader is not
    // inside a signature.
    const QString md5 = Md5Empty().toLower();
    const QString begin = u"-----BEGIN PGP SIGNED MESSAGE-----"_qs;
    const QString sigBegin = u"-----BEGIN PGP SIGNATURE-----"_qs;
    const QString sigEnd = u"-----END PGP SIGNATURE-----"_qs;
    // Builds the expected text of a good md5 entry, whose last field shows that a backslash would
    // separate folders. Names passed in must be plain Latin-1.
    const auto md5Entry = [&md5](const char *name) { return u"MD5|"_qs + QLatin1String(name) + u'|' + md5 + u"|\\"_qs; };
    // The dash escape is taken off only inside the signed text: "- -b.bin" becomes "-b.bin". After
    // the end of the signature ordinary reading resumes, so "- -d.bin" keeps its first two
    // characters as part of the name.
    QTest::newRow("signed, dash-escaped names, lines after the signature read again")
        << QStringList{begin, u"Hash: SHA256"_qs, u"Comment: two headers"_qs, QString(), md5 + u"  a.bin"_qs,
                       u"- -b.bin 0000abcd"_qs, sigBegin, u"iQIzBAEBCgAd"_qs, sigEnd, md5 + u"  c.bin"_qs,
                       u"- -d.bin 0000abcd"_qs}
        << QStringList{md5Entry("a.bin"), u"CRC32|-b.bin|0000abcd|\\"_qs, md5Entry("c.bin"),
                       u"CRC32|- -d.bin|0000abcd|\\"_qs};
    // The first line that is no armour header ends the headers, even without the blank line that
    // should follow them. If the reader waited for a blank line, a.bin and b.bin would be lost.
    QTest::newRow("no blank line after Hash:")
        << QStringList{begin, u"Hash: SHA256"_qs, md5 + u"  a.bin"_qs, md5 + u"  b.bin"_qs, sigBegin, u"iQ"_qs,
                       sigEnd}
        << QStringList{md5Entry("a.bin"), md5Entry("b.bin")};
    // No signed message came before, so the block is not skipped. The blank fourth line yields
    // nothing but is still counted, which is why the numbers go from 3 to 5.
    QTest::newRow("a stray signature block is shown line by line")
        << QStringList{md5 + u"  a.bin"_qs, sigBegin, u"Comment: x"_qs, QString(), u"iQ"_qs, sigEnd,
                       md5 + u"  b.bin"_qs}
        << QStringList{md5Entry("a.bin"), u"line 2?|"_qs + sigBegin, u"line 3?|Comment: x"_qs, u"line 5?|iQ"_qs,
                       u"line 6?|"_qs + sigEnd, md5Entry("b.bin")};
    QTest::newRow("a signature never ended: its lines are shown at the end")
        << QStringList{begin, u"Hash: SHA256"_qs, QString(), md5 + u"  a.bin"_qs, sigBegin, u"iQ"_qs, QString(),
                       md5 + u"  b.bin"_qs}
        << QStringList{md5Entry("a.bin"), u"line 5?|"_qs + sigBegin, u"line 6?|iQ"_qs,
                       u"line 8?|"_qs + md5 + u"  b.bin"_qs};
    // The BEGIN line itself is reported, and the entry after it is read as usual: this armour does
    // not open a block to be skipped.
    QTest::newRow("other armour is no comment")
        << QStringList{u"-----BEGIN PGP PUBLIC KEY BLOCK-----"_qs, md5 + u"  a.bin"_qs}
        << QStringList{u"line 1?|-----BEGIN PGP PUBLIC KEY BLOCK-----"_qs, md5Entry("a.bin")};
}

void CheckFileTest::armour()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, entries);
    QStringList got;
    for (const CheckEntry &entry : ReadCheckEntries(AnyForm, lines))
        got.append(Described(entry));
    QCOMPARE(got, entries);
}

void CheckFileTest::sharedKind()
{
    // Makes entries that differ in nothing but their kind, with empty names and digests, so the
    // result can depend only on the kinds.
    const auto entries = [](std::initializer_list<DigestKind> kinds) {
        QVector<CheckEntry> list;
        for (const DigestKind kind : kinds)
            list.append({QString(), QString(), kind, true});
        return list;
    };
    // An empty list has no kind to share, so it gives no value, the same answer as for mixed
    // kinds.
    QCOMPARE(SharedKind(entries({})), std::nullopt);
    QCOMPARE(SharedKind(entries({DigestKind::Sha1})), std::optional(DigestKind::Sha1));
    QCOMPARE(SharedKind(entries({DigestKind::Sha512, DigestKind::Sha512})), std::optional(DigestKind::Sha512));
    // One entry of another kind is enough to leave the list without a shared kind.
    QCOMPARE(SharedKind(entries({DigestKind::Sha512, DigestKind::Sha1})), std::nullopt);
}

// A check file's bytes as read from disk, to its entries.
void CheckFileTest::wholeFile_data()
{
    QTest::addColumn<DigestKind>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("digests");

    // "; made by hand", "", "功.bin 1234abcd", "中文 0000abcd" in Big5 with CR LF.
    QTest::newRow("sfv in big5")
        << DigestKind::Crc32
        << QByteArray("; made by hand\r\n\r\n\xa5\x5c.bin 1234abcd\r\n\xa4\xa4\xa4\xe5 0000abcd\r\n")
        << QStringList{QStringLiteral("功.bin"), QStringLiteral("中文")}
        << QStringList{QStringLiteral("1234abcd"), QStringLiteral("0000abcd")};
    // A lone CR ends a line too. The line of two spaces is not blank, so it gives an entry with an
    // empty name and one space as its digest, and the last line counts although no break follows
    // it.
    QTest::newRow("sfv with lone cr and a line of spaces")
        << DigestKind::Crc32 << QByteArray("a.bin 1\r  \rb.bin 2")
        << QStringList{QStringLiteral("a.bin"), QString(), QStringLiteral("b.bin")}
        << QStringList{QStringLiteral("1"), QStringLiteral(" "), QStringLiteral("2")};
    // The byte-order mark has to be gone before comments are removed. If it stayed, the first
    // character would not be ';' and the comment line would turn up as an extra entry. The empty
    // line ended by CR LF gives no entry.
    QTest::newRow("md5 in utf-8 with byte-order mark, mixed breaks")
        << DigestKind::Md5
        << QByteArray("\xef\xbb\xbf; x\nMD5 (\xe4\xb8\xad\xe6\x96\x87.iso) = d41d8cd98f00b204e9800998ecf8427e\n"
                      "\r\nMD5 (sub\\a.bin) = 0\r")
        << QStringList{QStringLiteral("中文.iso"), QStringLiteral("sub\\a.bin")}
        << QStringList{Md5Empty().toLower(), QStringLiteral("0")};
}

void CheckFileTest::wholeFile()
{
    QFETCH(DigestKind, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, names);
    QFETCH(QStringList, digests);
    QStringList gotNames;
    QStringList gotDigests;
    // Decoding has to come before splitting and reading: in Big5 the second byte of 功 is 0x5C, the
    // code of a backslash, so undecoded bytes would show a separator within the name. Comments go
    // last, since their test looks at the first character of each decoded line.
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
    QTest::addColumn<QString>("computed");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("matches");

    // The comparison ignores letter case and nothing else: no trimming, no padding and no reading
    // as a number.
    QTest::newRow("equal") << Md5Empty() << Md5Empty() << true;
    QTest::newRow("lower-case recorded") << Md5Empty() << Md5Empty().toLower() << true;
    QTest::newRow("mixed case") << QStringLiteral("0000ABCD") << QStringLiteral("0000aBcD") << true;
    // The recorded text has 33 characters against 32. The parsing rows keep such spaces in the
    // digest, so this is where those entries fail.
    QTest::newRow("trailing space") << Md5Empty() << Md5Empty() + u' ' << false;
    QTest::newRow("leading space") << Md5Empty() << u' ' + Md5Empty() << false;
    QTest::newRow("one digit differs") << QStringLiteral("0000ABCD") << QStringLiteral("0000ABCE")
                                       << false;
    // As numbers the two are equal, but a CRC is compared as eight digits of text.
    QTest::newRow("no leading zeros") << QStringLiteral("0000ABCD") << QStringLiteral("ABCD") << false;
    QTest::newRow("crc against md5") << QStringLiteral("0000ABCD") << Md5Empty() << false;
    // Both texts are identical and the answer is still false, so equality alone is not enough: the
    // computed side must be a digest. An error text on both sides must not pass as a good file.
    QTest::newRow("a stop line never matches, not even its own text")
        << QStringLiteral("> 讀取錯誤 ") << QStringLiteral("> 讀取錯誤 ") << false;
    // Two empty texts are equal as well. A line such as "MD5 (b.iso) = " records an empty digest,
    // and it must not match when no digest was computed either.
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

    // An entry's name is looked for in the folder of the check file, so the rows expect
    // "/data/set/" in front of a relative name.
    const QString list = QStringLiteral("/data/set/list.md5");
    QTest::newRow("plain name") << list << QStringLiteral("a.iso") << QStringLiteral("/data/set/a.iso");
    QTest::newRow("sub-folder with '\\'") << list << QStringLiteral("sub\\deep\\a.bin")
                                          << QStringLiteral("/data/set/sub/deep/a.bin");
    QTest::newRow("sub-folder with '/'") << list << QStringLiteral("sub/a.bin")
                                         << QStringLiteral("/data/set/sub/a.bin");
    // The ".." is left in the path and not resolved, so the row expects "/data/set/../up.bin" and
    // not "/data/up.bin".
    QTest::newRow("parent folder kept") << list << QStringLiteral("..\\up.bin")
                                        << QStringLiteral("/data/set/../up.bin");
    QTest::newRow("an absolute path names that file") << list << QStringLiteral("/other/a.iso")
                                                      << QStringLiteral("/other/a.iso");
    // The backslashes are turned into separators before the path is judged absolute. Otherwise the
    // name would be joined to the check file's folder.
    QTest::newRow("an absolute path with '\\' separators") << list << QStringLiteral("\\other\\a.iso")
                                                          << QStringLiteral("/other/a.iso");
    // A drive letter does not make the name absolute here; only its separators change, and the
    // result stays below the check file's folder.
    QTest::newRow("drive path stays relative") << list << QStringLiteral("C:\\other\\a.iso")
                                               << QStringLiteral("/data/set/C:/other/a.iso");
    // With no name, what remains is the folder with its closing separator.
    QTest::newRow("empty name is the folder") << list << QString() << QStringLiteral("/data/set/");
    QTest::newRow("chinese name") << QStringLiteral("/資料/list.sfv") << QStringLiteral("功.bin")
                                  << QStringLiteral("/資料/功.bin");
    QTest::newRow("spaces kept") << QStringLiteral("/a b/list.sfv") << QStringLiteral(" x ")
                                 << QStringLiteral("/a b/ x ");
    // With no folder in the check file's path nothing is put in front of the name. A lone
    // separator there would turn a relative name into one at the root.
    QTest::newRow("check file without a folder") << QStringLiteral("list.sfv")
                                                 << QStringLiteral("a.bin") << QStringLiteral("a.bin");
}

void CheckFileTest::entryPath()
{
    QFETCH(QString, checkFile);
    QFETCH(QString, name);
    QFETCH(QString, path);
    // The result uses the platform's separator, so it is turned to '/' before it is compared.
    // Where '/' is already that separator the call changes nothing, and a backslash left over in
    // the path would make the comparison fail.
    QCOMPARE(QDir::fromNativeSeparators(EntryPath(checkFile, name)), path);
}

// A '\\' separates folders, as on Windows, but in an escaped line, where it
// is a character of the name.
void CheckFileTest::entryPathOfEachForm()
{
    const QString list = QStringLiteral("/d/list.md5");
    const QString md5 = Md5Empty();
    // The paths are compared with the native separator here. Converting them, as entryPath does,
    // would on Windows also change the backslash that belongs to a name, and hide the difference
    // this test is about.
    const QString separator = QDir::separator();
    QCOMPARE(EntryPath(list, ParseCheckLine(DigestKind::Md5, u"MD5 (sub\\a.iso) = "_qs + md5)),
             u"/d/sub"_qs + separator + u"a.iso"_qs);
    // The name is cut at the last space, so the folder "sub" and the file "a b.iso" both come out
    // of one name with a space in it.
    QCOMPARE(EntryPath(list, ParseCheckLine(DigestKind::Crc32, u"sub\\a b.iso 0000abcd"_qs)),
             u"/d/sub"_qs + separator + u"a b.iso"_qs);
    QCOMPARE(EntryPath(list, ParseCheckLine(DigestKind::Md5, md5 + u"  a\\b.iso"_qs)),
             u"/d/a"_qs + separator + u"b.iso"_qs);
    // The doubled backslash is unescaped to one, and the entry remembers that it is a character.
    // The path is therefore the file "a\b.iso" in /d, where the unescaped line above gave the file
    // b.iso in the folder a.
    QCOMPARE(EntryPath(list, ParseCheckLine(DigestKind::Md5, u'\\' + md5 + u"  a\\\\b.iso"_qs)),
             u"/d/a\\b.iso"_qs);
}

void CheckFileTest::checkFileKind_data()
{
    QTest::addColumn<QStringList>("selection");
    QTest::addColumn<int>("kind"); // -1: not a check file

    // The column is a plain int so that a row can also say "no kind", for which the enum has no
    // value.
    const int none = -1;
    const int sfv = int(DigestKind::Crc32);
    const int md5 = int(DigestKind::Md5);
    const int sha256 = int(DigestKind::Sha256);
    QTest::newRow("sfv") << QStringList{QStringLiteral("/d/x.sfv")} << sfv;
    QTest::newRow("sha256") << QStringList{QStringLiteral("/d/x.sha256")} << sha256;
    QTest::newRow("Sha256") << QStringList{QStringLiteral("/d/X.Sha256")} << sha256;
    // A check file has to be the only item selected; any second item, whether a check file or not,
    // leaves the selection without a kind.
    QTest::newRow("sha256 with others") << QStringList{QStringLiteral("/d/x.sha256"), QStringLiteral("/d/y")}
                                        << none;
    // The extension must match as a whole, so "sha256sum" does not pass for "sha256" although it
    // starts with it.
    QTest::newRow("other sha extensions") << QStringList{QStringLiteral("/d/x.sha256sum")} << none;
    QTest::newRow("sha1") << QStringList{QStringLiteral("/d/x.SHA1")} << int(DigestKind::Sha1);
    QTest::newRow("sha512") << QStringList{QStringLiteral("/d/x.sha512")} << int(DigestKind::Sha512);
    // Such a list has no extension to go by, so its name alone gives no kind.
    QTest::newRow("a list of any name is no check file by its name")
        << QStringList{QStringLiteral("/d/SHA256SUMS")} << none;
    QTest::newRow("SFV") << QStringList{QStringLiteral("/d/X.SFV")} << sfv;
    QTest::newRow("Md5") << QStringList{QStringLiteral("/d/x.Md5")} << md5;
    QTest::newRow("last extension counts") << QStringList{QStringLiteral("/d/x.md5.sfv")} << sfv;
    QTest::newRow("other extension") << QStringList{QStringLiteral("/d/x.sfv.txt")} << none;
    QTest::newRow("no extension") << QStringList{QStringLiteral("/d/sfv")} << none;
    // The dot is in the folder's name. The extension is taken from the file name, here "x", which
    // has none.
    QTest::newRow("extension of the folder") << QStringList{QStringLiteral("/d.md5/x")} << none;
    // The extension is "sfv " with its space, which equals none of the known ones.
    QTest::newRow("trailing space") << QStringList{QStringLiteral("/d/x.sfv ")} << none;
    QTest::newRow("two check files")
        << QStringList{QStringLiteral("/d/x.sfv"), QStringLiteral("/d/y.md5")} << none;
    QTest::newRow("nothing") << QStringList() << none;
}

void CheckFileTest::checkFileKind()
{
    QFETCH(QStringList, selection);
    QFETCH(int, kind);
    const CheckFileForm got = CheckFileKind(selection);
    // What counts is whether a kind is present, not its number: MD5 stands first in the names of
    // Described(), so its number is 0 and a test for a non-zero value would take it for none.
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
    // Builds the outcome of a job that ran to its end with the given digest; the remaining member
    // is left empty.
    const auto digest = [](const QString &hex) { return JobOutcome{JobOutcome::End::Digest, hex, {}}; };
    QTest::newRow("match, lower-case record") << digest(md5) << md5.toLower() << Verdict::Match;
    QTest::newRow("crc differs") << digest(u"0000ABCD"_qs) << u"0000abce"_qs << Verdict::Differs;
    // A record that could not belong to this checksum is Differs, not Unreadable, because the file
    // itself was read to its end.
    QTest::newRow("record of another length differs") << digest(md5) << u"0000ABCD"_qs << Verdict::Differs;
    QTest::newRow("record with a trailing space differs")
        << digest(u"0000ABCD"_qs) << u"0000ABCD "_qs << Verdict::Differs;
    // An empty record is judged like a wrong one, so an entry without a digest cannot pass.
    QTest::newRow("empty record differs") << digest(md5) << QString() << Verdict::Differs;
    // A job that gave no digest is Unreadable, however good the record is. It must not come out as
    // Differs, which would say that the file's content had been compared.
    QTest::newRow("cannot be opened") << JobOutcome{JobOutcome::End::OpenFailed, {}, {}} << md5 << Verdict::Unreadable;
    QTest::newRow("aborted") << JobOutcome{JobOutcome::End::Aborted, {}, {}} << md5 << Verdict::Unreadable;
    QTest::newRow("read error") << JobOutcome{JobOutcome::End::ReadError, {}, {}} << md5 << Verdict::Unreadable;
}

void CheckFileTest::judgeOutcome()
{
    QFETCH(JobOutcome, outcome);
    QFETCH(QString, expected);
    QFETCH(Verdict, verdict);
    QCOMPARE(JudgeOutcome(outcome, expected), verdict);
}

// The generated main creates no application object, so the tests here must not need one, nor an
// event loop.
QTEST_APPLESS_MAIN(CheckFileTest)
#include "checkfile_lines_qtest.moc"
