/*
 * Checks two table-state helpers. PositionOf turns a seat flag into a screen position counted from
 * the own seat. ClearSeat empties one seat's record and its name, cash and ready controls, while
 * other seats and some profile fields stay as they were.
 */
#include "table/TableState.h"

#include "protocol/SeatView.h"
#include "table/TableForm.h"

#include <gtest/gtest.h>

using namespace tolvane::protocol;

TEST(TableState, PositionOfIsRelativeToTheOwnSeat)
{
    TableState s;
    // Before the own flag is known every flag maps to its seat number.
    EXPECT_EQ(PositionOf(s, 1), 0);
    EXPECT_EQ(PositionOf(s, 8), 3);
    EXPECT_EQ(PositionOf(s, 0), 0);
    // Once the own seat holds flag 4, positions rotate through the flags 4, 8, 1, 2, so flag 1
    // lands two places on.
    s.Seats[0].SeatFlag = 4;
    EXPECT_EQ(PositionOf(s, 4), 0);
    EXPECT_EQ(PositionOf(s, 8), 1);
    EXPECT_EQ(PositionOf(s, 1), 2);
    EXPECT_EQ(PositionOf(s, 2), 3);
    EXPECT_EQ(PositionOf(s, 0xF2), 3) << "only the low four bits count";
}

TEST(TableState, ClearSeatEmptiesRecordAndControls)
{
    TableForm f;
    SeatProfile& p = f.Table.Profiles[2];
    f.Table.Seats[2].Account = QStringLiteral("bob");
    p.Nickname = QStringLiteral("Bob");
    p.Coins = 500;
    p.Wins = 3;
    p.Title = QStringLiteral("大侠");
    p.VoiceSet = QStringLiteral("20");
    p.ExtraValue = 7;
    f.Nid(2)->SetCaption(QStringLiteral("[大侠] Bob"));
    f.Cash(2)->SetCaption(QStringLiteral("500金币"));
    f.OK(2)->show();
    f.Nid(1)->SetCaption(QStringLiteral("keep"));

    ClearSeat(f, 2);
    ClearSeat(f, 9); // ignored
    EXPECT_TRUE(f.Table.Seats[2].Account.isEmpty());
    EXPECT_TRUE(p.Nickname.isEmpty());
    EXPECT_EQ(p.Coins, 0);
    EXPECT_EQ(p.Wins, 0);
    EXPECT_EQ(p.Title, QStringLiteral("大侠")) << "kept until the next player information";
    // Voice set and extra value outlive the clear just as the title does.
    EXPECT_EQ(p.VoiceSet, QStringLiteral("20"));
    EXPECT_EQ(p.ExtraValue, 7);
    EXPECT_TRUE(f.Nid(2)->Caption().isEmpty());
    EXPECT_TRUE(f.Cash(2)->Caption().isEmpty());
    EXPECT_TRUE(f.OK(2)->isHidden());
    EXPECT_EQ(f.Nid(1)->Caption(), QStringLiteral("keep"));
}
