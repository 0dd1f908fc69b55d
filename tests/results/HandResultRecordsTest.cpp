// The end of a hand decided on the records alone: no window, no record board.
#include "ResultsFixture.h"
#include "results/ResultsState.h"
#include "table/PumpState.h"
#include "table/TableState.h"

using namespace tolvane::results;

namespace
{

// Four players at positions 0..3 (own seat 1), 1000 coins each.
struct HandRecords {
    TableState Table;
    PumpState Pump;
    ResultsState Results;

    HandRecords()
    {
        for (int p = 0; p < SeatCount; ++p) {
            Table.Seats[std::size_t(p)].SeatFlag = std::uint8_t(1 << p);
            Table.Profiles[std::size_t(p)].Coins = 1000;
        }
        Table.InGame = true;
        Pump.PlayCountdown.Arm();
    }

    wire::HandlerStatus Decide(const wire::Packet& p, HandResultView& view)
    {
        return DecideHandResult(Results, Table, Pump, p, view);
    }
};

} // namespace

TEST(HandResultRecords, TheFourthPacketScoresTheHandOnTheRecords)
{
    HandRecords r;
    ResultFields win = Draw(1);
    win.outcome = 1;
    win.deltaSize = 45;
    win.total = 1000;
    win.finalAmount = 970;
    ResultFields loss = Draw(4);
    loss.outcome = 2;
    loss.sign = 2;
    loss.finalAmount = 350;
    loss.remaining = {0x05040801u, 0x060E0402u};
    const wire::Packet hand[] = {ResultPacket(win), ResultPacket(Draw(2)), ResultPacket(loss),
                                 ResultPacket(Draw(8))};
    for (int k = 0; k < 3; ++k) {
        HandResultView view;
        ASSERT_EQ(r.Decide(hand[k], view), wire::HandlerStatus::Handled);
        EXPECT_FALSE(view.Complete) << k;
    }
    EXPECT_FALSE(r.Pump.PlayCountdown.Flag);
    EXPECT_EQ(r.Table.HandsPlayed, 0);

    HandResultView view;
    ASSERT_EQ(r.Decide(hand[3], view), wire::HandlerStatus::Handled);
    ASSERT_TRUE(view.Complete);
    EXPECT_EQ(view.Lines[0].first(), "房间条数：10金币"); // the stake of the fourth packet
    EXPECT_TRUE(view.Lines[0].contains("赢的分数：45"));
    EXPECT_EQ(view.Lines[4], QStringList{"最终分：970金币"});
    EXPECT_EQ(view.Lines[6], QStringList{"最终分：-350金币"});
    ASSERT_EQ(view.Seats.size(), 4u);
    EXPECT_EQ(view.Seats[0].Grade, "970");
    EXPECT_EQ(view.Seats[2].Grade, "-350");
    EXPECT_EQ(view.Seats[2].RevealCount, 2);
    EXPECT_EQ(r.Table.Seats[2].HandCount, 2);
    EXPECT_EQ(view.Seats[0].Cash, "1970金币");
    EXPECT_EQ(r.Results.SessionTotals[0], 970);
    EXPECT_EQ(r.Results.SessionTotals[2], -350);
    EXPECT_EQ(r.Table.Profiles[0].Wins, 1);
    EXPECT_EQ(r.Table.Profiles[2].Coins, 650);
    EXPECT_EQ(r.Table.HandsPlayed, 1);
    EXPECT_EQ(r.Results.ResultCount, 0);
    EXPECT_TRUE(view.OwnWin);
    EXPECT_TRUE(view.RecordBoard);
    EXPECT_TRUE(view.ContinueCountdown);
    EXPECT_TRUE(r.Pump.ContinueCountdown.Flag);
    EXPECT_EQ(r.Table.Countdown, 15);
    EXPECT_FALSE(r.Table.InGame);
}

TEST(HandResultRecords, APacketOfAnotherKindChangesNothing)
{
    HandRecords r;
    const HandRecords before = r;
    HandResultView view;
    EXPECT_EQ(r.Decide(GameOverPacket("x"), view), wire::HandlerStatus::Ignored);
    EXPECT_EQ(r.Table, before.Table);
    EXPECT_EQ(r.Pump, before.Pump);
    EXPECT_EQ(r.Results, before.Results);
}
