/*
 * Checks the message codecs. Every sample message must encode to its command code, decode back
 * equal, re-encode to the same bytes, and refuse a packet of the next code. Further tests pin byte
 * layouts: the login and its reconnect form, the account request's two credential fields, and the
 * client's play, pass, keep-alive, continue and leave packets. They also pin where chat text stops
 * and where the server's numbers and texts land.
 */
#include "wire/AccountMessages.h"
#include "wire/ClientMessages.h"
#include "wire/ServerMessages.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace wire;

namespace
{

// Every field set to a value of its own, so that a field written to or read from the wrong
// offset shows up as a difference.
HandStart SampleHandStart()
{
    HandStart m;
    m.seatFlag = 4;
    m.count = 14;
    // Card i has i + 1 in its top byte, 4 in the second-lowest and i % 4 + 1 in the lowest, e.g.
    // card 5 is 0x06000402.
    for (std::size_t i = 0; i < m.cards.size(); ++i)
        m.cards[i] = 0x01000000u * std::uint32_t(i + 1) + 0x0400u + std::uint32_t(i % 4 + 1);
    m.otherFlags = {8, 1, 2};
    m.otherCounts = {13, 12, 11};
    return m;
}

Turn SampleTurn()
{
    Turn m;
    m.actorFlag = 2;
    m.nextFlag = 4;
    m.subType = TurnNewTrick;
    m.count = 5;
    m.playType = 9;
    // Card i is 0x2A000001 with i in its second byte. Stored little-endian from 20, card 0 reads
    // 01 00 00 2A and card 1 reads 01 01 00 2A, which the layout test checks.
    for (std::size_t i = 0; i < m.cards.size(); ++i)
        m.cards[i] = 0x2A000000u + std::uint32_t(i) * 0x100u + 1;
    m.trickPoints = 25;
    m.totalPoints = 70;
    m.totalFlag = 8;
    return m;
}

HandResult SampleHandResult()
{
    HandResult m;
    m.seatFlag = 8;
    m.stake = 0x01020304;
    m.moneyKind = 1;
    m.count = 33;
    for (std::size_t j = 0; j < m.remaining.size(); ++j)
        m.remaining[j] = 0x10000000u + std::uint32_t(j);
    m.finishOrder = 2;
    m.cardPoints = 35;
    m.finalScoreSize = 40;
    m.place = 3;
    m.deltaSize = 12;
    m.outcome = 2;
    m.sign = 2;
    m.total = 0x0102030405060708ull;
    m.finalAmount = 0x1112131415161718ull;
    m.level = 40;
    return m;
}

PlayerInfo SamplePlayerInfo()
{
    PlayerInfo m;
    m.recipientFlag = 1;
    m.nickname = QStringLiteral("大侠A");
    m.avatar = QStringLiteral("m12");
    m.sex = 1;
    m.region = QStringLiteral("天津");
    m.scorePoints = 1;
    m.credit = 2;
    m.coins = 123456789012ull;
    m.spareCounts = {3, 4, 5, 6};
    m.levelName = QStringLiteral("第四十级");
    m.logins = 7;
    m.drops = 8;
    m.wins = 9;
    m.losses = 0x7FFFFFFF;
    m.account = QStringLiteral("bob\u00E9");
    m.title = QStringLiteral("大侠");
    m.ready = 1;
    m.voiceGroup = QStringLiteral("27");
    m.voiceSet = QStringLiteral("10");
    // Stored little-endian at 226, so its low byte 4 lands at 226 and the 7 at 233.
    m.seatWord = 0x0700000000000004ull;
    return m;
}

Chat SampleChat()
{
    Chat m;
    m.seatFlag = 2;
    m.voice = 1;
    m.target = 8;
    m.voiceLetter = 'a';
    m.voiceNumber = 12;
    m.text = QStringLiteral("Bob说道： 你好");
    return m;
}

// Encodes, decodes and compares; a packet of another command must not decode.
template <typename M>
std::function<void()> RoundTrip(M sample, wire::Packet (*encode)(const M&),
                                std::optional<M> (*decode)(const wire::Packet&), std::uint8_t code)
{
    return [=] {
        const wire::Packet p = encode(sample);
        EXPECT_EQ(p.CommandCode(), code);
        const std::optional<M> back = decode(p);
        ASSERT_TRUE(back.has_value());
        EXPECT_TRUE(*back == sample);
        // Re-encoding the decoded message must give identical bytes, so decoding drops nothing the
        // encoder wrote.
        EXPECT_EQ(encode(*back), p);
        wire::Packet other = p;
        other.SetCommandCode(std::uint8_t(code + 1));
        // The same bytes under the next code must be refused, so each decoder checks the command
        // code.
        EXPECT_FALSE(decode(other).has_value());
    };
}

} // namespace

TEST(WireMessages, EveryMessageSurvivesEncodeAndDecode)
{
    const std::vector<std::pair<std::string, std::function<void()>>> cases = {
        {"HandStart", RoundTrip(SampleHandStart(), EncodeHandStart, DecodeHandStart, 1)},
        {"Turn", RoundTrip(SampleTurn(), EncodeTurn, DecodeTurn, 6)},
        {"PlayOrPass", RoundTrip(PlayOrPass{4, ActionPlay, 5, 7, {11, 12, 13, 14, 15}},
                                 EncodePlayOrPass, DecodePlayOrPass, 7)},
        {"HandResult", RoundTrip(SampleHandResult(), EncodeHandResult, DecodeHandResult, 9)},
        {"Departure",
         RoundTrip(Departure{13, DepartureRunAway}, EncodeDeparture, DecodeDeparture, 16)},
        {"TableRequest",
         RoundTrip(TableRequest{2, 1, 0}, EncodeTableRequest, DecodeTableRequest, 16)},
        {"LoginResult",
         RoundTrip(LoginResult{3, 15, LoginAccepted, QStringLiteral("http://127.0.0.1:8080/x")},
                   EncodeLoginResult, DecodeLoginResult, 18)},
        {"Chat", RoundTrip(SampleChat(), EncodeChat, DecodeChat, 19)},
        {"PlayerInfo", RoundTrip(SamplePlayerInfo(), EncodePlayerInfo, DecodePlayerInfo, 20)},
        {"PlayerQuit",
         RoundTrip(PlayerQuit{QStringLiteral("carol")}, EncodePlayerQuit, DecodePlayerQuit, 21)},
        {"GameOverNotice", RoundTrip(GameOverNotice{QStringLiteral("金币不够，退出游戏！")},
                                     EncodeGameOverNotice, DecodeGameOverNotice, 22)},
        {"Ready", RoundTrip(Ready{4, 1, QStringLiteral("dave")}, EncodeReady, DecodeReady, 23)},
        {"KeepAlive", RoundTrip(KeepAlive{8}, EncodeKeepAlive, DecodeKeepAlive, 24)},
        {"ReconnectResult",
         RoundTrip(ReconnectResult{1}, EncodeReconnectResult, DecodeReconnectResult, 29)},
        {"AccountAnswer",
         RoundTrip(AccountAnswer{AccountOutcome::BadName, QStringLiteral("名字太长")},
                   EncodeAccountAnswer, DecodeAccountAnswer, 34)},
    };
    for (const auto& [name, check] : cases) {
        SCOPED_TRACE(name);
        check();
    }
}

TEST(WireMessages, LoginAndReconnectLogin)
{
    const Login first{"abcdefghijklmnop", "s3cret", false, {}};
    const std::optional<wire::Packet> p = EncodeLogin(first);
    ASSERT_TRUE(p);
    wire::Packet expected;
    // The command code sits at byte 3, the 16-byte account follows at 16, and the credential
    // starts at 32.
    expected[3] = 18;
    for (int i = 0; i < 16; ++i)
        expected[std::size_t(16 + i)] = std::uint8_t('a' + i);
    for (int i = 0; i < 6; ++i)
        expected[std::size_t(32 + i)] = std::uint8_t("s3cret"[i]);
    EXPECT_EQ(*p, expected);
    EXPECT_EQ(DecodeLogin(*p), first);

    // The reconnect login differs only in the code and the token.
    wire::Packet again = *p;
    MakeReconnectLogin(again, {0x34, 0x12});
    expected[3] = 28;
    expected[260] = 0x34;
    expected[261] = 0x12;
    EXPECT_EQ(again, expected);
    const std::optional<Login> back = DecodeLogin(again);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->reconnect);
    EXPECT_EQ(back->token, (SessionToken{0x34, 0x12}));
    EXPECT_EQ(back->credential, QByteArray("s3cret"));
    EXPECT_EQ(EncodeLogin(*back), again);

    // A longer account runs into 32, where the credential overwrites it; too long does not fit.
    const std::optional<wire::Packet> longName =
        EncodeLogin({"abcdefghijklmnopqr", "Z", false, {}});
    ASSERT_TRUE(longName);
    EXPECT_EQ((*longName)[32], 'Z');
    // The 18-byte account fills 16..33, then the credential written at 32 replaces its 'q',
    // leaving only the 'r' at 33; decoding keeps just the 16-byte field.
    EXPECT_EQ((*longName)[33], 'r');
    EXPECT_EQ(DecodeLogin(*longName)->account, QByteArray("abcdefghijklmnop"));
    // 240 credential bytes from 32 end exactly at the packet's 272nd byte, so 241 is refused.
    EXPECT_FALSE(EncodeLogin({"bob", QByteArray(241, 'x'), false, {}}));
    EXPECT_TRUE(EncodeLogin({"bob", QByteArray(240, 'x'), false, {}}));
}

// Two credentials side by side, each in its own field; what does not fit is not sent cut.
TEST(WireMessages, AccountRequestCarriesTwoCredentials)
{
    const AccountRequest change{AccountRequestKind::ChangeCredential, "anna", QByteArray(112, 'o'),
                                "new"};
    const std::optional<wire::Packet> p = EncodeAccountRequest(change);
    ASSERT_TRUE(p);
    // Code 33 at byte 3, the request kind at 4, the 112-byte old credential ending at 143, and the
    // new one starting at 144.
    EXPECT_EQ((*p)[3], 33);
    EXPECT_EQ((*p)[4], 2);
    EXPECT_EQ((*p)[143], 'o');
    EXPECT_EQ((*p)[144], 'n');
    EXPECT_EQ(DecodeAccountRequest(*p), change);
    // One byte over either limit, a 17-byte account, or an unknown kind gives no packet at all.
    EXPECT_FALSE(
        EncodeAccountRequest({AccountRequestKind::SignUp, "anna", QByteArray(113, 'x'), {}}));
    EXPECT_FALSE(EncodeAccountRequest({AccountRequestKind::SignUp, QByteArray(17, 'a'), "x", {}}));
    EXPECT_FALSE(EncodeAccountRequest({AccountRequestKind(9), "anna", "x", {}}));
}

TEST(WireMessages, ByteLayoutsOfTheClientsMessages)
{
    wire::Packet play;
    // The seat flag goes to 6 and the action to 15 (2 for this play, 1 for the pass below). The
    // next two fields go to 17 and 18, and each card takes one byte from 20.
    play[3] = 7;
    play[6] = 4;
    play[15] = 2;
    play[17] = 2;
    play[18] = 2;
    play[20] = 26;
    play[21] = 36;
    EXPECT_EQ(EncodePlayOrPass({4, ActionPlay, 2, 2, {26, 36}}), play);

    wire::Packet pass;
    pass[3] = 7;
    pass[6] = 2;
    pass[15] = 1;
    EXPECT_EQ(EncodePlayOrPass(Pass(2)), pass);

    wire::Packet keepAlive;
    keepAlive[3] = 24;
    keepAlive[6] = 8;
    EXPECT_EQ(EncodeKeepAlive({8}), keepAlive);

    wire::Packet ready;
    // Continue and leave share code 16 and differ in which byte is set, 15 for continue and 14 for
    // leave, which is what IsContinue and IsLeave read.
    ready[3] = 16;
    ready[6] = 1;
    ready[15] = 1;
    EXPECT_EQ(EncodeContinue(1), ready);
    EXPECT_TRUE(DecodeTableRequest(ready)->IsContinue());

    wire::Packet leave;
    leave[3] = 16;
    leave[6] = 1;
    leave[14] = 1;
    EXPECT_EQ(EncodeLeave(1), leave);
    EXPECT_TRUE(DecodeTableRequest(leave)->IsLeave());
    EXPECT_FALSE(DecodeTableRequest(leave)->IsContinue());
}

TEST(WireMessages, ChatTextFillsItsFieldAndNoMore)
{
    // A hundred double-byte characters take 16..215 exactly; everything after stays zero.
    Chat m;
    m.text = QString(100, QChar(0x4E2D)); // 中 = D6 D0
    wire::Packet p = EncodeChat(m);
    for (std::size_t i = 16; i < 216; i += 2) {
        ASSERT_EQ(p[i], 0xD6) << i;
        ASSERT_EQ(p[i + 1], 0xD0) << i;
    }
    for (std::size_t i = 216; i < wire::PacketSize; ++i)
        ASSERT_EQ(p[i], 0) << i;

    // One ASCII byte in front: the last character no longer fits whole and is left out.
    m.text = QLatin1Char('x') + QString(100, QChar(0x4E2D));
    p = EncodeChat(m);
    EXPECT_EQ(p[16], 'x');
    // The 'x' plus 99 characters take 199 bytes, ending at 214. A 100th character would need 216,
    // past the field, so 215 stays zero and decoding gives 100 characters.
    EXPECT_EQ(p[214], 0xD0);
    EXPECT_EQ(p[215], 0);
    EXPECT_EQ(DecodeChat(p)->text.size(), 100);
}

TEST(WireMessages, ByteLayoutsOfTheServersNumbers)
{
    const wire::Packet result = EncodeHandResult(SampleHandResult());
    // The stake is the one big-endian number; the totals are little-endian.
    EXPECT_EQ(result[8], 0x01);
    EXPECT_EQ(result[11], 0x04);
    // The total starts at 163 and the final amount at 171, each least significant byte first; the
    // level is at 179, and the first remaining card starts at 20.
    EXPECT_EQ(result[163], 0x08);
    EXPECT_EQ(result[170], 0x01);
    EXPECT_EQ(result[171], 0x18);
    EXPECT_EQ(result[179], 40);
    EXPECT_EQ(result[20], 0x00);
    EXPECT_EQ(result[23], 0x10);

    const wire::Packet turn = EncodeTurn(SampleTurn());
    EXPECT_EQ(turn[20], 1) << "card 0: suit flag";
    EXPECT_EQ(turn[25], 1) << "card 1: rank byte";
    EXPECT_EQ(turn[23], 0x2A) << "card 0: id";
    EXPECT_EQ(turn[152], 25);

    const wire::Packet info = EncodePlayerInfo(SamplePlayerInfo());
    EXPECT_EQ(info[226], 4) << "the seat flag is the low byte of the last count";
    EXPECT_EQ(info[233], 7);
    // The title 大侠 is pair text from 184. The nickname 大侠A is double-byte text from 16, its 'A' at
    // 20 after two two-byte characters.
    EXPECT_EQ(info[184], 0xB4) << "大 as pair text";
    EXPECT_EQ(info[185], 0xF3);
    EXPECT_EQ(info[16], 0xB4) << "大 as double-byte text";
    EXPECT_EQ(info[20], 'A');

    EXPECT_EQ(CountValue(123456789012ull), 123456789012.0);
    // ~0ull has no exact double, so both sides are the nearest one, 2^64.
    EXPECT_EQ(CountValue(~0ull), 18446744073709551615.0);
}
