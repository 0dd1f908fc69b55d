// The end of a hand as pure functions: what it does to each profile and what the result packets
// say, by tables of cases.
#include "server/table/HandResults.h"

#include "server/table/CardDeck.h"
#include "wire/ServerMessages.h"

#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::server::table;

namespace
{

// The level is derived from the score, so the profiles a case starts from are consistent with each
// other.
PlayerProfile Profile(std::int64_t coins, std::int64_t score)
{
    PlayerProfile p;
    p.coins = coins;
    p.scorePoints = score;
    p.level = PlayerProfile::LevelForScore(score);
    return p;
}

struct Standing {
    std::int64_t coins;
    std::int64_t score;
    int wins;
    int losses;
    int level;
};

} // namespace

TEST(HandResults, ScoreHandAppliesEachOutcomeToItsProfile)
{
    // Seat 3 is left holding a 5 and a 10 (15 points, ids 1 and 6), which go to seat 1, first out.
    const std::vector<rules::CardWord> held{CardDeck::WordOf(1), CardDeck::WordOf(6)};
    // The third case's numbers rest on these two cards making 15 points.
    ASSERT_EQ(CardDeck::PointsOf(held), 15);
    struct Case {
        const char* name;
        std::array<int, 4> trick;
        std::array<int, 4> order;
        std::vector<rules::CardWord> lastHeld;
        std::array<PlayerProfile, 4> before;
        std::array<Standing, 4> after;
        // Nobody ran unless a case says so.
        std::array<bool, 4> ran{};
    };
    // Stake 10 throughout. In the first case the losers pay 150 and 350, while the winners gain
    // 340 and 146: 486 of the 500 paid. In the second case coins and score stop at zero, so 100
    // coins less 150 ends at 0, and score 125 is level 2, 214 level 3, 3865 level 39. In the third
    // case seat 1's 20 plus the 15 held make 35, equal to seat 2, and seat 2's 35 against par
    // changes nothing. In the fourth case the runner loses 450, more than the seat with 10 points.
    const Case cases[] = {
        {"wins pay less the deduction, losses in full",
         {40, 30, 20, 10},
         {1, 2, 3, 4},
         {},
         {Profile(1000, 0), Profile(1000, 0), Profile(1000, 0), Profile(1000, 0)},
         {{{1340, 35, 1, 0, 1}, {1146, 15, 1, 0, 1}, {850, 0, 0, 1, 1}, {650, 0, 0, 1, 1}}}},
        {"coins and score stop at zero; the level follows the score",
         {40, 30, 20, 10},
         {1, 2, 3, 4},
         {},
         {Profile(0, 90), Profile(10, 199), Profile(100, 10), Profile(349, 3900)},
         {{{340, 125, 1, 0, 2}, {156, 214, 1, 0, 3}, {0, 0, 0, 1, 1}, {0, 3865, 0, 1, 39}}}},
        {"points left in hand go to the first out; a score of par is a draw",
         {30, 20, 35, 0},
         {2, 1, 3, 4},
         held,
         {Profile(1000, 500), Profile(1000, 500), Profile(1000, 500), Profile(1000, 500)},
         {{{1146, 515, 1, 0, 6}, {1291, 530, 1, 0, 6}, {1000, 500, 0, 0, 6}, {550, 455, 0, 1, 5}}}},
        {"a runner pays the largest loss though its stand-in went out first with the most",
         {40, 30, 20, 10},
         {1, 2, 3, 4},
         {},
         {Profile(1000, 500), Profile(1000, 500), Profile(1000, 500), Profile(1000, 500)},
         {{{550, 455, 0, 1, 5}, {1146, 515, 1, 0, 6}, {850, 485, 0, 1, 5}, {650, 465, 0, 1, 5}}},
         {true, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FinishedHand hand;
        hand.trickPoints = c.trick;
        hand.finishOrder = c.order;
        // Only seat 3 is left holding cards.
        hand.remaining[3] = c.lastHeld;
        hand.profiles = c.before;
        hand.stake = 10;
        hand.ranAway = c.ran;
        const ScoredHand scored = ScoreHand(hand);
        std::int64_t points = 0;
        for (int i = 0; i < 4; ++i) {
            const PlayerProfile& p = scored.profiles[i];
            const Standing& want = c.after[i];
            EXPECT_EQ(p.coins, want.coins) << "seat " << i;
            EXPECT_EQ(p.scorePoints, want.score) << "seat " << i;
            EXPECT_EQ(p.wins, want.wins) << "seat " << i;
            EXPECT_EQ(p.losses, want.losses) << "seat " << i;
            EXPECT_EQ(p.level, want.level) << "seat " << i;
            // The deltas cancel only when nobody ran, as the check below the loop states.
            points += scored.outcomes[i].delta;
            if (c.ran[i])
                EXPECT_EQ(scored.outcomes[i].place, 4) << "seat " << i;
        }
        // A runner's charge beyond what the cards made goes to nobody.
        if (c.ran == std::array<bool, 4>{})
            EXPECT_EQ(points, 0) << "points won and lost balance";
    }
}

TEST(HandResults, ResultPacketsCarryEachSeatsOutcome)
{
    FinishedHand hand;
    hand.trickPoints = {30, 20, 35, 0};
    hand.finishOrder = {2, 1, 3, 4};
    for (int id = 0; id < 16; ++id) // more than a packet carries: the first fourteen go
        hand.remaining[3].push_back(CardDeck::WordOf(id));
    hand.stake = 20;
    ScoredHand scored = ScoreHand(hand);
    // Set after scoring, so the packet must take the level from the scored profile rather than
    // work it out again.
    scored.profiles[1].level = 17; // as storage kept it
    const std::array<wire::Packet, 4> packets = ResultPackets(hand, scored);
    struct Row {
        int sign;
        int outcome;
        int place;
        int count;
    };
    // Sign, outcome, place and count of cards left for seats 0 to 3. Only seat 3 holds cards: 16
    // of them, capped at 14.
    const Row rows[] = {{1, 1, 2, 0}, {1, 1, 1, 0}, {1, 3, 3, 0}, {2, 2, 4, 14}};
    for (int i = 0; i < 4; ++i) {
        const std::optional<wire::HandResult> r = wire::DecodeHandResult(packets[i]);
        ASSERT_TRUE(r) << "seat " << i;
        const HandScoring::SeatOutcome& o = scored.outcomes[i];
        EXPECT_EQ(r->seatFlag, 1 << i);
        EXPECT_EQ(r->stake, 20u);
        EXPECT_EQ(r->moneyKind, 1);
        EXPECT_EQ(r->finishOrder, o.finishOrder);
        EXPECT_EQ(r->cardPoints, o.cardPoints);
        // The packet carries magnitudes; the sign travels in its own field.
        EXPECT_EQ(r->finalScoreSize, std::abs(o.finalScore));
        EXPECT_EQ(r->deltaSize, std::abs(o.delta));
        EXPECT_EQ(r->total, o.total);
        EXPECT_EQ(r->finalAmount, o.finalAmount);
        EXPECT_EQ(r->level, scored.profiles[i].level);
        EXPECT_EQ(r->sign, rows[i].sign) << "seat " << i;
        EXPECT_EQ(r->outcome, rows[i].outcome) << "seat " << i;
        EXPECT_EQ(r->place, rows[i].place) << "seat " << i;
        ASSERT_EQ(r->count, rows[i].count) << "seat " << i;
        // The cards keep the order of the seat's remaining list.
        for (int k = 0; k < r->count; ++k)
            EXPECT_EQ(r->remaining[k], hand.remaining[i][k]);
    }
}
