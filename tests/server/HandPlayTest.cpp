// The trick engine by tables of hands: each step a play or a pass in, the Turn it makes (or its
// refusal) out, and at the end the points, the order out and whose turn it is.
#include "server/table/HandPlay.h"

#include "server/table/CardDeck.h"
#include "wire/Commands.h"

#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::server::table;

namespace
{

// Diamonds by rank (id = rank − 4); the point cards 5, 10 and K are worth 5, 10 and 10.
enum : int { D4 = 0, D5, D6, D7, D8, D9, D10, DJ, DQ, DK, DA };
constexpr int Refused = -2;
constexpr int Ordinary = wire::TurnOrdinary;
constexpr int NewTrick = wire::TurnNewTrick;
constexpr int HandOver = wire::TurnHandOver;

struct TrickStep {
    int seat;
    std::vector<int> ids; // none: a pass
    int subType;          // Refused when the move must be refused
    int next = -1;
    int trickPoints = 0;
    int totalSeat = -1; // -1: the actor's own total
    int totalPoints = 0;
};

struct TrickCase {
    const char* name;
    std::array<std::vector<int>, 4> hands;
    int leader;
    std::vector<TrickStep> steps;
    int actor; // after the last step
    std::array<int, 4> points;
    std::array<int, 4> finishOrder;
};

std::array<std::vector<rules::CardWord>, 4> DealIds(const std::array<std::vector<int>, 4>& ids)
{
    std::array<std::vector<rules::CardWord>, 4> hands;
    for (std::size_t seat = 0; seat < 4; ++seat) {
        for (const int id : ids[seat])
            hands[seat].push_back(CardDeck::WordOf(id));
    }
    return hands;
}

} // namespace

TEST(HandPlay, TricksByTable)
{
    const std::array<std::vector<int>, 4> four{
        std::vector<int>{D4, D6}, {D5, D7}, {D10, D8}, {DK, D9}};
    const std::vector<TrickCase> cases{
        {"the last play takes the trick once every other seat has passed",
         four,
         0,
         {{0, {D4}, Ordinary, 1, 0},
          {1, {D5}, Ordinary, 2, 5},
          {2, {D10}, Ordinary, 3, 15},
          {3, {}, Ordinary, 0, 15},
          {0, {}, Ordinary, 1, 15},
          {1, {}, NewTrick, 2, 0, 2, 15}},
         2,
         {0, 0, 15, 0},
         {0, 0, 0, 0}},
        {"refused moves change nothing",
         four,
         0,
         {{1, {D5}, Refused},     // not its turn
          {0, {}, Refused},       // the leader may not pass
          {0, {DK}, Refused},     // a card it does not hold
          {0, {D4, D4}, Refused}, // one card twice
          {0, {D4, D6}, Refused}, // no combination
          {0, {D6}, Ordinary, 1, 0},
          {1, {D5}, Refused}, // does not beat the 6
          {1, {D7}, Ordinary, 2, 0}},
         2,
         {0, 0, 0, 0},
         {0, 0, 0, 0}},
        {"a seat out of cards is skipped, and the lead passes on from a taker that went out",
         {std::vector<int>{DK}, {D4, D5}, {D6, D7}, {D8, D9}},
         0,
         {{0, {DK}, Ordinary, 1, 10},
          {1, {}, Ordinary, 2, 10},
          {2, {}, Ordinary, 3, 10},
          {3, {}, NewTrick, 1, 0, 0, 10}},
         1,
         {10, 0, 0, 0},
         {1, 0, 0, 0}},
        {"turns skip a seat that went out in the middle of a trick",
         {std::vector<int>{D4, DJ}, {D5}, {D6, DQ}, {D7, DA}},
         1,
         {{1, {D5}, Ordinary, 2, 5},
          {2, {D6}, Ordinary, 3, 5},
          {3, {D7}, Ordinary, 0, 5},
          {0, {DJ}, Ordinary, 2, 5},
          {2, {}, Ordinary, 3, 5},
          {3, {}, NewTrick, 0, 0, 0, 5}},
         0,
         {5, 0, 0, 0},
         {0, 1, 0, 0}},
        {"the third seat out ends the hand and takes the open trick",
         {std::vector<int>{D4}, {D5}, {D10}, {DK, D6}},
         0,
         {{0, {D4}, Ordinary, 1, 0},
          {1, {D5}, Ordinary, 2, 5},
          {2, {D10}, HandOver, 3, 15, 2, 15},
          {3, {DK}, Refused}},
         -1,
         {0, 0, 15, 0},
         {1, 2, 3, 0}},
    };
    for (const TrickCase& c : cases) {
        SCOPED_TRACE(c.name);
        HandPlay play;
        play.deal(DealIds(c.hands), c.leader);
        const HandPlay::Move opening = play.opening();
        EXPECT_EQ(opening.subType, NewTrick);
        EXPECT_EQ(opening.actor, c.leader);
        EXPECT_EQ(opening.next, c.leader);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const TrickStep& s = c.steps[i];
            SCOPED_TRACE(testing::Message() << "step " << i);
            const int before = play.actor();
            const std::optional<HandPlay::Move> move =
                s.ids.empty() ? play.pass(s.seat) : play.play(s.seat, s.ids);
            if (s.subType == Refused) {
                EXPECT_FALSE(move);
                EXPECT_EQ(play.actor(), before);
                continue;
            }
            ASSERT_TRUE(move);
            EXPECT_EQ(move->subType, s.subType);
            EXPECT_EQ(move->actor, s.seat);
            EXPECT_EQ(move->next, s.next);
            EXPECT_EQ(move->count, int(s.ids.size()));
            EXPECT_EQ(move->trickPoints, s.trickPoints);
            const int totalSeat = s.totalSeat >= 0 ? s.totalSeat : s.seat;
            EXPECT_EQ(move->totalSeat, totalSeat);
            EXPECT_EQ(move->totalPoints, s.totalSeat >= 0 ? s.totalPoints : play.points(s.seat));
        }
        EXPECT_EQ(play.actor(), c.actor);
        EXPECT_EQ(play.over(), c.actor < 0);
        for (int seat = 0; seat < 4; ++seat) {
            EXPECT_EQ(play.points(seat), c.points[std::size_t(seat)]) << "seat " << seat;
            EXPECT_EQ(play.finishOrder(seat), c.finishOrder[std::size_t(seat)]) << "seat " << seat;
        }
    }
}

TEST(HandPlay, APlayIsReadInHandOrderAndLeavesTheHand)
{
    // A pair given high card first is still a pair; the cards leave the hand, sorted in the Turn.
    HandPlay play;
    play.deal(DealIds({std::vector<int>{D8, D8 + 13, D4}, {D9, D9 + 13}, {D5}, {D6}}), 0);
    const std::optional<HandPlay::Move> pair = play.play(0, std::vector<int>{D8 + 13, D8});
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->playType, rules::Pair);
    EXPECT_EQ(play.hand(0).size(), 1u);
    EXPECT_FALSE(play.play(1, std::vector<int>{D9}));         // a single does not answer a pair
    EXPECT_TRUE(play.play(1, std::vector<int>{D9, D9 + 13})); // a higher pair does
    EXPECT_EQ(play.lastType(), rules::Pair);
    EXPECT_EQ(play.finishOrder(1), 1);
}
