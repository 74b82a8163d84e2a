// The rule that decides which checksum judges each entry of a list: lists
// whose entries' files were digested under a known checksum, judged through
// the rule as a run does, once asking for every entry's candidates ahead of
// any judgement (as a pool of workers does) and once entry by entry.
#include "ChecksumKinds.h"
#include "ListKindRule.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// A stand-in digest of a file under a checksum: distinct per name and kind,
// of the kind's length.
QString Fake(const QString &name, DigestKind kind)
{
    const QByteArray hex = QCryptographicHash::hash((name + DigestTag(kind)).toUtf8(), QCryptographicHash::Sha512)
                               .toHex()
                               .repeated(2);
    return QString::fromLatin1(hex.left(DigestHexDigits(kind)));
}

struct File {
    const char *name;
    DigestKind writtenAs; // the checksum the list's line records
    bool missing = false;
    bool changed = false; // the file is no longer what the line records
};

enum class Line { Plain, Tagged };

struct Case {
    const char *what;
    const char *listName;
    Line form;
    std::vector<File> files;
    // Per entry: the checksum's tag, the verdict, and in the entry-by-entry
    // pass, how many candidates were digested.
    std::vector<std::string> expected;
    const char *mode; // the checksum all the entries share, by its tag; "" for none
    bool mayBeXxh128 = false;
};

std::string VerdictText(Verdict v)
{
    return v == Verdict::Match ? "match" : v == Verdict::Differs ? "differs" : "unreadable";
}

QVector<CheckEntry> EntriesOf(const Case &c)
{
    QStringList lines;
    for (const File &file : c.files) {
        const QString digest = Fake(QString::fromLatin1(file.name), file.writtenAs);
        lines << (c.form == Line::Tagged
                      ? ChecksumKindOf(file.writtenAs).listTag.toString() + QStringLiteral(" (") + QString::fromLatin1(file.name)
                            + QStringLiteral(") = ") + digest
                      : digest + QStringLiteral("  ") + QString::fromLatin1(file.name));
    }
    AnyFormLineReader reader(KindOfListName(QString::fromLatin1(c.listName)));
    QVector<CheckEntry> entries;
    for (const QString &line : lines)
        entries.append(*reader.Take(line));
    return entries;
}

// What the run reads: the file's digest under a kind, empty when missing.
QVector<QString> DigestsOf(const File &file, const QVector<DigestKind> &kinds)
{
    QVector<QString> digests;
    for (const DigestKind kind : kinds)
        digests.append(file.missing ? QString()
                                     : Fake(QString::fromLatin1(file.name) + (file.changed ? QStringLiteral("~") : QString()), kind));
    return digests;
}

const std::vector<Case> &Cases()
{
    using K = DigestKind;
    static const std::vector<Case> cases = {
        {"32 digits, unnamed: MD5", "list.txt", Line::Plain, {{"a", K::Md5}, {"b", K::Md5}},
         {"MD5 match 1", "MD5 match 1"}, "MD5"},
        // A file whose XXH128 equals the list's value, as a crafted one would.
        {"32 digits, unnamed, XXH128 values: never XXH128", "list.txt", Line::Plain,
         {{"a", K::Xxh128}, {"b", K::Xxh128}}, {"MD5 differs 1", "MD5 differs 1"}, "MD5", true},
        {"32 digits, XXH128 by the list's extension", "list.xxh128", Line::Plain, {{"a", K::Xxh128}},
         {"XXH128 match 1"}, "XXH128"},
        {"32 digits, XXH128 by the list's name", "XXH128SUMS", Line::Plain, {{"a", K::Xxh128}},
         {"XXH128 match 1"}, "XXH128"},
        {"32 digits, XXH128 by the tag", "list.txt", Line::Tagged, {{"a", K::Xxh128}, {"b", K::Md5}},
         {"XXH128 match 1", "MD5 match 1"}, ""},
        {"32 digits, MD5 by name, one differs", "MD5SUMS", Line::Plain, {{"a", K::Md5}, {"b", K::Xxh128}},
         {"MD5 match 1", "MD5 differs 1"}, "MD5"},
        {"32 digits unreadable: no advice", "list.txt", Line::Plain, {{"a", K::Xxh128, true}},
         {"MD5 unreadable 1"}, "MD5"},
        {"64 digits by b3sum, unnamed: the first match decides", "list.txt", Line::Plain,
         {{"a", K::Blake3}, {"b", K::Blake3}, {"c", K::Blake3}},
         {"BLAKE3 match 3", "BLAKE3 match 1", "BLAKE3 match 1"}, "BLAKE3"},
        {"64 digits by sha256sum, unnamed", "list.txt", Line::Plain, {{"a", K::Sha256}, {"b", K::Sha256}},
         {"SHA256 match 3", "SHA256 match 1"}, "SHA256"},
        {"64 digits, BLAKE3 by name", "B3SUMS", Line::Plain, {{"a", K::Blake3}}, {"BLAKE3 match 1"}, "BLAKE3"},
        {"SHA3-256 tagged lines", "list.txt", Line::Tagged, {{"a", K::Sha3_256}, {"b", K::Sha3_256}},
         {"SHA3-256 match 1", "SHA3-256 match 1"}, "SHA3-256"},
        {"the first entry missing decides nothing", "list.txt", Line::Plain,
         {{"a", K::Blake3, true}, {"b", K::Blake3}, {"c", K::Blake3}},
         {"SHA256 unreadable 3", "BLAKE3 match 3", "BLAKE3 match 1"}, "BLAKE3"},
        {"no match before the decision shows the first kind", "list.txt", Line::Plain,
         {{"a", K::Sha3_256, false, true}, {"b", K::Sha3_256}, {"c", K::Sha3_256}, {"d", K::Sha512}},
         {"SHA256 differs 3", "SHA3-256 match 3", "SHA3-256 match 1", "SHA512 match 1"}, ""},
        {"64 digits of two kinds: the second fails under the first's", "list.txt", Line::Plain,
         {{"a", K::Sha256}, {"b", K::Blake3}}, {"SHA256 match 3", "SHA256 differs 1"}, "SHA256"},
        {"nothing decides: every entry as the first kind", "list.txt", Line::Plain,
         {{"a", K::Sha256, false, true}, {"b", K::Blake3, true}}, {"SHA256 differs 3", "SHA256 unreadable 3"},
         "SHA256"},
    };
    return cases;
}

// One case through the rule. `ahead`: every entry's candidates asked for
// before the first judgement.
void RunCase(const Case &c, bool ahead)
{
    SCOPED_TRACE(std::string(c.what) + (ahead ? " (candidates ahead)" : " (entry by entry)"));
    const QVector<CheckEntry> entries = EntriesOf(c);
    ListKindRule rule(KindOfListName(QString::fromLatin1(c.listName)));
    std::vector<QVector<DigestKind>> candidates;
    if (ahead)
        for (const CheckEntry &entry : entries)
            candidates.push_back(rule.Candidates(entry));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QVector<DigestKind> kinds = ahead ? candidates[size_t(i)] : rule.Candidates(entries[i]);
        const ListKindRule::Judgement j = rule.Judge(entries[i], kinds, DigestsOf(c.files[size_t(i)], kinds));
        std::string got = DigestTag(j.kind).toStdString() + ' ' + VerdictText(j.verdict);
        std::string want = c.expected[size_t(i)];
        if (ahead)
            want = want.substr(0, want.rfind(' '));
        else
            got += ' ' + std::to_string(kinds.size());
        EXPECT_EQ(got, want) << "entry " << i + 1;
    }
    EXPECT_EQ(rule.MayBeXxh128(), c.mayBeXxh128);
    const std::optional<DigestKind> shared = rule.SharedKind();
    EXPECT_EQ(shared ? DigestTag(*shared).toStdString() : std::string(), c.mode);
}

} // namespace

TEST(ListKindRule, ListsEntryByEntry)
{
    for (const Case &c : Cases())
        RunCase(c, false);
}

TEST(ListKindRule, ListsWithCandidatesAskedAhead)
{
    for (const Case &c : Cases())
        RunCase(c, true);
}

// Each length decides on its own: a 64-digit decision leaves 32-digit
// entries MD5, and a later 64-digit entry is not tried again.
TEST(ListKindRule, LengthsDecideApart)
{
    ListKindRule rule(std::nullopt);
    const QVector<CheckEntry> entries
        = ReadAnyFormLines({Fake(u"a"_qs, DigestKind::Blake3) + QStringLiteral("  a"),
                            Fake(u"b"_qs, DigestKind::Md5) + QStringLiteral("  b"),
                            Fake(u"c"_qs, DigestKind::Sha256) + QStringLiteral("  c")});
    const QVector<DigestKind> kinds0 = rule.Candidates(entries[0]);
    EXPECT_EQ(kinds0, (QVector<DigestKind>{DigestKind::Sha256, DigestKind::Blake3, DigestKind::Sha3_256}));
    EXPECT_EQ(rule.Judge(entries[0], kinds0, DigestsOf({"a", DigestKind::Blake3}, kinds0)).kind, DigestKind::Blake3);
    EXPECT_EQ(rule.Decided(64), DigestKind::Blake3);
    EXPECT_EQ(rule.Candidates(entries[1]), QVector<DigestKind>{DigestKind::Md5});
    EXPECT_EQ(rule.Candidates(entries[2]), QVector<DigestKind>{DigestKind::Blake3});
    EXPECT_FALSE(rule.Decided(32));
    CheckEntry junk;
    junk.Digest = u"junk"_qs;
    junk.Unrecognized = true;
    EXPECT_TRUE(rule.Candidates(junk).isEmpty());
}

// hashdeep's lists: each entry is digested under its strongest column only,
// and a file of another size than the list records differs whatever its
// digest; one that could not be read stays unreadable.
TEST(ListKindRule, HashdeepEntriesByStrongestDigestAndSize)
{
    const QString md5 = Fake(u"f"_qs, DigestKind::Md5);
    const QString sha256 = Fake(u"f"_qs, DigestKind::Sha256);
    const QVector<CheckEntry> entries = ReadAnyFormLines(
        {u"%%%% HASHDEEP-1.0"_qs, u"%%%% size,md5,sha256,filename"_qs, u"5,"_qs + md5 + u',' + sha256 + u",f"_qs});
    ASSERT_EQ(entries.size(), 1);
    const struct {
        const char *what;
        QString digest; // what the file gave under SHA-256; empty: unreadable
        std::optional<qint64> size;
        Verdict verdict;
    } rows[] = {
        {"same digest, same size", sha256, 5, Verdict::Match},
        {"same digest, size not known", sha256, std::nullopt, Verdict::Match},
        {"same digest, other size", sha256, 6, Verdict::Differs},
        {"other digest, same size", Fake(u"g"_qs, DigestKind::Sha256), 5, Verdict::Differs},
        {"unreadable, other size", QString(), 6, Verdict::Unreadable},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        ListKindRule rule(KindOfListName(u"list.txt"_qs));
        const QVector<DigestKind> kinds = rule.Candidates(entries.first());
        ASSERT_EQ(kinds, QVector<DigestKind>{DigestKind::Sha256});
        const ListKindRule::Judgement j = rule.Judge(entries.first(), kinds, {row.digest}, row.size);
        EXPECT_EQ(j.kind, DigestKind::Sha256);
        EXPECT_EQ(VerdictText(j.verdict), VerdictText(row.verdict));
        EXPECT_EQ(rule.SharedKind(), DigestKind::Sha256);
    }
}
