#include "PlayFixture.h"
#include "chat/TalkWindow.h"
#include "lobby/ExitWindow.h"
#include "play/HandSelection.h"
#include "play/PlayActions.h"
#include "play/TurnButtons.h"
#include "protocol/PlayerArrival.h"
#include "results/ScoreWindow.h"
#include "table/TableLayout.h"
#include "wire/Commands.h"
#include "wire/ServerMessages.h"

#include <random>
#include <set>

using rules::MakeCard;

TEST_F(PlayTable, TokenFollowsEveryPacketButTheReconnectResult)
{
    for (int code : {2, 0, 255}) {
        wire::Packet p;
        p.SetCommandCode(std::uint8_t(code));
        p[260] = std::uint8_t(code + 1);
        p[261] = 0x40;
        Send(p);
        EXPECT_EQ(f.Transport.SessionToken[0], std::uint8_t(code + 1)) << code;
        EXPECT_EQ(f.Transport.SessionToken[1], 0x40) << code;
    }
    EXPECT_FALSE(f.Table.SeatedActive);
    EXPECT_EQ(f.Table.SeatedCount, 0);

    wire::Packet reconnect = wire::EncodeReconnectResult({wire::LoginAccepted});
    wire::WriteToken(reconnect, {0x99, 0x98});
    Send(reconnect);
    EXPECT_EQ(f.Transport.SessionToken[0], 0);
    EXPECT_EQ(f.Transport.SessionToken[1], 0x40);
    EXPECT_TRUE(f.Table.SeatedActive);
    EXPECT_TRUE(f.Table.Reconnected);
    ASSERT_EQ(f.Sysmsg(0)->ListCount(), 1);
    EXPECT_EQ(f.Sysmsg(0)->List(0), QStringLiteral("正在重连服务器，请等待...！"));
    EXPECT_EQ(f.Sysmsg(1)->ListCount(), 0);
}

TEST_F(PlayTable, HandResultStopsTheClockAndEmptiesTheRecordLists)
{
    f.Pump.PlayCountdown.Arm();
    f.Time_Img->show();
    f.Number->show();
    for (int i = 0; i < 8; ++i)
        f.Score->State(i)->AddItem(QStringLiteral("old"));
    Send(wire::EncodeHandResult({}));
    EXPECT_FALSE(f.Pump.PlayCountdown.Flag);
    EXPECT_FALSE(Visible(f.Time_Img));
    EXPECT_FALSE(Visible(f.Number));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(f.Score->State(i)->ListCount(), 0) << i;
}

TEST_F(PlayTable, AcceptedLoginTakesTheServersSettings)
{
    Send(LoginResultPacket(1, 15, 3, "https://example.org/news"));
    EXPECT_TRUE(f.Table.SeatedActive);
    EXPECT_FALSE(f.Table.LoggedIn);
    EXPECT_EQ(f.Table.CountdownLength, 15);
    EXPECT_EQ(f.Table.TimeoutLimit, 3);
    EXPECT_TRUE(f.TimerKeepAlive->isActive());
    EXPECT_EQ(f.Table.WebPageUrl, QStringLiteral("https://example.org/news"));
    ASSERT_EQ(f.Sysmsg(0)->ListCount(), 1);
    EXPECT_EQ(f.Sysmsg(0)->List(0), QStringLiteral("连接服务器成功！"));
    EXPECT_TRUE(f.Sysmsg(1)->List(0).startsWith(QStringLiteral("欢迎进入")));
    ASSERT_EQ(f.Talk->Text1->ListCount(), 2);
    EXPECT_EQ(f.Talk->Text1->List(0), QStringLiteral("连接服务器成功！"));
    EXPECT_FALSE(exits_.Exited());

    // Hidden mode plays at once; a page that is not a web address is not kept.
    f.Table.HiddenMode = true;
    Send(LoginResultPacket(1, 15, 0, "javascript:alert(1)"));
    EXPECT_EQ(f.Table.CountdownLength, 2);
    EXPECT_EQ(f.Table.WebPageUrl, QStringLiteral("https://example.org/news"));
}

TEST_F(PlayTable, RefusedLoginEndsTheClient)
{
    const struct {
        int result;
        const char* line;
    } cases[] = {{2, "启动游戏失败，请重新在大厅就座后进入游戏！"},
                 {3, "验证错误，请重新在大厅就座后进入游戏！"},
                 {0, "验证错误，请重新在大厅就座后进入游戏！"}};
    for (const auto& c : cases) {
        platform::ExitRecorder exits;
        Send(LoginResultPacket(c.result));
        EXPECT_TRUE(exits.Exited()) << c.result;
        EXPECT_FALSE(f.Table.SeatedActive);
        ASSERT_EQ(f.Sysmsg(0)->ListCount(), 1);
        EXPECT_EQ(f.Sysmsg(0)->List(0), QString::fromUtf8(c.line));
    }
}

TEST_F(PlayTable, FailedReconnectSaysSoAndEnds)
{
    Send(wire::EncodeReconnectResult({2}));
    ASSERT_EQ(boxes_.Count(), 1);
    EXPECT_EQ(boxes_.Entries()[0].text, QStringLiteral("重连服务器失败，退出后请重新入座！"));
    EXPECT_TRUE(exits_.Exited());
}

TEST_F(PlayTable, PlayersLandAtTheirPositionsRelativeToTheOwnSeat)
{
    // Own flag 4 (seat 2), learned from the first announcement even when it is about another.
    SeatedPlayer s;
    s.flag = 8;
    s.account = "bob";
    s.nickname = "<b>Bob</b>";
    Send(PlayerInfoPacket(4, s));
    EXPECT_EQ(f.Table.Seats[0].SeatFlag, 4);
    EXPECT_EQ(f.Table.Seats[1].Account, QStringLiteral("bob"));
    EXPECT_EQ(f.Table.Seats[1].SeatFlag, 8);
    EXPECT_EQ(f.Nid(1)->Caption(), QStringLiteral("[大] <b>Bob</b>"));
    EXPECT_EQ(f.Nid(1)->textFormat(), Qt::PlainText);
    EXPECT_EQ(f.Cash(1)->Caption(), QStringLiteral("30000金币"));
    EXPECT_EQ(f.Table.Profiles[1].Logins, 3);
    EXPECT_EQ(f.Table.Profiles[1].VoiceGroup, QStringLiteral("27"));

    const struct {
        int flag;
        int position;
    } cases[] = {{1, 2}, {2, 3}, {4, 0}};
    for (const auto& c : cases) {
        s.flag = c.flag;
        s.account = "p" + std::to_string(c.flag);
        Send(PlayerInfoPacket(4, s));
        EXPECT_EQ(f.Table.Seats[std::size_t(c.position)].Account, QString::fromStdString(s.account))
            << c.flag;
    }
    EXPECT_EQ(f.Table.SeatedCount, 4);
    EXPECT_TRUE(f.Table.TableCleared);
    EXPECT_EQ(f.Sysmsg(0)->List(0), QStringLiteral("游戏将在15秒内开始"));
    EXPECT_FALSE(f.Table.ButtonLocked[2]);
}

TEST_F(PlayTable, DuplicateAccountIsRefusedWithANotice)
{
    SeatedPlayer s;
    s.flag = 2;
    s.account = "bob";
    Send(PlayerInfoPacket(1, s));
    s.flag = 4;
    Send(PlayerInfoPacket(1, s));
    ASSERT_EQ(boxes_.Count(), 1);
    EXPECT_EQ(boxes_.Entries()[0].text, QStringLiteral("出现相同的seatid"));
    EXPECT_EQ(f.Table.SeatedCount, 1);
    EXPECT_EQ(f.Table.ProfileMessages, 2);
    EXPECT_TRUE(f.Table.Seats[2].Account.isEmpty());
}

TEST_F(PlayTable, ProfileFaultsStopWhereTheBadFieldIs)
{
    // An avatar whose digits are no number: seat, profile and ready mark stay, captions do not.
    SeatedPlayer s;
    s.flag = 2;
    s.account = "bob";
    s.nickname = "Bob";
    s.avatar = "mx";
    s.ready = true;
    Send(PlayerInfoPacket(1, s));
    EXPECT_EQ(f.Table.Seats[1].Account, QStringLiteral("bob"));
    EXPECT_EQ(f.Table.Profiles[1].Nickname, QStringLiteral("Bob"));
    EXPECT_TRUE(Visible(f.OK(1)));
    EXPECT_TRUE(f.Nid(1)->Caption().isEmpty());

    // A 32-bit count of 2^31: the fields before it are decoded, the account after it is not.
    s.flag = 4;
    s.account = "carol";
    s.nickname = "Carol";
    s.avatar = "w2";
    s.logins = 0x80000000u;
    Send(PlayerInfoPacket(1, s));
    EXPECT_EQ(f.Table.Seats[2].Account, QStringLiteral("carol"));
    EXPECT_EQ(f.Table.Profiles[2].Nickname, QStringLiteral("Carol"));
    EXPECT_EQ(f.Table.Profiles[2].Coins, 30000);
    EXPECT_TRUE(f.Table.Profiles[2].Account.isEmpty());
    EXPECT_FALSE(Visible(f.OK(2)));
    EXPECT_TRUE(f.Nid(2)->Caption().isEmpty());
}

TEST_F(PlayTable, VoiceDrawGivesEachSexDistinctSetsAndIsRepeatable)
{
    auto draw = [](std::uint32_t seed, const std::array<int, 4>& sexes) {
        TableState t;
        PlayState play;
        play.VoiceSeed = seed;
        for (std::size_t i = 0; i < 4; ++i)
            t.Profiles[i].Sex = std::uint8_t(sexes[i]);
        DrawVoices(t, play);
        return t;
    };
    for (std::uint32_t seed = 1; seed < 40; ++seed) {
        const TableState t = draw(seed, {1, 1, 1, 1});
        std::set<QString> sets;
        for (const PlayerProfile& p : t.Profiles) {
            sets.insert(p.VoiceSet);
            EXPECT_EQ(p.VoiceGroup, QStringLiteral("27"));
            EXPECT_EQ(p.VoiceKind, 3);
        }
        EXPECT_EQ(sets.size(), 4u) << seed;
        EXPECT_EQ(t.ProfileMessages, 4);
    }
    const TableState a = draw(5, {0, 1, 2, 0});
    const TableState b = draw(5, {0, 1, 2, 0});
    EXPECT_EQ(a.SeatVoiceSet, b.SeatVoiceSet);
    EXPECT_TRUE(a.Profiles[2].VoiceSet.isEmpty()); // sex 2 takes no voice
    EXPECT_EQ(a.Profiles[2].VoiceKind, 3);
    EXPECT_EQ(a.Profiles[0].VoiceKind, 2);
    EXPECT_NE(a.Profiles[0].VoiceSet, a.Profiles[3].VoiceSet);
}

TEST_F(PlayTable, ReadyMarksFollowTheAccount)
{
    SeatFour();
    f.OK.ForEach([](platform::ImageControl& c) { c.hide(); });
    Send(ReadyPacket(0, "carol"));
    Send(ReadyPacket(1, "nobody"));
    f.OK.ForEach([this](platform::ImageControl& c) { EXPECT_FALSE(Visible(&c)); });
    Send(ReadyPacket(1, "carol"));
    EXPECT_TRUE(Visible(f.OK(2)));
    EXPECT_FALSE(Visible(f.OK(1)));
}

TEST_F(PlayTable, TheDealSortsTheOwnHandAndShowsTheOthers)
{
    using namespace rules;
    const std::vector<CardWord> dealt = {
        MakeCard(Diamonds, 15, 0), MakeCard(Spades, 13, 1),   MakeCard(0, 18, 2),
        MakeCard(Clubs, 5, 3),     MakeCard(Hearts, 16, 4),   MakeCard(Diamonds, 13, 5),
        MakeCard(Hearts, 10, 6),   MakeCard(Spades, 15, 7),   MakeCard(Clubs, 4, 8),
        MakeCard(Hearts, 9, 9),    MakeCard(Diamonds, 7, 10), MakeCard(Spades, 6, 11),
        MakeCard(Clubs, 11, 12)};
    f.frmExit->show();
    f.TimerKeepAlive->start();
    Deal(dealt);

    std::vector<CardWord> expected = dealt;
    SortHand(expected.data(), int(expected.size()));
    EXPECT_EQ(HandWords(), expected);
    EXPECT_EQ(HandWords().front(), MakeCard(Spades, 13, 1));
    for (int k = 0; k < 13; ++k) {
        ASSERT_NE(Card(k), nullptr);
        EXPECT_TRUE(Visible(Card(k))) << k;
        EXPECT_EQ(Card(k)->y(), 565) << k;
    }
    EXPECT_TRUE(f.Table.InGame);
    EXPECT_TRUE(f.Table.ButtonLocked[2]);
    EXPECT_TRUE(f.Table.LastTrickViewReady);
    EXPECT_FALSE(f.TimerKeepAlive->isActive());
    EXPECT_FALSE(Visible(f.frmExit));
    for (int p = 1; p < 4; ++p) {
        EXPECT_EQ(f.Table.Seats[std::size_t(p)].HandCount, 13);
        EXPECT_TRUE(Visible(f.shanImage(p - 1)));
    }
    for (int p = 0; p < 4; ++p) {
        EXPECT_FALSE(Visible(f.OK(p)));
        EXPECT_TRUE(Visible(f.LblDefen(p)));
    }
}

TEST_F(PlayTable, CardsPlayedInOneHandAreFullSizeInTheNext)
{
    using namespace rules;
    std::vector<CardWord> dealt;
    for (int i = 0; i < 13; ++i)
        dealt.push_back(MakeCard(Spades, 4 + i % 13, i));
    Deal(dealt);
    const QSize handCard = Card(0)->size();
    // The own play of two cards lays them on the felt at the smaller table size.
    const int played[] = {f.Table.Seats[0].HandPicture[0], f.Table.Seats[0].HandPicture[1]};
    PlaceOwnPlayedCards(f, played, 2);
    ASSERT_NE(f.cardImage0(played[0])->size(), handCard);

    Deal(dealt);
    for (int k = 0; k < 13; ++k)
        EXPECT_EQ(Card(k)->size(), handCard) << k;
}

TEST_F(PlayTable, ABrokenDealStopsAtTheFault)
{
    using namespace rules;
    std::vector<CardWord> cards;
    for (int i = 0; i < 15; ++i)
        cards.push_back(MakeCard(Spades, 4 + i % 13, i));
    Deal(cards);
    EXPECT_TRUE(f.Table.InGame); // set before the deal
    EXPECT_EQ(f.Table.Seats[0].HandCount, 0);
    EXPECT_FALSE(f.Table.LastTrickViewReady);

    cards.resize(6);
    cards[3] = MakeCard(Spades, 9, 128);
    Send(HandStartPacket(1, cards, {2, 4, 8}, {13, 13, 13}));
    EXPECT_EQ(f.Table.Seats[0].HandCount, 3);
    EXPECT_FALSE(f.Table.LastTrickViewReady);

    cards.resize(3);
    Send(HandStartPacket(1, cards, {2, 4, 8}, {13, 200, 13}));
    EXPECT_EQ(f.Table.Seats[0].HandCount, 3);
    EXPECT_EQ(f.Table.Seats[1].HandCount, 13);
    EXPECT_EQ(f.Table.Seats[2].HandCount, 0);
    EXPECT_FALSE(f.Table.LastTrickViewReady);
}

TEST_F(PlayTable, RandomPacketsNeverBreakTheTable)
{
    // Under the sanitizers: no packet content may read or index outside its field or array.
    std::mt19937 random(12345);
    const std::uint8_t codes[] = {1, 6, 18, 20, 23, 29, 1, 6, 6, 6};
    Deal({MakeCard(rules::Spades, 9, 1), MakeCard(rules::Hearts, 9, 2)});
    for (int round = 0; round < 3000; ++round) {
        wire::Packet p;
        for (std::uint8_t& b : p.bytes)
            b = std::uint8_t(random() % 4 == 0 ? random() : random() % 20);
        p.SetCommandCode(codes[random() % std::size(codes)]);
        Send(p);
        ASSERT_GE(f.Table.Seats[0].HandCount, 0);
        ASSERT_LE(f.Table.Seats[0].HandCount, 33);
        for (const SeatRecord& s : f.Table.Seats)
            ASSERT_LE(s.HandCount, 33);
        if (round % 7 == 0)
            for (int k = 0; k < f.Table.Seats[0].HandCount; k += 2)
                OnCardMouseDown(f, f.Table.Seats[0].HandPicture[std::size_t(k)], 1);
        if (round % 11 == 0)
            OnOperationClick(f, int(random() % 6));
        if (round % 13 == 0) {
            f.Table.PlayPending = true;
            SubmitPlay(f);
        }
    }
}
