// Turns decided on the records alone: no window.
#include "play/PlayState.h"
#include "protocol/TurnMessage.h"
#include "table/PumpState.h"
#include "table/TableState.h"
#include "wire/Commands.h"
#include "wire/ServerMessages.h"

#include <gtest/gtest.h>

using namespace tolvane::protocol;

namespace
{

// Four seats (own seat 1) at the start of a hand of 13 cards each, laid out at scale 1.
struct TurnRecords {
    // The records DecideTurn reads and changes. They persist between Decide calls, so a series of
    // calls plays a sequence of turns.
    TableState Table;
    PumpState Pump;
    PlayState Play;

    TurnRecords()
    {
        ClearTableRecords(Table, 1.0, 1.0);
        for (int p = 0; p < SeatCount; ++p) {
            // Seat p gets flag 1 << p. Flags 1, 2, 4 and 8 therefore sit at indices 0 to 3, and
            // the own flag 1 is index 0.
            Table.Seats[std::size_t(p)].SeatFlag = std::uint8_t(1 << p);
            Table.Seats[std::size_t(p)].HandCount = 13;
        }
        // A play by another seat restarts the countdown at this length, which gives the 20 the
        // first test expects.
        Table.CountdownLength = 20;
    }

    TurnView Decide(const wire::Turn& m)
    {
        TurnView view;
        DecideTurn(Table, Pump, Play, 1.0, m, view);
        return view;
    }
};

// seat (flag) plays n cards of rank 3 upwards; next is to act.
wire::Turn Play(int actor, int next, int n, int subType = 0)
{
    wire::Turn m;
    m.actorFlag = std::uint8_t(actor);
    m.nextFlag = std::uint8_t(next);
    m.subType = std::uint8_t(subType);
    m.count = std::uint8_t(n);
    // Play type 1 stands for any play, and 0 for a pass.
    m.playType = n == 0 ? 0 : 1;
    for (int i = 0; i < n; ++i)
        m.cards[std::size_t(i)] = std::uint32_t(((3 + i) << 8) | 1);
    return m;
}

} // namespace

TEST(TurnRecords, AnotherSeatsPlayIsKeptAsTheOneToBeat)
{
    TurnRecords r;
    // Flag 2 maps to position 1. Three cards are laid and 13 - 3 leave 10.
    const TurnView view = r.Decide(Play(2, 4, 3));
    ASSERT_TRUE(view.Played);
    EXPECT_EQ(view.Play.Position, 1);
    EXPECT_EQ(view.Play.First, 0);
    EXPECT_EQ(view.Play.Laid, 3);
    EXPECT_EQ(view.Play.Left, 10);
    EXPECT_EQ(r.Table.Seats[1].HandCount, 10);
    EXPECT_EQ(r.Table.Seats[1].NextImage, 3);
    EXPECT_EQ(r.Table.TableCards[1][TableCardCountRow], 3);
    EXPECT_EQ(r.Table.LastPlayCount, 3);
    EXPECT_EQ(r.Table.LastPlayType, 1);
    EXPECT_EQ(r.Table.SpeakingPosition, 1);
    EXPECT_FALSE(r.Table.OwnTurn);
    EXPECT_FALSE(view.OwnTurn);
    EXPECT_TRUE(r.Pump.PlayCountdown.Flag);
    EXPECT_EQ(r.Table.Countdown, 20);
}

TEST(TurnRecords, TheOwnTurnShowsItsButtonsByTheTurnsKind)
{
    const struct {
        int subType;
        OwnTurnView::Buttons shown;
        bool mustLead;
    } cases[] = {{0, OwnTurnView::Buttons::All, false},
                 {wire::TurnNewTrick, OwnTurnView::Buttons::Lead, true},
                 {wire::TurnClearOnly, OwnTurnView::Buttons::All, false},
                 {wire::TurnHandOver, OwnTurnView::Buttons::None, false}};
    for (const auto& c : cases) {
        TurnRecords r;
        // Preset to 2, so the test can see the turn reset it to 0 whenever buttons show and keep
        // it when none do.
        r.Play.HintIndex = 2;
        const TurnView view = r.Decide(Play(8, 1, 0, c.subType));
        EXPECT_TRUE(view.OwnTurn) << c.subType;
        EXPECT_EQ(view.Own.Shown, c.shown) << c.subType;
        EXPECT_EQ(r.Table.MustLead, c.mustLead) << c.subType;
        EXPECT_TRUE(r.Table.OwnTurn && r.Table.PlayPending && r.Table.PlayEnabled) << c.subType;
        EXPECT_EQ(r.Play.HintIndex, c.shown == OwnTurnView::Buttons::None ? 2 : 0) << c.subType;
    }
}

TEST(TurnRecords, EachSeatPlayingItsLastCardTakesTheNextFinishingPlace)
{
    TurnRecords r;
    // Flag 2 holds one card and takes place 0. Flag 4 plays one of 13, does not finish and gets
    // -1. Flag 8 plays both of its 2 cards and takes place 1, so two seats have finished.
    r.Table.Seats[1].HandCount = 1;
    r.Table.Seats[3].HandCount = 2;
    EXPECT_EQ(r.Decide(Play(2, 4, 1)).Play.FinishMark, 0);
    EXPECT_EQ(r.Decide(Play(4, 8, 1)).Play.FinishMark, -1);
    EXPECT_EQ(r.Decide(Play(8, 1, 2)).Play.FinishMark, 1);
    EXPECT_EQ(r.Table.FinishCount, 2);
}

TEST(TurnRecords, APassAfterAPlayHidesThatSeatsCardsAndShowsItsBubble)
{
    TurnRecords r;
    r.Decide(Play(2, 4, 2));
    // The same seat passes after its pair. The view hides its cards and shows its bubble, and the
    // listed count for position 1 still reads 2.
    const TurnView pass = r.Decide(Play(2, 4, 0));
    EXPECT_TRUE(pass.HideActorCards);
    EXPECT_TRUE(pass.PassBubble);
    EXPECT_FALSE(pass.Played);
    EXPECT_EQ(pass.Listed[1][TableCardCountRow], 2);
}
