/*
 * Scores a hand from trick points, points left in hands, finish order and stake. Each seat gets
 * its card points, a final score with the finishing bonus, a delta from Par, and a coin amount.
 * Places are added last, from the final scores.
 */
#include "server/table/HandScoring.h"

#include "server/table/Namespace.h"

#include <cstdlib>

namespace tolvane::server::table
{

int HandScoring::BonusFor(int finishOrder)
{
    switch (finishOrder) {
    case 1:
        return 20;
    case 2:
        return 10;
    case 3:
        return -10;
    default:
        return -20;
    }
}

std::int64_t HandScoring::MaxLoss(std::uint32_t stake)
{
    // The worst case is no card points and going out last: (25 + 20) × stake, so 450 coins at a
    // stake of 10.
    return static_cast<std::int64_t>(Par - BonusFor(4)) * stake;
}

std::array<HandScoring::SeatOutcome, 4>
HandScoring::Score(const std::array<int, 4>& trickPoints,
                   const std::array<int, 4>& pointsLeftInHand,
                   const std::array<int, 4>& finishOrder, std::uint32_t stake)
{
    std::array<SeatOutcome, 4> out{};
    // Adds up the points left in every hand; all of it goes to the seat that finished first.
    int leftover = 0;
    int first = 0;
    for (int s = 0; s < 4; ++s) {
        leftover += pointsLeftInHand[s];
        if (finishOrder[s] == 1)
            first = s;
    }
    for (int s = 0; s < 4; ++s) {
        SeatOutcome& o = out[s];
        o.finishOrder = finishOrder[s];
        o.cardPoints = trickPoints[s] + (s == first ? leftover : 0);
        o.finalScore = o.cardPoints + BonusFor(o.finishOrder);
        o.delta = o.finalScore - Par;
        o.total = static_cast<std::uint64_t>(std::abs(o.delta)) * stake;
        if (o.delta > 0) {
            // Integer division rounds down. Delta 15 at stake 10 gives total 150, deduction 4 and
            // finalAmount 146.
            o.deduction = o.total * DeductionPercent / 100;
            o.finalAmount = o.total - o.deduction;
            o.coinChange = static_cast<std::int64_t>(o.finalAmount);
        } else {
            o.finalAmount = o.total;
            o.coinChange = -static_cast<std::int64_t>(o.total);
        }
    }
    // Seats with equal final scores share a place. Scores 40, 40, 20, 0 give places 1, 1, 3, 4.
    for (int s = 0; s < 4; ++s) {
        out[s].place = 1;
        for (int t = 0; t < 4; ++t) {
            if (out[t].finalScore > out[s].finalScore)
                ++out[s].place;
        }
    }
    return out;
}

} // namespace tolvane::server::table
