// Reading a digest out of pasted text, and finding the pane's result lines
// that carry it.
#include "KnownDigest.h"

#include <QtTest>

// Checks two functions with tables of rows: ParseKnownDigest, which takes one digest out of pasted
// text, and FindDigestLines, which looks a digest up in the lines of a result pane. Digests come
// mostly from a small generator, so a row depends on their length, letter case and surroundings
// rather than on real file contents. Accepted text yields the digest in upper case, and the lookup
// rows pass it in that form. The metatype declaration lets a row carry a list of expected matches.
Q_DECLARE_METATYPE(QVector<DigestLineMatch>)

namespace {

// Steps through the hexadecimal digits by 7, which shares no factor with 16, so any 16 digits in a
// row are all different. The seed picks the starting digit: Hex(8, 8) gives 8f6d4b29. Equal
// arguments give equal text, and seeds that differ modulo 16 give different text of the same
// length.
QString Hex(int length, char16_t seed)
{
    QString text;
    for (int i = 0; i < length; ++i)
        text += QChar(u"0123456789abcdef"[(i * 7 + seed) % 16]);
    return text;
}

} // namespace

// Qt Test pairs slots by name: parse runs once for each row of parse_data, and find once for each
// row of find_data.
class KnownDigestTest : public QObject {
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("digest"); // empty: no digest

        // The five accepted lengths, each in both cases; either way the result is upper case.
        for (const int length : {8, 32, 40, 64, 128}) {
            const QString lower = Hex(length, length);
            QTest::addRow("%d digits, lower case", length) << lower << lower.toUpper();
            QTest::addRow("%d digits, upper case", length) << lower.toUpper() << lower.toUpper();
        }
        const QString md5 = Hex(32, 3);
        const QString sha256 = Hex(64, 5);
        const QString MD5 = md5.toUpper();
        const QString SHA256 = sha256.toUpper();
        QTest::newRow("mixed case") << QStringLiteral("aBcDeF01") << QStringLiteral("ABCDEF01");
        QTest::newRow("spaces, tab, line break and no-break space around")
            << QStringLiteral(" \t") + md5 + QStringLiteral("\u00A0 \r\n") << MD5;
        QTest::newRow("sha256:") << QStringLiteral("sha256:") + sha256 << SHA256;
        QTest::newRow("SHA256 = ") << QStringLiteral("SHA256 = ") + sha256 << SHA256;
        // Download pages in Chinese: full-width colon, equals sign and digits.
        QTest::newRow("SHA256：") << QStringLiteral("SHA256：") + sha256 << SHA256;
        // Full-width letters and digits must be folded to ASCII before they are checked and
        // counted, and the sign before them too.
        QTest::newRow("MD5＝ full-width digits")
            << QStringLiteral("MD5＝ｄ４１ｄ８ｃｄ９８ｆ００ｂ２０４ｅ９８００９９８ＥＣＦ８４２７Ｅ")
            << QStringLiteral("D41D8CD98F00B204E9800998ECF8427E");
        QTest::newRow("SHA-256: with spaces") << QStringLiteral("  SHA-256:   ") + sha256 + u' ' << SHA256;
        QTest::newRow("MD5=") << QStringLiteral("MD5=") + md5 << MD5;
        QTest::newRow("CRC32:") << QStringLiteral("CRC32: 1c291ca3") << QStringLiteral("1C291CA3");
        QTest::newRow("md5sum line, text mode") << md5 + QStringLiteral("  disc 1 (final).iso\n") << MD5;
        QTest::newRow("md5sum line, binary mode") << md5 + QStringLiteral(" *disc.iso") << MD5;
        // md5sum puts a backslash before the digest when it escapes the file name. The \\n here is
        // a backslash and an n, so the text is still one line.
        QTest::newRow("md5sum line, escaped name") << u'\\' + md5 + QStringLiteral("  a\\nb.iso") << MD5;
        QTest::newRow("sha256sum of standard input") << sha256 + QStringLiteral("  -") << SHA256;
        // Two runs of 32 digits: the first is the digest, the second only a file name.
        QTest::newRow("a name that is hexadecimal too") << md5 + QStringLiteral("  ") + Hex(32, 9) << MD5;
        QTest::newRow("tagged line") << QStringLiteral("SHA256 (a (1).iso) = ") + sha256 << SHA256;
        QTest::newRow("tagged line of md5sum --tag") << QStringLiteral("MD5 (x) = ") + md5 << MD5;

        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("spaces only") << QStringLiteral("  \n ") << QString();
        QTest::newRow("a word") << QStringLiteral("hello") << QString();
        QTest::newRow("7 digits") << Hex(7, 1) << QString();
        // Too long by one is refused as a whole, not cut down to the first 8 digits; the rows with
        // 33 and 65 digits hold the same for 32 and 64.
        QTest::newRow("9 digits") << Hex(9, 1) << QString();
        QTest::newRow("31 digits") << Hex(31, 1) << QString();
        QTest::newRow("33 digits") << Hex(33, 1) << QString();
        QTest::newRow("65 digits") << Hex(65, 1) << QString();
        QTest::newRow("127 digits") << Hex(127, 1) << QString();
        QTest::newRow("a letter beyond f") << Hex(31, 1) + u'g' << QString();
        QTest::newRow("0x before the digits") << QStringLiteral("0x1c291ca3") << QString();
        // Eight digits in total, but only white space around a digest is dropped, not white space
        // within it.
        QTest::newRow("digits in groups") << QStringLiteral("1c29 1ca3") << QString();
        QTest::newRow("two digests on two lines") << md5 + u'\n' + md5 << QString();
        QTest::newRow("the algorithm word alone") << QStringLiteral("sha256:") << QString();
        QTest::newRow("two words before the sign") << QStringLiteral("SHA256 sum: ") + sha256 << QString();
        QTest::newRow("a wrong length after a prefix") << QStringLiteral("sha256: ") + Hex(63, 2) << QString();
        QTest::newRow("md5sum line with one space") << md5 + QStringLiteral(" disc.iso") << QString();
        QTest::newRow("md5sum line with a long name") << md5 + QStringLiteral("  ") + QString(4000, u'n') << MD5;
        // Trimmed, this would be a plain digest. It is refused because the limit counts the text
        // as pasted, here 32 characters over.
        QTest::newRow("a digest at the end of a whole document")
            << QString(MaxKnownDigestText, u' ') + md5 << QString();
        // A line break may end an md5sum line, as in the text mode row, but nothing may follow it.
        QTest::newRow("an md5sum line and another line") << md5 + QStringLiteral("  x\ny") << QString();
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, digest);
        // No result and an empty string compare alike here, which lets an empty column stand for a
        // refusal.
        QCOMPARE(ParseKnownDigest(text).value_or(QString()), digest);
    }

    void find_data()
    {
        QTest::addColumn<QStringList>("pane");
        QTest::addColumn<QString>("digest");
        QTest::addColumn<QVector<DigestLineMatch>>("matches");

        const QString crc = QStringLiteral("1C291CA3");
        const QString md5 = Hex(32, 3).toUpper();
        const QString sha1 = Hex(40, 4).toUpper();
        const QString sha256 = Hex(64, 5).toUpper();
        const QString sha512 = Hex(128, 6).toUpper();
        const QStringList kinds = {
            QStringLiteral("SFV (/d/a.iso) = ") + crc,
            QStringLiteral("MD5 (/d/a.iso) = ") + md5,
            QStringLiteral("SHA1 (/d/a.iso) = ") + sha1,
            QStringLiteral("SHA256 (/d/a.iso) = ") + sha256,
            QStringLiteral("SHA512 (/d/a.iso) = ") + sha512,
        };
        const QStringList digests = {crc, md5, sha1, sha256, sha512};
        // The order of digests must follow that of kinds, since i serves both as the digest
        // searched for and as the zero-based line expected. The whole pane is searched each time,
        // so the other four lines must not match.
        for (int i = 0; i < digests.size(); ++i) {
            QTest::addRow("each kind, %d digits", int(digests.at(i).size()))
                << kinds << digests.at(i) << QVector<DigestLineMatch>{{i, 1, QStringLiteral("/d/a.iso")}};
        }
        QTest::newRow("only a digest of the same length")
            << QStringList{QStringLiteral("MD5 (a) = ") + crc + Hex(24, 0).toUpper(), QStringLiteral("SFV (b) = ") + crc}
            << crc << QVector<DigestLineMatch>{{1, 1, QStringLiteral("b")}};
        QTest::newRow("several lines, lower case typed, spaces after")
            << QStringList{QStringLiteral("MD5 (a) = ") + md5, QStringLiteral("MD5 (b) = ") + Hex(32, 0),
                           QStringLiteral("MD5 (c) = ") + md5.toLower() + QStringLiteral("  ")}
            << md5 << QVector<DigestLineMatch>{{0, 1, QStringLiteral("a")}, {2, 1, QStringLiteral("c")}};
        // The last two lines do carry the digest, but without the ") = " of a result line they do
        // not count.
        QTest::newRow("abort, open-failure and other lines")
            << QStringList{QStringLiteral("MD5 (a) ==> 計算中斷 "), QStringLiteral("檔案(b)無法開啟，可能不存在或為目錄"),
                           md5 + QStringLiteral("  c"), QStringLiteral("note: ") + md5}
            << md5 << QVector<DigestLineMatch>{};
        // The name ends at the last ") = ", the one right before the digest; splitting at the
        // first would give just "a".
        QTest::newRow("a name holding ') = '")
            << QStringList{QStringLiteral("MD5 (a) = b) = ") + md5} << md5
            << QVector<DigestLineMatch>{{0, 1, QStringLiteral("a) = b")}};
        QTest::newRow("a name holding line breaks")
            << QStringList{QStringLiteral("SFV (x) = 00000000"), QStringLiteral("MD5 (/d/one"), QString(),
                           QStringLiteral("two) = ") + md5}
            << md5 << QVector<DigestLineMatch>{{1, 3, QStringLiteral("/d/one\n\ntwo")}};
        QTest::newRow("a typed line after a complete result line")
            << QStringList{QStringLiteral("MD5 (x) = ") + Hex(32, 0), QStringLiteral("typed) = ") + md5}
            << md5 << QVector<DigestLineMatch>{{1, 1, QStringLiteral("typed")}};
        QTest::newRow("a typed line with no tagged line above")
            << QStringList{QStringLiteral("notes"), QStringLiteral("typed) = ") + md5}
            << md5 << QVector<DigestLineMatch>{{1, 1, QStringLiteral("typed")}};
        // An empty pane is one empty line here, not a list without lines.
        QTest::newRow("empty pane") << QStringList{QString()} << md5 << QVector<DigestLineMatch>{};
    }

    void find()
    {
        QFETCH(QStringList, pane);
        QFETCH(QString, digest);
        QFETCH(QVector<DigestLineMatch>, matches);
        const QVector<DigestLineMatch> found = FindDigestLines(pane, digest);
        // A failed QCOMPARE leaves the slot, so the loop below runs only with equal sizes and
        // matches.at(i) stays in range.
        QCOMPARE(found.size(), matches.size());
        for (int i = 0; i < found.size(); ++i) {
            QCOMPARE(found.at(i).Line, matches.at(i).Line);
            QCOMPARE(found.at(i).Lines, matches.at(i).Lines);
            QCOMPARE(found.at(i).Name, matches.at(i).Name);
        }
    }
};

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(KnownDigestTest)
#include "knowndigest_test.moc"
