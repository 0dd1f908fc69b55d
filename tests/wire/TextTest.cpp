/*
 * Checks the text codecs between QString and packet byte fields. Double-byte text stops at a zero
 * and marks a cut lead byte with the replacement character. Single-byte and pair text are read
 * too, and GBK encoding gives '?' for missing characters and honours character limits. The field
 * writers fill their field and never spill past it.
 */
#include "wire/Text.h"

#include <gtest/gtest.h>
#include <vector>

using namespace wire;

namespace
{

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<std::uint8_t> out;
    for (int v : values)
        out.push_back(std::uint8_t(v));
    return out;
}

// Expected wherever a lead byte has no second byte inside the field.
const QChar Replacement(QChar::ReplacementCharacter);

} // namespace

TEST(WireText, DoubleByteTextFields)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> field;
        QString expected;
    };
    const QString zhong = QStringLiteral("中"); // D6 D0
    const std::vector<Case> cases = {
        {"ascii up to the zero", Bytes({'a', 'b', 0, 'c'}), QStringLiteral("ab")},
        {"mixed", Bytes({'A', 0xD6, 0xD0, 'B'}), QStringLiteral("A中B")},
        {"whole field without zero", Bytes({0xD6, 0xD0, 0xD6, 0xD0}), zhong + zhong},
        {"lead byte in the last byte", Bytes({'x', 0xD6, 0xD0, 0xD6}),
         QStringLiteral("x中") + Replacement},
        {"lead byte before the zero", Bytes({'x', 0xD6, 0, 'y'}),
         QStringLiteral("x") + Replacement},
        {"empty field", Bytes({}), QString()},
        {"starts with zero", Bytes({0, 'a'}), QString()},
        // 0x80 and 0xFF never lead: a byte after them is a character of its own.
        {"euro sign stands alone", Bytes({0x80, 0xD6, 0xD0}), QStringLiteral("\u20AC中")},
        {"0xFF at the end is no cut lead byte", Bytes({'a', 0xFF}), QStringLiteral("a\uF8F5")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeDoubleByteText(ByteField(c.field)), c.expected) << c.what;
}

TEST(WireText, DecodersNeverReadPastTheField)
{
    // The field is the first three bytes of a longer buffer; the lead byte at its end must not
    // pair with the byte after it.
    const std::uint8_t buffer[] = {'a', 'b', 0xD6, 0xD0, 'z'};
    // With a length of 3, 0xD6 is the field's last byte, so it decodes as the replacement even
    // though 0xD0 follows in memory.
    EXPECT_EQ(DecodeDoubleByteText(buffer, 3), QStringLiteral("ab") + Replacement);
    EXPECT_EQ(DecodeSingleByteText(buffer, 2), QStringLiteral("ab"));
    EXPECT_EQ(DecodePairText(buffer + 2, 1), QString()) << "an odd byte is ignored";
}

TEST(WireText, SingleByteAndPairText)
{
    const auto single = Bytes({'m', '1', 0xE9, 0, 'x'});
    EXPECT_EQ(DecodeSingleByteText(ByteField(single)), QStringLiteral("m1\u00E9"));

    // Pair text reads two bytes at a time and stops at the zero pair, so the 中 after it is not
    // read.
    const auto pair = Bytes({0xD6, 0xD0, 0xB9, 0xFA, 0, 0, 0xD6, 0xD0});
    EXPECT_EQ(DecodePairText(ByteField(pair)), QStringLiteral("中国"));
    const auto unpaired = Bytes({0xD6, 0xD0, 0xB9});
    // A trailing single byte is dropped.
    EXPECT_EQ(DecodePairText(ByteField(unpaired)), QStringLiteral("中"));
}

TEST(WireText, EncodingAndItsLimits)
{
    EXPECT_EQ(EncodeAnsi(QStringLiteral("A中")), QByteArray("A\xD6\xD0"));
    // Characters GBK lacks become one '?' each, a surrogate pair included.
    EXPECT_EQ(EncodeAnsi(QStringLiteral("a\U0001F600b")), QByteArray("a?b"));
    EXPECT_EQ(EncodeAnsi(QStringLiteral("\u0E01")), QByteArray("?"));
    EXPECT_EQ(DecodeAnsi(EncodeAnsi(QStringLiteral("金币不够"))), QStringLiteral("金币不够"));
    // A second round changes nothing, whatever the bytes (found by fuzzing: 0x80 is one byte).
    const QByteArray odd("\x80\xBA(\xD6\xD0\xFF\x80", 7);
    // The first round may change odd bytes, but from then on encoding and decoding are stable.
    const QByteArray once = EncodeAnsi(DecodeAnsi(odd));
    EXPECT_EQ(EncodeAnsi(DecodeAnsi(once)), once);
    EXPECT_EQ(DecodeAnsi(QByteArray("a\x80")), QStringLiteral("a\u20AC"));

    const QString hundredOne = QString(100, QLatin1Char('a')) + QLatin1Char('b');
    EXPECT_EQ(EncodeAnsiLimited(hundredOne, 100), QByteArray(100, 'a'));
    // The limit counts characters, not bytes: 101 ASCII characters keep 100 bytes, while 101
    // double-byte ones keep 100 characters, which is 200 bytes.
    EXPECT_EQ(EncodeAnsiLimited(QString(101, QChar(0x4E2D)), 100).size(), 200);
    EXPECT_EQ(EncodeAnsiLimited(QStringLiteral("abc"), 0), QByteArray());

    EXPECT_EQ(EncodeSingleByteText(QStringLiteral("user\u00FF")), QByteArray("user\xFF"));
    // Single-byte text takes only characters up to U+00FF and refuses the rest as a whole.
    EXPECT_FALSE(EncodeSingleByteText(QStringLiteral("用户")).has_value());
    EXPECT_FALSE(EncodeSingleByteText(QStringLiteral("a\u0100")).has_value());
}

TEST(WireText, FieldWritersFillTheirFieldAndNoMore)
{
    struct Case {
        const char* what;
        void (*write)(Packet&);
        std::vector<std::uint8_t> expected; // offsets 10..15
    };
    // Widths in order: "abcd" fills 4 with no terminator. "a" plus 中 take 3 of 4 and 国 would need
    // 5, so byte 13 is zeroed. The two Latin letters are dropped and 中国 take 4 of 6. The empty
    // text zeroes all 5.
    const std::vector<Case> cases = {
        {"single-byte, cut at the width",
         [](Packet& p) { WriteSingleByteText(p, 10, 4, QByteArray("abcdef")); },
         Bytes({'a', 'b', 'c', 'd', 0xEE, 0xEE})},
        {"double-byte, a character that does not fit whole is left out",
         [](Packet& p) { WriteDoubleByteText(p, 10, 4, QStringLiteral("a中国")); },
         Bytes({'a', 0xD6, 0xD0, 0, 0xEE, 0xEE})},
        {"pair text drops single-byte characters",
         [](Packet& p) { WritePairText(p, 10, 6, QStringLiteral("中a国b")); },
         Bytes({0xD6, 0xD0, 0xB9, 0xFA, 0, 0})},
        {"an empty text zeroes the field",
         [](Packet& p) { WriteDoubleByteText(p, 10, 5, QString()); }, Bytes({0, 0, 0, 0, 0, 0xEE})},
    };
    for (const Case& c : cases) {
        Packet p;
        // 0xEE marks every byte from 10 to 15 so untouched bytes show, and byte 9 must stay 0,
        // proving nothing is written before the offset.
        for (std::size_t i = 10; i < 16; ++i)
            p[i] = 0xEE;
        c.write(p);
        EXPECT_EQ(std::vector<std::uint8_t>(p.data() + 10, p.data() + 16), c.expected) << c.what;
        EXPECT_EQ(p[9], 0) << c.what;
    }
    // A field at the end of the packet is cut there.
    Packet p;
    // From 270 only two bytes remain, so 'z' is not written.
    WriteSingleByteText(p, 270, 10, QByteArray("xyz"));
    EXPECT_EQ(p[270], 'x');
    EXPECT_EQ(p[271], 'y');
}
