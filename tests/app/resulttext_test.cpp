// Text files of the program: check files decoded from Big5 or UTF-8, lines
// split at any line break, the result pane's lines, and saved result files
// in Big5 with a UTF-8 fallback that reads back whole.
#include "ResultText.h"

#include <QTest>

namespace {

// The saved line of a file that could not be opened, and its Big5 bytes.
const char16_t FailureLine[] = u"檔案(x)無法開啟，可能不存在或為目錄";
// Kept as hex digits rather than raw bytes, so that encode_data can append further digits to it
// before a single fromHex call turns the whole into bytes.
const char FailureLineBig5[] =
    "c0c9aed7287829b54caa6bb67db1d2a141a569afe0a4a3a673a662a9ceacb0a5d8bffd";

} // namespace

// Qt Test runs a slot once for each row of its partner ending in _data, and QFETCH finds the
// columns by name. A column renamed in one of the two must be renamed in the other.
class ResultTextTest : public QObject {
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
    void decodeEveryPair();
    void splitLines_data();
    void splitLines();
    void paneLines_data();
    void paneLines();
    void encode_data();
    void encode();
};

void ResultTextTest::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    // A QString rather than a QChar, so that adding characters to it joins text.
    const QString fffd(QChar::ReplacementCharacter);
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("ascii") << QByteArray("a.bin 1234abcd\r\n") << QStringLiteral("a.bin 1234abcd\r\n");
    QTest::newRow("utf-8") << QByteArray::fromHex("e4b8ade696872e69736f")
                           << QStringLiteral("中文.iso");
    QTest::newRow("utf-8 with byte-order mark")
        << QByteArray::fromHex("efbbbfe4b8ade696872e69736f") << QStringLiteral("中文.iso");
    QTest::newRow("byte-order mark only") << QByteArray::fromHex("efbbbf") << QString();
    // The first three bytes go; the second mark stays in the text as U+FEFF in front of the
    // letter.
    QTest::newRow("two byte-order marks lose only one")
        << QByteArray::fromHex("efbbbfefbbbf61") << QString(QChar(0xFEFF) + u'a');
    // The mark settles the encoding: the stray ff becomes one replacement character instead of
    // sending the file to the Big5 reading.
    QTest::newRow("byte-order mark, then invalid utf-8 stays utf-8")
        << QByteArray::fromHex("efbbbf61ff62") << QString(u'a' + fffd + u'b');
    // a4 cannot begin a UTF-8 character, so the bytes are read as Big5, where a4a4 and a4e5 give
    // one character each.
    QTest::newRow("big5") << QByteArray::fromHex("a4a4a4e52e69736f") << QStringLiteral("中文.iso");
    QTest::newRow("big5 failure line") << QByteArray::fromHex(FailureLineBig5)
                                       << QString::fromUtf16(FailureLine);
    // 功 and 許 end in the byte of '\': no separator must appear.
    QTest::newRow("big5 trail byte 0x5c") << QByteArray::fromHex("a55c2e62696e5cb35c")
                                          << QStringLiteral("功.bin\\許");
    QTest::newRow("invalid byte") << QByteArray::fromHex("61ff62") << QString(u'a' + fffd + u'b');
    // 81 40 has the shape of a pair but stands for no character, so both bytes together give one
    // replacement character. The last 81 has no partner and gives another.
    QTest::newRow("undefined pair is one character")
        << QByteArray::fromHex("81406181") << QString(fffd + u'a' + fffd);
    // The 5c is used up with its lead byte. Left over, it would put a backslash, and so a path
    // separator, into the text.
    QTest::newRow("undefined pair with trail byte 0x5c")
        << QByteArray::fromHex("815c61") << QString(fffd + u'a');
    // 0d is no trail byte, so a4 is replaced alone and the line break survives. Pairing them would
    // damage the break.
    QTest::newRow("lead byte before a line break")
        << QByteArray::fromHex("a40d0a61") << QString(fffd + QStringLiteral("\r\na"));
    QTest::newRow("lead byte at the end") << QByteArray::fromHex("a4a461a4")
                                          << QString(QStringLiteral("中a") + fffd);
    // The last character lacks two of its three bytes, which makes the whole input invalid UTF-8.
    // Big5 then pairs the same bytes as e4b8 and ade6, giving two characters.
    QTest::newRow("truncated utf-8 is read as big5")
        << QByteArray::fromHex("e4b8ade6") << QStringLiteral("銝剜");
}

void ResultTextTest::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(DecodeCheckFileText(bytes), text);
}

// Every two-byte input that is not UTF-8: a lead byte with a trail byte is
// one character, whatever Big5 makes of it; anything else is one character
// per byte.
void ResultTextTest::decodeEveryPair()
{
    const auto isLead = [](int b) { return b >= 0x81 && b <= 0xFE; };
    // The trail range has a gap: 0x7F to 0xA0 do not count, so 81 40 makes a pair while 81 7f
    // makes two single bytes.
    const auto isTrail = [](int b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0xA1 && b <= 0xFE); };
    for (int first = 0x80; first <= 0xFF; ++first) {
        for (int second = 0; second <= 0xFF; ++second) {
            const QByteArray bytes{char(first), char(second)};
            if (!QString::fromUtf8(bytes).contains(QChar::ReplacementCharacter))
                continue; // valid UTF-8
            const QString text = DecodeCheckFileText(bytes);
            const qsizetype expected = isLead(first) && isTrail(second) ? 1 : 2;
            if (text.size() != expected)
                QFAIL(qPrintable(QStringLiteral("%1 %2 gave %3 characters")
                                     .arg(first, 2, 16).arg(second, 2, 16).arg(text.size())));
        }
    }
}

void ResultTextTest::splitLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    // Empty text has no lines at all, unlike a lone break, which ends one empty line.
    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("no break") << QStringLiteral("a") << QStringList{QStringLiteral("a")};
    QTest::newRow("crlf") << QStringLiteral("a\r\nb\r\n")
                          << QStringList{QStringLiteral("a"), QStringLiteral("b")};
    // Text after the last break still counts as a line; a break at the very end adds none.
    QTest::newRow("lf, last line open") << QStringLiteral("a\nb")
                                        << QStringList{QStringLiteral("a"), QStringLiteral("b")};
    QTest::newRow("cr") << QStringLiteral("a\rb\r")
                        << QStringList{QStringLiteral("a"), QStringLiteral("b")};
    // The breaks are CRLF, LF, CR, CR and LF, ending "a", an empty line, "b", an empty line and
    // "c" in turn.
    QTest::newRow("mixed, with empty lines")
        << QStringLiteral("a\r\n\nb\r\rc\n")
        << QStringList{QStringLiteral("a"), QString(), QStringLiteral("b"), QString(),
                       QStringLiteral("c")};
    QTest::newRow("lf then cr are two breaks") << QStringLiteral("\n\r")
                                               << QStringList{QString(), QString()};
    // The first CR ends "a" by itself, because the character after it is another CR; the second CR
    // joins the LF and ends one empty line.
    QTest::newRow("cr then crlf") << QStringLiteral("a\r\r\n")
                                  << QStringList{QStringLiteral("a"), QString()};
    QTest::newRow("only a break") << QStringLiteral("\r\n") << QStringList{QString()};
    QTest::newRow("spaces and tabs stay") << QStringLiteral("  \n\t")
                                          << QStringList{QStringLiteral("  "), QStringLiteral("\t")};
}

void ResultTextTest::splitLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(SplitTextLines(text), lines);
}

void ResultTextTest::paneLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    // U+2029 is what Qt's text documents put between paragraphs in selected text, so pane text can
    // hold it in place of a newline.
    const QString ps(QChar::ParagraphSeparator);
    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("one line") << QStringLiteral("a") << QStringList{QStringLiteral("a")};
    QTest::newRow("final break adds no line")
        << QStringLiteral("a\nb\n") << QStringList{QStringLiteral("a"), QStringLiteral("b")};
    // The first break ends an empty line, the second ends "a" and the third ends another empty
    // line; nothing follows it, so there are three lines.
    QTest::newRow("empty lines") << QStringLiteral("\na\n\n")
                                 << QStringList{QString(), QStringLiteral("a"), QString()};
    QTest::newRow("paragraph separators")
        << QString(u'a' + ps + u'b' + ps) << QStringList{QStringLiteral("a"), QStringLiteral("b")};
    QTest::newRow("only a break") << QStringLiteral("\n") << QStringList{QString()};
}

void ResultTextTest::paneLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(PaneLines(text), lines);
}

void ResultTextTest::encode_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray bom = QByteArray::fromHex("efbbbf");
    // Nothing to save gives an empty file, without even a byte-order mark.
    QTest::newRow("no lines") << QStringList() << QByteArray();
    QTest::newRow("one empty line") << QStringList{QString()} << QByteArray("\r\n");
    QTest::newRow("two result lines")
        << QStringList{QStringLiteral("MD5 (a.iso) = D41D8CD98F00B204E9800998ECF8427E"),
                       QStringLiteral("SFV (b.bin) = 0000ABCD")}
        << QByteArray("MD5 (a.iso) = D41D8CD98F00B204E9800998ECF8427E\r\n"
                      "SFV (b.bin) = 0000ABCD\r\n");
    // The two hex texts are joined first and decoded once. Each line ends in 0d0a, the last one
    // too, and the 5c inside 功 is written as it is.
    QTest::newRow("big5") << QStringList{QString::fromUtf16(FailureLine),
                                         QStringLiteral("MD5 (功.bin) = 0")}
                          << QByteArray::fromHex(QByteArray(FailureLineBig5) + "0d0a"
                                                 "4d44352028a55c2e62696e29203d20300d0a");
    // One character without a Big5 code moves the whole file to UTF-8: 中 on the first line is
    // written as e4b8ad, not a4a4, and the mark goes in front.
    QTest::newRow("outside big5: emoji")
        << QStringList{QStringLiteral("中"), QStringLiteral("a\U0001F600")}
        << bom + QByteArray::fromHex("e4b8ad0d0a61f09f98800d0a");
    QTest::newRow("outside big5: accented letter")
        << QStringList{QStringLiteral("caf\u00e9")} << bom + QByteArray("caf\xc3\xa9\r\n");
    // 讀 is c5 aa in Big5, which is also valid UTF-8 and would read back as
    // another letter: such a file is written in UTF-8.
    QTest::newRow("big5 that reads as utf-8") << QStringList{QStringLiteral("讀")}
                                              << bom + QByteArray::fromHex("e8ae800d0a");
}

void ResultTextTest::encode()
{
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, bytes);
    const QByteArray file = EncodeResultFile(lines);
    // Compared as spaced hex so that a failure prints readable bytes.
    QCOMPARE(file.toHex(' '), bytes.toHex(' '));
    // The way back through the reader must give the same lines, whichever encoding was chosen.
    // This is why the rows hold no line breaks inside a line.
    QCOMPARE(SplitTextLines(DecodeCheckFileText(file)), lines);
}

// No application object is needed, since the tested functions work on plain strings and bytes.
QTEST_APPLESS_MAIN(ResultTextTest)
#include "resulttext_test.moc"
