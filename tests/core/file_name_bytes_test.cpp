// File names held as bytes: the name kept in a QString goes back to exactly
// its bytes, and its shown form reads Big5 names as text and marks every
// other stray byte.
#include "Big5Codec.h"
#include "FileNameBytes.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

namespace {

struct NameCase {
    const char *what;
    QByteArray bytes;  // the name on disk
    QString name;      // the name inside the program
    QString readable;  // the name as shown
};

std::string Units(const QString &text)
{
    std::string out;
    for (const QChar c : text) {
        char hex[8];
        std::snprintf(hex, sizeof hex, c.unicode() < 0x80 ? "%c" : "<%04X>", c.unicode());
        out += hex;
    }
    return out;
}

void PrintTo(const NameCase &c, std::ostream *os) { *os << c.what; }

QString U(const char16_t *text) { return QString::fromUtf16(text); }

QString L(const char *ascii) { return QString::fromLatin1(ascii); }

// The shown escape of one byte: U+FFFD and the byte's two digits.
QString E(const char *digits) { return QChar(QChar::ReplacementCharacter) + L(digits); }

class FileNameBytesTable : public testing::TestWithParam<NameCase> {};

TEST_P(FileNameBytesTable, KeepsTheBytesAndShowsReadableText)
{
    const NameCase &c = GetParam();
    const QString name = FileNameFromBytes(c.bytes);
    EXPECT_EQ(Units(name), Units(c.name));
    EXPECT_EQ(FileNameToBytes(name).toHex(' ').toStdString(), c.bytes.toHex(' ').toStdString());
    EXPECT_EQ(Units(ReadableFileName(name)), Units(c.readable));
}

INSTANTIATE_TEST_SUITE_P(
    Names, FileNameBytesTable,
    testing::Values(
        NameCase{"ascii", "disc 01.iso", U(u"disc 01.iso"), U(u"disc 01.iso")},
        NameCase{"utf8_cjk", "\xE5\x85\x89\xE7\xA2\x9F.iso", U(u"光碟.iso"), U(u"光碟.iso")},
        NameCase{"big5", "\xC2\xC2\xC0\xC9.bin", U(u"\xDCC2\xDCC2\xDCC0\xDCC9.bin"), U(u"舊檔.bin")},
        // Trail bytes with the code of '\': ASCII inside the kept name, part
        // of the character once shown.
        NameCase{"big5_backslash_trail", "\xB3\x5C\xA5\x5C.txt", U(u"\xDCB3\\\xDCA5\\.txt"), U(u"許功.txt")},
        NameCase{"latin1_not_big5", "caf\xE9", U(u"caf\xDCE9"), L("caf") + E("E9")},
        NameCase{"lone_ff", "\xFF", U(u"\xDCFF"), E("FF")},
        NameCase{"mixed_utf8_big5_stray", "\xE4\xB8\xAD\xC2\xC2\xFF.iso", U(u"中\xDCC2\xDCC2\xDCFF.iso"),
                 U(u"中舊") + E("FF") + L(".iso")},
        // Each part of a path is read on its own.
        NameCase{"path_parts", "/\xE5\x85\x89\xE7\xA2\x9F/\xC2\xC2\xC0\xC9/\xFF",
                 U(u"/光碟/\xDCC2\xDCC2\xDCC0\xDCC9/\xDCFF"), U(u"/光碟/舊檔/") + E("FF")},
        // UTF-8 forms that are not valid are bytes, never characters: an
        // encoded surrogate, and an overlong '/' that must not split a path.
        NameCase{"encoded_surrogate", "\xED\xA0\x80", U(u"\xDCED\xDCA0\xDC80"),
                 E("ED") + E("A0") + E("80")},
        NameCase{"overlong_slash", "a\xC0\xAF", U(u"a\xDCC0\xDCAF"), U(u"a嶸")},
        // A U+FFFD of the name's own shows by its bytes where escapes are
        // shown, so an escape always stands for a stray byte.
        NameCase{"own_replacement_char", "\xEF\xBF\xBD\xFF", U(u"\xFFFD\xDCFF"),
                 E("EF") + E("BF") + E("BD") + E("FF")}),
    [](const testing::TestParamInfo<NameCase> &info) { return std::string(info.param.what); });

TEST(FileNameBytes, NamesFromTextAreTheirUtf8)
{
    const QString text = U(u"資料夾/😀 a.iso");
    EXPECT_EQ(FileNameToBytes(text), text.toUtf8());
    EXPECT_EQ(FileNameFromBytes(text.toUtf8()), text);
    // A valid name with a U+FFFD of its own is shown as it is.
    EXPECT_EQ(ReadableFileName(L("a") + E("FF")), L("a") + E("FF"));
    // A surrogate that keeps no byte is written as U+FFFD is; the low half of
    // a pair is never taken for a kept byte.
    EXPECT_EQ(FileNameToBytes(U(u"\xD800x")), QByteArray("\xEF\xBF\xBDx"));
    EXPECT_EQ(FileNameToBytes(U(u"\xDBFF\xDCFF")), U(u"\xDBFF\xDCFF").toUtf8());
}

TEST(FileNameBytes, EveryByteStringComesBackWhole)
{
    // All two-byte names, and three-byte names over the bytes that start,
    // continue or break UTF-8 sequences.
    const unsigned char edges[] = {0x00, 0x2F, 0x41, 0x5C, 0x7F, 0x80, 0x8F, 0x9F, 0xA0, 0xBF,
                                   0xC0, 0xC2, 0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            const char two[] = {char(a), char(b)};
            const QByteArray bytes(two, 2);
            ASSERT_EQ(FileNameToBytes(FileNameFromBytes(bytes)), bytes) << a << ' ' << b;
        }
    }
    for (const unsigned char a : edges)
        for (const unsigned char b : edges)
            for (const unsigned char c : edges) {
                const char three[] = {char(a), char(b), char(c)};
                const QByteArray bytes(three, 3);
                const QString name = FileNameFromBytes(bytes);
                ASSERT_EQ(FileNameToBytes(name), bytes);
                // A byte string that is not UTF-8 never reads as if it were.
                ASSERT_EQ(name == QString::fromUtf8(bytes), QString::fromUtf8(bytes).toUtf8() == bytes);
            }
}

TEST(Big5Codec, DecodesOnlyWholeBig5)
{
    EXPECT_EQ(Big5::Decode("\xA4\xA4\xA4\xE5 a"), U(u"中文 a"));
    EXPECT_EQ(Big5::Decode("\xB3\x5C"), U(u"許"));
    EXPECT_FALSE(Big5::Decode("\x80"));      // a lone high byte
    EXPECT_FALSE(Big5::Decode("\xA4"));      // a lead byte at the end
    EXPECT_FALSE(Big5::Decode("\xA4\x20"));  // a lead byte before a non-trail
    EXPECT_FALSE(Big5::Decode("\xFF\xFF"));  // no lead byte
    EXPECT_EQ(Big5::Encode(U(u"舊檔.bin")), QByteArray("\xC2\xC2\xC0\xC9.bin"));
    EXPECT_FALSE(Big5::Encode(U(u"😀")));
    EXPECT_FALSE(Big5::Encode(QString(QChar::ReplacementCharacter)));
}

} // namespace
