/*
 * Tests the text codecs for fixed-size byte fields. Double-byte decoding stops at the first zero
 * and turns a lead byte with no trail byte into one replacement character. Single-byte decoding
 * maps each byte to one character, and pair decoding reads two bytes at a time, stopping at a zero
 * pair and ignoring an odd last byte. No decoder reads past the length it is given. Encoding
 * writes GBK with one '?' per missing character, can be cut to a number of characters, and the
 * single-byte encoder refuses anything above U+00FF.
 */
#include "platform/AnsiText.h"

#include <gtest/gtest.h>
#include <vector>

using namespace platform;

namespace
{

// Narrows each int to a byte, so fields can be written as literal lists.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<std::uint8_t> out;
    for (int v : values)
        out.push_back(std::uint8_t(v));
    return out;
}

const QChar Replacement(QChar::ReplacementCharacter);

} // namespace

TEST(AnsiText, DoubleByteTextFields)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> field;
        QString expected;
    };
    const QString zhong = QStringLiteral("中"); // D6 D0
    // A lead byte cut off by the field's end or by the zero decodes to one replacement character;
    // an empty field or one starting with zero gives an empty string.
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
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeDoubleByteText(ByteField(c.field)), c.expected) << c.what;
}

TEST(AnsiText, DecodersNeverReadPastTheField)
{
    // The field is the first three bytes of a longer buffer; the lead byte at its end must not
    // pair with the byte after it.
    const std::uint8_t buffer[] = {'a', 'b', 0xD6, 0xD0, 'z'};
    // The lead byte 0xD6 ends the three-byte field, so it yields a replacement even though 0xD0
    // follows it in memory.
    EXPECT_EQ(DecodeDoubleByteText(buffer, 3), QStringLiteral("ab") + Replacement);
    EXPECT_EQ(DecodeSingleByteText(buffer, 2), QStringLiteral("ab"));
    EXPECT_EQ(DecodePairText(buffer + 2, 1), QString()) << "an odd byte is ignored";
}

TEST(AnsiText, SingleByteAndPairText)
{
    const auto single = Bytes({'m', '1', 0xE9, 0, 'x'});
    // 0xE9 maps to U+00E9, and decoding stops at the zero before 'x'.
    EXPECT_EQ(DecodeSingleByteText(ByteField(single)), QStringLiteral("m1\u00E9"));

    // Decoding stops at the 0, 0 pair, so the trailing 中 is not read.
    const auto pair = Bytes({0xD6, 0xD0, 0xB9, 0xFA, 0, 0, 0xD6, 0xD0});
    EXPECT_EQ(DecodePairText(ByteField(pair)), QStringLiteral("中国"));
    const auto unpaired = Bytes({0xD6, 0xD0, 0xB9});
    EXPECT_EQ(DecodePairText(ByteField(unpaired)), QStringLiteral("中"));
}

TEST(AnsiText, EncodingAndItsLimits)
{
    EXPECT_EQ(EncodeAnsi(QStringLiteral("A中")), QByteArray("A\xD6\xD0"));
    // Characters GBK lacks become one '?' each, a surrogate pair included.
    EXPECT_EQ(EncodeAnsi(QStringLiteral("a\U0001F600b")), QByteArray("a?b"));
    EXPECT_EQ(EncodeAnsi(QStringLiteral("\u0E01")), QByteArray("?"));
    EXPECT_EQ(DecodeAnsi(EncodeAnsi(QStringLiteral("金币不够"))), QStringLiteral("金币不够"));

    const QString hundredOne = QString(100, QLatin1Char('a')) + QLatin1Char('b');
    // The limit counts characters: 100 of 101 ASCII characters give 100 bytes, and 100 of 101
    // two-byte characters give 200.
    EXPECT_EQ(EncodeAnsiLimited(hundredOne, 100), QByteArray(100, 'a'));
    EXPECT_EQ(EncodeAnsiLimited(QString(101, QChar(0x4E2D)), 100).size(), 200);
    EXPECT_EQ(EncodeAnsiLimited(QStringLiteral("abc"), 0), QByteArray());

    // U+00FF fits one byte; 用户 and U+0100 do not, so they get no encoding.
    EXPECT_EQ(EncodeSingleByteText(QStringLiteral("user\u00FF")), QByteArray("user\xFF"));
    EXPECT_FALSE(EncodeSingleByteText(QStringLiteral("用户")).has_value());
    EXPECT_FALSE(EncodeSingleByteText(QStringLiteral("a\u0100")).has_value());
}
