// Scores one finished hand. Seat arrays are indexed by seat number 0..3.
//
// Card points: each seat keeps the points of the tricks it took; the points left in the last
// seat's hand go to the seat that went out first, so the four always share all 100.
// Final score = card points + finishing bonus (+20, +10, −10, −20 for first .. last out).
// Points won or lost = final score − 25; they sum to zero over the table.
// Coins: a winner gains points × stake less 3% (rounded down), a loser pays points × stake.
#pragma once

#include "server/table/Namespace.h"

#include <array>
#include <cstdint>

namespace tolvane::server::table
{

class HandScoring
{
public:
    static constexpr int Par = 25;
    static constexpr int DeductionPercent = 3;

    struct SeatOutcome {
        int finishOrder = 0; // 1..4
        int cardPoints = 0;
        int finalScore = 0;
        int place = 0;                 // 1 + seats with a higher final score
        int delta = 0;                 // points won (+) or lost (−)
        std::uint64_t total = 0;       // |delta| × stake
        std::uint64_t finalAmount = 0; // after the deduction for a win
        std::uint64_t deduction = 0;
        std::int64_t coinChange = 0;
    };

    static int BonusFor(int finishOrder);
    // Largest loss a seat can take in one hand, in coins.
    static std::int64_t MaxLoss(std::uint32_t stake);
    static std::array<SeatOutcome, 4> Score(const std::array<int, 4>& trickPoints,
                                            const std::array<int, 4>& pointsLeftInHand,
                                            const std::array<int, 4>& finishOrder,
                                            std::uint32_t stake);
};

} // namespace tolvane::server::table
