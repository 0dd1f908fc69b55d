/*
 * Drives the client's packet handlers through the PlayTable fixture: packets go in through the
 * fixture's Send or straight through DispatchPacket with f.Parts(), and the handlers update the
 * shared TableState, PumpState, PlayState and ResultsState records and the window controls held in
 * f. Each test builds packets with the wire encoders or the fixture's packet helpers, then checks
 * the records, control visibility and captions, the system message lists, and the recorders for
 * exits, message boxes and hall commands. Seat positions count from the own seat, taken from the
 * recipient flag of the first player announcement. Some tests also call play actions directly, and
 * one feeds thousands of random packets to check that no count leaves its range.
 */
#include "FoundationFixture.h"
#include "PlayFixture.h"
#include "TestWait.h"
#include "chat/TalkWindow.h"
#include "lobby/ExitWindow.h"
#include "lobby/OtherExitWindow.h"
#include "lobby/TableClear.h"
#include "platform/WindowMessages.h"
#include "platform/WindowOps.h"
#include "play/HandSelection.h"
#include "play/PlayActions.h"
#include "play/TurnButtons.h"
#include "protocol/Dispatcher.h"
#include "protocol/HandStart.h"
#include "protocol/PacketHandlers.h"
#include "protocol/PlayerArrival.h"
#include "protocol/Reconnect.h"
#include "protocol/ReconnectWindow.h"
#include "results/ScoreWindow.h"
#include "table/TableLayout.h"
#include "wire/Commands.h"
#include "wire/Messages.h"
#include "wire/ServerMessages.h"

#include <QTest>
#include <random>
#include <set>

using namespace tolvane::protocol;

using rules::MakeCard;

// Every packet but an accepted reconnect result copies its two token bytes into the transport's
// session token.
TEST_F(PlayTable, TokenFollowsEveryPacketButTheReconnectResult)
{
    // The codes cover a low value, zero and the top byte; for 255 the token byte code + 1 wraps to
    // 0 in std::uint8_t, which the reconnect checks below rely on.
    for (int code : {2, 0, 255}) {
        wire::Packet p;
        p.SetCommandCode(std::uint8_t(code));
        // The test writes the token at bytes 260 and 261; no code here seats the client, as the
        // checks after the loop show.
        p[260] = std::uint8_t(code + 1);
        p[261] = 0x40;
        Send(p);
        EXPECT_EQ(f.Window.Transport.SessionToken[0], std::uint8_t(code + 1)) << code;
        EXPECT_EQ(f.Window.Transport.SessionToken[1], 0x40) << code;
    }
    EXPECT_FALSE(f.Window.Table.SeatedActive);
    EXPECT_EQ(f.Window.Table.SeatedCount, 0);

    // An accepted reconnect result with a token of 0x99 0x98 must leave the token from the loop
    // untouched, seat the client and mark it reconnected.
    wire::Packet reconnect = wire::EncodeReconnectResult({wire::LoginAccepted});
    wire::WriteToken(reconnect, {0x99, 0x98});
    f.Window.Table.LoggedIn = true; // the reconnect login went out
    Send(reconnect);
    EXPECT_FALSE(f.Window.Table.LoggedIn) << "the hall's leave request would wait for ever";
    // Still 0 and 0x40 from the last loop round (255 + 1 wrapped to 0), so the reconnect's 0x99
    // 0x98 was not taken.
    EXPECT_EQ(f.Window.Transport.SessionToken[0], 0);
    EXPECT_EQ(f.Window.Transport.SessionToken[1], 0x40);
    EXPECT_TRUE(f.Window.Table.SeatedActive);
    EXPECT_TRUE(f.Window.Table.Reconnected);
    ASSERT_EQ(f.Window.Sysmsg(0)->ListCount(), 1);
    EXPECT_EQ(f.Window.Sysmsg(0)->List(0), QStringLiteral("正在重连服务器，请等待...！"));
    EXPECT_EQ(f.Window.Sysmsg(1)->ListCount(), 0);
}

// The dispatcher follows the message table: every row the client handles has its handler, and a
// code it does not handle (no row, a row it ignores, a message only sent up) runs nothing and
// changes no record.
TEST_F(PlayTable, TheDispatcherHandlesWhatTheMessageTableSays)
{
    // A full table gives every handler seat records it could change, so an unchanged snapshot
    // below means something.
    SeatFour();
    for (int code = 0; code < 256; ++code) {
        const wire::MessageRow* row = wire::FindDown(std::uint8_t(code));
        // A code counts as handled only when its row exists and is marked Handled; such a code
        // must have a handler, and any other code must have none.
        const bool handled = row != nullptr && row->client == wire::ClientUse::Handled;
        EXPECT_EQ(row != nullptr && HandlerOf(row->id) != nullptr, handled) << code;
        if (handled)
            continue;
        wire::Packet p;
        p.SetCommandCode(std::uint8_t(code));
        // Fills the body from byte 4 up to the token with i * 7 truncated to a byte (i = 40 gives
        // 280, stored as 24), so a handler that read fields would see non-zero data.
        for (std::size_t i = 4; i < wire::TokenOffset; ++i)
            p[i] = std::uint8_t(i * 7);
        // Snapshots of the four records, compared with == after the dispatch to prove an ignored
        // code changed nothing.
        const TableState table = f.Window.Table;
        const PumpState pump = f.Window.Pump;
        const ResultsState results = f.Results.State;
        const PlayState play = f.Play.State;
        EXPECT_EQ(DispatchPacket(f.Parts(), p), wire::HandlerStatus::Ignored) << code;
        EXPECT_TRUE(f.Window.Table == table && f.Window.Pump == pump &&
                    f.Results.State == results && f.Play.State == play)
            << code;
    }
}

TEST_F(PlayTable, HandResultStopsTheClockAndEmptiesTheRecordLists)
{
    // Arming sets the countdown flag that the hand result must clear.
    f.Window.Pump.PlayCountdown.Arm();
    f.Window.Time_Img->show();
    f.Window.Number->show();
    // Fills all eight record lists on the score window so emptying them is visible.
    for (int i = 0; i < 8; ++i)
        f.Results.Score->State(i)->AddItem(QStringLiteral("old"));
    Send(wire::EncodeHandResult({}));
    EXPECT_FALSE(f.Window.Pump.PlayCountdown.Flag);
    EXPECT_FALSE(Visible(f.Window.Time_Img));
    EXPECT_FALSE(Visible(f.Window.Number));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(f.Results.Score->State(i)->ListCount(), 0) << i;
}

TEST_F(PlayTable, AcceptedLoginTakesTheServersSettings)
{
    // Result 1 accepts the login; 15 becomes both the countdown and the turn length, and 3 the
    // timeout limit.
    Send(LoginResultPacket(1, 15, 3, "https://example.org/news"));
    EXPECT_TRUE(f.Window.Table.SeatedActive);
    EXPECT_FALSE(f.Window.Table.LoggedIn);
    EXPECT_EQ(f.Window.Table.CountdownLength, 15);
    EXPECT_EQ(f.Window.Table.TurnLength, 15) << "kept for the end of hidden mode";
    EXPECT_EQ(f.Window.Table.TimeoutLimit, 3);
    // The accepted login starts the keep-alive timer.
    EXPECT_TRUE(f.Window.TimerKeepAlive->isActive());
    EXPECT_EQ(f.Window.Table.WebPageUrl, QStringLiteral("https://example.org/news"));
    ASSERT_EQ(f.Window.Sysmsg(0)->ListCount(), 1);
    EXPECT_EQ(f.Window.Sysmsg(0)->List(0), QStringLiteral("连接服务器成功！"));
    EXPECT_TRUE(f.Window.Sysmsg(1)->List(0).startsWith(QStringLiteral("欢迎进入")));
    // The talk window gets two lines, the first the same connect line as the system list.
    ASSERT_EQ(f.Chat.Talk->Text1->ListCount(), 2);
    EXPECT_EQ(f.Chat.Talk->Text1->List(0), QStringLiteral("连接服务器成功！"));
    EXPECT_FALSE(exits_.Exited());

    // Hidden mode plays at once; a page that is not a web address is not kept.
    f.Window.Table.HiddenMode = true;
    // With hidden mode set, the countdown becomes 2 whatever the packet's 15 says, and the non-web
    // page leaves the earlier address in place.
    Send(LoginResultPacket(1, 15, 0, "javascript:alert(1)"));
    EXPECT_EQ(f.Window.Table.CountdownLength, 2);
    EXPECT_EQ(f.Window.Table.WebPageUrl, QStringLiteral("https://example.org/news"));
}

TEST_F(PlayTable, RefusedLoginEndsTheClient)
{
    // Each refused result maps to its line; results 0, 3 and 6 share the verification line.
    const struct {
        int result;
        const char* line;
    } cases[] = {{2, "启动游戏失败，请重新在大厅就座后进入游戏！"},
                 {3, "验证错误，请重新在大厅就座后进入游戏！"},
                 {0, "验证错误，请重新在大厅就座后进入游戏！"},
                 {4, "服务器暂时无法验证登录，请稍后重新在大厅就座后进入游戏！"},
                 {5, "您正在另一台服务器上游戏，请先离开那里再进入游戏！"},
                 {6, "验证错误，请重新在大厅就座后进入游戏！"}};
    for (const auto& c : cases) {
        // A fresh recorder for each case, so each refusal's exit is seen on its own.
        platform::ExitRecorder exits;
        Send(LoginResultPacket(c.result));
        EXPECT_TRUE(exits.Exited()) << c.result;
        EXPECT_FALSE(f.Window.Table.SeatedActive);
        // Exactly one line after each refusal: the system list does not keep the previous case's
        // line.
        ASSERT_EQ(f.Window.Sysmsg(0)->ListCount(), 1);
        EXPECT_EQ(f.Window.Sysmsg(0)->List(0), QString::fromUtf8(c.line));
    }
}

TEST_F(PlayTable, FailedReconnectSaysSoAndEnds)
{
    // Reconnect result 2 opens one box and ends the client.
    Send(wire::EncodeReconnectResult({2}));
    ASSERT_EQ(boxes_.Count(), 1);
    EXPECT_TRUE(boxes_.Entries()[0].text.startsWith(
        QStringLiteral("重连服务器失败：服务器已不再为您保留座位")));
    EXPECT_TRUE(exits_.Exited());
}

TEST_F(PlayTable, PlayersLandAtTheirPositionsRelativeToTheOwnSeat)
{
    // Own flag 4 (seat 2), learned from the first announcement even when it is about another.
    SeatedPlayer s;
    // Flag 8 is seat index 3, own flag 4 is seat index 2, so Bob lands at position (3 − 2) mod 4 =
    // 1.
    s.flag = 8;
    s.account = "bob";
    // Markup in the nickname shows literally because the name label uses plain text.
    s.nickname = "<b>Bob</b>";
    Send(PlayerInfoPacket(4, s));
    EXPECT_EQ(f.Window.Table.Seats[0].SeatFlag, 4);
    EXPECT_EQ(f.Window.Table.Seats[1].Account, QStringLiteral("bob"));
    EXPECT_EQ(f.Window.Table.Seats[1].SeatFlag, 8);
    EXPECT_EQ(f.Window.Nid(1)->Caption(), QStringLiteral("[大] <b>Bob</b>"));
    EXPECT_EQ(f.Window.Nid(1)->textFormat(), Qt::PlainText);
    EXPECT_EQ(f.Window.Cash(1)->Caption(), QStringLiteral("30000金币"));
    EXPECT_EQ(f.Window.Table.Profiles[1].Logins, 3);
    EXPECT_EQ(f.Window.Table.Profiles[1].VoiceGroup, QStringLiteral("27"));

    const struct {
        int flag;
        int position;
    } cases[] = {{1, 2}, {2, 3}, {4, 0}};
    for (const auto& c : cases) {
        s.flag = c.flag;
        s.account = "p" + std::to_string(c.flag);
        Send(PlayerInfoPacket(4, s));
        EXPECT_EQ(f.Window.Table.Seats[std::size_t(c.position)].Account,
                  QString::fromStdString(s.account))
            << c.flag;
    }
    // The fourth arrival clears the table, posts the start line and unlocks the continue button.
    EXPECT_EQ(f.Window.Table.SeatedCount, 4);
    EXPECT_TRUE(f.Window.Table.TableCleared);
    EXPECT_EQ(f.Window.Sysmsg(0)->List(0), QStringLiteral("游戏将在15秒内开始"));
    EXPECT_FALSE(f.Window.Table.ButtonLocked[2]);

    // A newcomer after a hand, whose result's line says it already: not a second time.
    Send(wire::EncodePlayerQuit({QStringLiteral("p1")}));
    f.Window.Sysmsg(0)->Clear();
    f.Window.Sysmsg(1)->Clear();
    f.Window.Sysmsg(1)->AddItem(QStringLiteral("游戏将在15秒内开始"));
    s.flag = 1;
    s.account = "p1";
    Send(PlayerInfoPacket(4, s));
    ASSERT_TRUE(f.Window.Table.TableCleared);
    EXPECT_EQ(f.Window.Sysmsg(0)->ListCount(), 0);
}

// The own continue countdown is the server's deadline for the seat: a bot making room for a
// newcomer between hands neither stops it, nor hides its clock, nor starts a fresh 15 s.
TEST_F(PlayTable, ANewcomerBetweenHandsLeavesTheContinueCountdownRunning)
{
    SeatedPlayer s;
    // The first announcement has recipient 4, so the own seat is flag 4 and flag 1 later sits at
    // position 2.
    for (const int flag : {4, 8, 1, 2}) {
        s.flag = flag;
        s.account = "p" + std::to_string(flag);
        Send(PlayerInfoPacket(4, s));
    }
    f.Window.Sysmsg(0)->Clear();
    // The continue countdown runs with 9 left, standing for a deadline already under way.
    f.Window.Pump.ContinueCountdown.Arm();
    f.Window.Table.Countdown = 9;

    // Replacing p1 with a newcomer between hands must keep that countdown, its visible clock and
    // its value.
    Send(wire::EncodePlayerQuit({QStringLiteral("p1")}));
    s.flag = 1;
    s.account = "newcomer";
    Send(PlayerInfoPacket(4, s));
    ASSERT_EQ(f.Window.Table.Seats[2].Account, QStringLiteral("newcomer"));
    EXPECT_TRUE(f.Window.Pump.ContinueCountdown.Flag);
    EXPECT_FALSE(f.Window.Number->isHidden());
    // Still 9, not reset to 15.
    EXPECT_EQ(f.Window.Number->Caption(), QStringLiteral("9"));
    for (int k = 0; k < f.Window.Sysmsg(0)->ListCount(); ++k)
        EXPECT_NE(f.Window.Sysmsg(0)->List(k), QStringLiteral("游戏将在15秒内开始"));
}

TEST_F(PlayTable, ASpectatorSeesTheTableFillWithoutAStartCall)
{
    f.Window.Table.SpectatorMode = true;
    SeatedPlayer s;
    for (const int flag : {1, 2, 4, 8}) {
        s.flag = flag;
        s.account = "p" + std::to_string(flag);
        // Recipient 0 gives the spectator no own seat; positions then equal seat indexes, so flag
        // 4 lands at position 2.
        Send(PlayerInfoPacket(0, s));
    }
    EXPECT_EQ(f.Window.Table.SeatedCount, 4);
    EXPECT_EQ(f.Window.Table.Seats[2].Account, QStringLiteral("p4"));
    // Neither system list gets the start line for a spectator.
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < f.Window.Sysmsg(i)->ListCount(); ++k)
            EXPECT_NE(f.Window.Sysmsg(i)->List(k), QStringLiteral("游戏将在15秒内开始"));
}

TEST_F(PlayTable, DuplicateAccountIsRefusedWithANotice)
{
    SeatedPlayer s;
    s.flag = 2;
    s.account = "bob";
    // Recipient 1 makes seat 0 the own seat; bob first sits at flag 2, position 1.
    Send(PlayerInfoPacket(1, s));
    s.flag = 4;
    // The same account again at flag 4 opens one box and leaves position 2 empty, though both
    // announcements count as profile messages.
    Send(PlayerInfoPacket(1, s));
    ASSERT_EQ(boxes_.Count(), 1);
    EXPECT_EQ(boxes_.Entries()[0].text, QStringLiteral("出现相同的seatid"));
    EXPECT_EQ(f.Window.Table.SeatedCount, 1);
    EXPECT_EQ(f.Window.Table.ProfileMessages, 2);
    EXPECT_TRUE(f.Window.Table.Seats[2].Account.isEmpty());
}

TEST_F(PlayTable, AProfileFaultChangesNothingAndBringsTheHallBack)
{
    // An avatar whose digits are no number, and a 32-bit count of 2^31 (the account comes after
    // it): each packet is refused whole, before any seat, profile, count or mark changes.
    SeatedPlayer badAvatar;
    badAvatar.flag = 2;
    badAvatar.account = "bob";
    badAvatar.nickname = "Bob";
    badAvatar.avatar = "mx";
    badAvatar.ready = true;
    SeatedPlayer badCount;
    badCount.flag = 4;
    badCount.account = "carol";
    badCount.nickname = "Carol";
    badCount.logins = 0x80000000u;
    for (const SeatedPlayer& s : {badAvatar, badCount}) {
        // With recipient 1 the own seat is 0, so flag 2 maps to position 1 and flag 4 to position
        // 2.
        const int pos = s.flag == 2 ? 1 : 2;
        EXPECT_EQ(DispatchPacket(f.Parts(), PlayerInfoPacket(1, s)), wire::HandlerStatus::Malformed)
            << s.account;
        EXPECT_TRUE(f.Window.Table.Seats[std::size_t(pos)].Account.isEmpty());
        EXPECT_TRUE(f.Window.Table.Profiles[std::size_t(pos)].Nickname.isEmpty());
        EXPECT_EQ(f.Window.Table.Seats[0].SeatFlag, 0) << "not even the own flag";
        EXPECT_EQ(f.Window.Table.ProfileMessages, 0);
        EXPECT_EQ(f.Window.Table.SeatedCount, 0);
        EXPECT_FALSE(Visible(f.Window.OK(pos)));
        EXPECT_TRUE(f.Window.Nid(pos)->Caption().isEmpty());
    }
    // The same players well-formed are seated.
    badAvatar.avatar = "m1";
    badCount.logins = 3;
    for (const SeatedPlayer& s : {badAvatar, badCount})
        EXPECT_EQ(DispatchPacket(f.Parts(), PlayerInfoPacket(1, s)), wire::HandlerStatus::Handled);
    EXPECT_EQ(f.Window.Table.Seats[1].Account, QStringLiteral("bob"));
    EXPECT_EQ(f.Window.Table.Profiles[2].Account, QStringLiteral("carol"));
    EXPECT_EQ(f.Window.Table.SeatedCount, 2);
}

TEST_F(PlayTable, VoiceDrawGivesEachSexDistinctSetsAndIsRepeatable)
{
    // Builds fresh records with the given seed and per-seat sexes, then lets DrawVoices fill the
    // profiles.
    auto draw = [](std::uint32_t seed, const std::array<int, 4>& sexes) {
        TableState t;
        PlayState play;
        play.VoiceSeed = seed;
        for (std::size_t i = 0; i < 4; ++i)
            t.Profiles[i].Sex = std::uint8_t(sexes[i]);
        DrawVoices(t, play);
        return t;
    };
    // For seeds 1 to 39, four seats of sex 1 always get four distinct sets, group 27 and kind 3,
    // and four profile messages.
    for (std::uint32_t seed = 1; seed < 40; ++seed) {
        const TableState t = draw(seed, {1, 1, 1, 1});
        std::set<QString> sets;
        for (const SeatProfile& p : t.Profiles) {
            sets.insert(p.VoiceSet);
            EXPECT_EQ(p.VoiceGroup, QStringLiteral("27"));
            EXPECT_EQ(p.VoiceKind, 3);
        }
        EXPECT_EQ(sets.size(), 4u) << seed;
        EXPECT_EQ(t.ProfileMessages, 4);
    }
    // The same seed and sexes drawn twice give the same seat-to-set choice.
    const TableState a = draw(5, {0, 1, 2, 0});
    const TableState b = draw(5, {0, 1, 2, 0});
    EXPECT_EQ(a.SeatVoiceSet, b.SeatVoiceSet);
    EXPECT_TRUE(a.Profiles[2].VoiceSet.isEmpty()); // sex 2 takes no voice
    EXPECT_EQ(a.Profiles[2].VoiceKind, 3);
    // Sex 0 gets kind 2, while sexes 1 and 2 get kind 3; the two sex-0 seats still get different
    // sets.
    EXPECT_EQ(a.Profiles[0].VoiceKind, 2);
    EXPECT_NE(a.Profiles[0].VoiceSet, a.Profiles[3].VoiceSet);
}

TEST_F(PlayTable, ReadyMarksFollowTheAccount)
{
    SeatFour();
    // All marks are hidden first, so any mark shown afterwards comes from these packets.
    f.Window.OK.ForEach([](platform::ImageControl& c) { c.hide(); });
    // A ready packet whose first field is 0 and one naming an unseated account show no mark.
    Send(ReadyPacket(0, "carol"));
    Send(ReadyPacket(1, "nobody"));
    f.Window.OK.ForEach([this](platform::ImageControl& c) { EXPECT_FALSE(Visible(&c)); });
    // With first field 1 the mark appears at the named account's position only.
    Send(ReadyPacket(1, "carol"));
    EXPECT_TRUE(Visible(f.Window.OK(2)));
    EXPECT_FALSE(Visible(f.Window.OK(1)));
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
    // The exit question, the last hand's board and the keep-alive timer are all set up so the
    // deal's effect on each shows.
    f.Lobby.frmExit->show();
    f.Results.Score->show(); // the last hand's board
    f.Window.TimerKeepAlive->start();
    Deal(dealt);
    EXPECT_FALSE(Visible(f.Results.Score)) << "it would cover the new hand";

    // The expected hand is the dealt words after SortHand, so the handler must sort with the same
    // order.
    std::vector<CardWord> expected = dealt;
    SortHand(expected.data(), int(expected.size()));
    EXPECT_EQ(HandWords(), expected);
    EXPECT_EQ(HandWords().front(), MakeCard(Spades, 13, 1));
    for (int k = 0; k < 13; ++k) {
        ASSERT_NE(Card(k), nullptr);
        EXPECT_TRUE(Visible(Card(k))) << k;
        // Every own card stands in one row at the same height.
        EXPECT_EQ(Card(k)->y(), 565) << k;
    }
    EXPECT_TRUE(f.Window.Table.InGame);
    EXPECT_TRUE(f.Window.Table.ButtonLocked[2]);
    EXPECT_TRUE(f.Window.Table.LastTrickViewReady);
    EXPECT_FALSE(f.Window.TimerKeepAlive->isActive());
    // The 退出 question asked just before stays open over the new hand, its warning now true.
    EXPECT_TRUE(Visible(f.Lobby.frmExit));
    EXPECT_TRUE(Visible(f.Lobby.frmExit->Label2));
    // Each other position gets a count of 13 and its fan picture, shanImage(p − 1) for positions 1
    // to 3.
    for (int p = 1; p < 4; ++p) {
        EXPECT_EQ(f.Window.Table.Seats[std::size_t(p)].HandCount, 13);
        EXPECT_TRUE(Visible(f.Window.shanImage(p - 1)));
    }
    for (int p = 0; p < 4; ++p) {
        EXPECT_FALSE(Visible(f.Window.OK(p)));
        EXPECT_TRUE(Visible(f.Window.LblDefen(p)));
    }

    // No picture is a fan of no backs: the control would show the last hand's fan.
    Send(HandStartPacket(1, dealt, {2, 4, 8}, {13, 0, 13}));
    EXPECT_FALSE(Visible(f.Window.shanImage(1)));
    EXPECT_TRUE(Visible(f.Window.shanImage(0)));
}

TEST_F(PlayTable, CardsPlayedInOneHandAreFullSizeInTheNext)
{
    using namespace rules;
    std::vector<CardWord> dealt;
    // Thirteen spade words of ranks 4 to 16 with ids 0 to 12.
    for (int i = 0; i < 13; ++i)
        dealt.push_back(MakeCard(Spades, 4 + i % 13, i));
    Deal(dealt);
    const QSize handCard = Card(0)->size();
    // The own play of two cards lays them on the felt at the smaller table size.
    const int played[] = {f.Window.Table.Seats[0].HandPicture[0],
                          f.Window.Table.Seats[0].HandPicture[1]};
    // Laying two own cards on the felt shrinks their controls below hand size, as the assertion
    // confirms.
    PlaceOwnPlayedCards(f.Window, played, 2);
    ASSERT_NE(f.Window.cardImage0(played[0])->size(), handCard);

    // Dealing again must bring every card control back to hand size.
    Deal(dealt);
    for (int k = 0; k < 13; ++k)
        EXPECT_EQ(Card(k)->size(), handCard) << k;
}

TEST_F(PlayTable, ABrokenDealChangesNothing)
{
    using namespace rules;
    const std::vector<CardWord> dealt = {MakeCard(Spades, 9, 1), MakeCard(Hearts, 9, 2)};
    Deal(dealt);
    ASSERT_EQ(HandWords().size(), 2u);
    f.Window.Table.InGame = false; // as after a hand's result
    // Both flags are cleared so a rejected deal that set them would show.
    f.Window.Table.LastTrickViewReady = false;

    std::vector<CardWord> fifteen;
    for (int i = 0; i < 15; ++i)
        fifteen.push_back(MakeCard(Spades, 4 + i % 13, i));
    // Six equal words, one replaced by a card of id 128, which is out of range.
    std::vector<CardWord> badId(6, MakeCard(Spades, 5, 3));
    badId[3] = MakeCard(Spades, 9, 128);
    const struct {
        const char* why;
        wire::Packet packet;
    } cases[] = {
        {"fifteen cards", HandStartPacket(1, fifteen, {2, 4, 8}, {13, 13, 13})},
        {"a card id of 128", HandStartPacket(1, badId, {2, 4, 8}, {13, 13, 13})},
        {"another seat with 200 cards", HandStartPacket(1, dealt, {2, 4, 8}, {13, 200, 13})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Each broken deal is Malformed and leaves the hand, the flags, the other seat's count and
        // the card controls as they were.
        EXPECT_EQ(DispatchPacket(f.Parts(), c.packet), wire::HandlerStatus::Malformed);
        EXPECT_EQ(HandWords(), dealt);
        EXPECT_FALSE(f.Window.Table.InGame);
        EXPECT_FALSE(f.Window.Table.LastTrickViewReady);
        EXPECT_EQ(f.Window.Table.Seats[2].HandCount, 13);
        EXPECT_TRUE(Visible(Card(0)));
    }
}

TEST_F(PlayTable, RandomPacketsNeverBreakTheTable)
{
    // Under the sanitizers: no packet content may read or index outside its field or array.
    std::mt19937 random(12345);
    // Codes 1 and 6 repeat in the table, so of every ten picks 1 comes up twice and 6 four times.
    const std::uint8_t codes[] = {1, 6, 18, 20, 23, 29, 1, 6, 6, 6};
    Deal({MakeCard(rules::Spades, 9, 1), MakeCard(rules::Hearts, 9, 2)});
    for (int round = 0; round < 3000; ++round) {
        wire::Packet p;
        for (std::uint8_t& b : p.bytes)
            b = std::uint8_t(random() % 4 == 0 ? random() : random() % 20);
        p.SetCommandCode(codes[random() % std::size(codes)]);
        Send(p);
        // 33 is the most any seat may hold, the same limit as HandSlots in the DealIsValid cases.
        ASSERT_GE(f.Window.Table.Seats[0].HandCount, 0);
        ASSERT_LE(f.Window.Table.Seats[0].HandCount, 33);
        for (const SeatRecord& s : f.Window.Table.Seats)
            ASSERT_LE(s.HandCount, 33);
        // User actions are mixed in every 7th, 11th and 13th round; round 0 runs all three.
        if (round % 7 == 0)
            for (int k = 0; k < f.Window.Table.Seats[0].HandCount; k += 2)
                OnCardMouseDown(f.Play, f.Audio, f.Window,
                                f.Window.Table.Seats[0].HandPicture[std::size_t(k)], 1);
        if (round % 11 == 0)
            OnOperationClick(f.Play, f.Audio, f.Window, int(random() % 6));
        if (round % 13 == 0) {
            // PlayPending is set so SubmitPlay is called with a play marked pending.
            f.Window.Table.PlayPending = true;
            SubmitPlay(f.Play, f.Window);
        }
    }
}

TEST(HandStartCheck, ADealIsValidOnlyWithinTheHandsLimits)
{
    using namespace rules;
    // Own cards get ids 0 to own − 1, except the last, whose id is topId; the other seats' counts
    // are set as given.
    const auto deal = [](int own, int topId, std::array<std::uint8_t, 3> others) {
        wire::HandStart m;
        m.count = std::uint8_t(own);
        // The bound on m.cards.size() keeps the fill inside the array whatever own is.
        for (int i = 0; i < own && i < int(m.cards.size()); ++i)
            m.cards[std::size_t(i)] = std::uint32_t(MakeCard(Spades, 4 + i % 13, i));
        if (own > 0)
            m.cards[std::size_t(own - 1)] = std::uint32_t(MakeCard(Hearts, 9, topId));
        m.otherCounts = others;
        return m;
    };
    const struct {
        const char* why;
        wire::HandStart m;
        bool valid;
    } cases[] = {
        {"thirteen and three hands of thirteen", deal(13, 127, {13, 13, 13}), true},
        {"fourteen, the most a hand sorts", deal(14, 5, {13, 13, 13}), true},
        {"no own card", deal(0, 0, {0, 0, 0}), true},
        {"fifteen", deal(15, 5, {13, 13, 13}), false},
        {"a card id of 128", deal(13, 128, {13, 13, 13}), false},
        {"another seat holding 33", deal(13, 5, {13, HandSlots, 13}), true},
        {"another seat holding 34", deal(13, 5, {13, 13, HandSlots + 1}), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DealIsValid(c.m), c.valid) << c.why;
}

TEST_F(PlayTable, TheFourthPlayerRestoresAMinimisedTableAndMinimisesTheHall)
{
    HallStandIn hall;
    ASSERT_TRUE(hall.listening());
    Send(LoginResultPacket(1));
    // The table is minimised before the players arrive.
    platform::SetWindowState(&f.Window, platform::WindowState::Minimized);
    const char* names[] = {"alice", "bob", "carol", "dave"};
    for (int i = 0; i < 4; ++i) {
        SeatedPlayer s;
        // Flags 1, 2, 4 and 8 with recipient 1, so the last of the four completes the table.
        s.flag = 1 << i;
        s.account = names[i];
        Send(PlayerInfoPacket(1, s));
        // Before the fourth arrival the table stays minimised and the hall gets no command.
        if (i < 3) {
            EXPECT_EQ(platform::GetWindowState(&f.Window), platform::WindowState::Minimized) << i;
            EXPECT_TRUE(hall.commands().empty()) << i;
        }
    }
    EXPECT_EQ(platform::GetWindowState(&f.Window), platform::WindowState::Normal);
    // The hall's command arrives asynchronously, so the test waits for it.
    ASSERT_TRUE(WaitFor([&] { return !hall.commands().empty(); }));
    // Exactly one command, the minimise one.
    EXPECT_EQ(hall.commands(), std::vector<quint32>{SC_MINIMIZE});
    EXPECT_FALSE(exits_.Exited());
}

TEST_F(PlayTable, TheGameEndingWhileAReconnectRunsStopsTheAttemptsWithoutGivingUp)
{
    HallStandIn hall;
    Deal(ThirteenCards());
    StartReconnect(f.Reconnect, f.Lobby, f.Results, f.Chat, f.Window);
    ASSERT_TRUE(ReconnectRunning(f.Reconnect));
    f.Reconnect.frmReconnect->TimerCount->setInterval(1); // the 3 s between checks
    // The game-over notice ends the game while the reconnect attempts are still running.
    Send(wire::EncodeGameOverNotice({QStringLiteral("服务器维护，游戏结束！")}));
    ASSERT_FALSE(f.Window.Table.InGame);

    // The attempts stop, with none counted, and the notice shown is the game's end.
    ASSERT_TRUE(WaitFor([&] { return !ReconnectRunning(f.Reconnect); }));
    EXPECT_EQ(f.Window.Table.ReconnectAttempts, 0) << "no attempt after the game ended";
    EXPECT_EQ(f.Lobby.frmOtherExit->Label1->Caption(), QStringLiteral("服务器维护，游戏结束！"))
        << "the game's end is what the user reads, not a give-up notice";
    EXPECT_FALSE(exits_.Exited());
}

TEST_F(PlayTable, ClearingTheTableViewStartsTheReconnectAttemptsOver)
{
    Deal(ThirteenCards());
    StartReconnect(f.Reconnect, f.Lobby, f.Results, f.Chat, f.Window);
    // One short of the limit, so one more attempt would be the last.
    f.Window.Table.ReconnectAttempts = ReconnectMaxAttempts - 1;
    // Clearing the view resets the count to 0 while the attempts keep running.
    ClearTableView(f.Chat, f.Window);
    EXPECT_EQ(f.Window.Table.ReconnectAttempts, 0);
    EXPECT_TRUE(ReconnectRunning(f.Reconnect));
    // Stops the attempts so their timer does not outlive the test.
    StopReconnect(f.Reconnect);
}

// A play made while the connection is being won back could reach nobody: the buttons take no
// click until the server has the seat back.
TEST_F(PlayTable, ThePlayButtonsWaitForAReconnectToBeTakenBack)
{
    Deal(ThirteenCards());
    Send(TurnPacket(8, 1, 1));
    // Starting a reconnect disables the first three operation buttons.
    Reconnect(f.Lobby, f.Window);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(f.Window.Operation(i)->isEnabled()) << i;
    // An accepted reconnect result enables them again.
    Send(wire::EncodeReconnectResult({wire::LoginAccepted}));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(f.Window.Operation(i)->isEnabled()) << i;
    // Closes the transport before the fixture goes away.
    f.Window.Transport.Close();
}

TEST_F(PlayTable, TheOwnBombShowsTheOwnBubbleAndNothingElseMoves)
{
    Deal(ThirteenCards());
    Send(TurnPacket(8, 1, 1));
    // Snapshot of the table before the echo, to show the bomb moves no cards.
    const TableState before = f.Window.Table;
    // The server echoes the user's own bomb of four 4s.
    const CardWord four = rules::MakeCard(rules::Spades, 4, 0);
    // Four equal words of a spade 4, played as FourOfAKind with flag 1.
    Send(TurnPacket(1, 2, 0, {four, four, four, four}, rules::FourOfAKind, 0));
    // Only the own speech bubble shows; hand count and both table card lists stay as before.
    EXPECT_TRUE(Visible(f.Window.Speak(0)));
    for (int p = 1; p < 4; ++p)
        EXPECT_FALSE(Visible(f.Window.Speak(p))) << p;
    EXPECT_EQ(f.Window.Table.Seats[0].HandCount, before.Seats[0].HandCount);
    EXPECT_EQ(f.Window.Table.TableCards, before.TableCards);
    EXPECT_EQ(f.Window.Table.PreviousTableCards, before.PreviousTableCards);
}

TEST_F(PlayTable, TheOwnSeatsAnnouncementOffersTheDimmedContinueButtonAgain)
{
    Deal(ThirteenCards());
    platform::ImageControl* button = f.Window.AnNiu(2);
    // The deal leaves the continue button dimmed and locked.
    ASSERT_FALSE(button->isEnabled()) << "dimmed for the hand";
    ASSERT_TRUE(f.Window.Table.ButtonLocked[2]);

    SeatedPlayer other;
    other.flag = 2;
    other.account = "zed";
    // An announcement for flag 2 is another seat's and changes nothing.
    Send(PlayerInfoPacket(1, other));
    EXPECT_FALSE(button->isEnabled()) << "another seat's announcement is not the user's";
    EXPECT_TRUE(f.Window.Table.ButtonLocked[2]);

    SeatedPlayer own;
    own.flag = 1;
    own.account = "alice2";
    // The own flag 1 enables and unlocks the button.
    Send(PlayerInfoPacket(1, own));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(f.Window.Table.ButtonLocked[2]);

    // It takes a click again: the click locks it as any continue does.
    QTest::mouseClick(button, Qt::LeftButton);
    // The click locks it again.
    EXPECT_TRUE(f.Window.Table.ButtonLocked[2]);
}
