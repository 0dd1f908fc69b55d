/*
 * Pure functions for the end of a hand. ScoreHand scores it with HandScoring and then charges each
 * seat that ran away the largest loss. It recomputes places when that happens and applies the
 * outcomes to the starting profiles. ResultPackets turns those outcomes and profiles into one
 * encoded result per seat.
 */
#include "server/table/HandResults.h"

#include "server/table/CardDeck.h"
#include "server/table/Namespace.h"
#include "wire/ServerMessages.h"

#include <algorithm>
#include <cstdlib>

namespace tolvane::server::table
{

namespace
{

constexpr std::size_t MaxHeld = 14; // a dealt hand, the most a seat can still hold

} // namespace

// Example: 50 coins with a coinChange of -120 leaves 0. A delta of exactly 0 counts as neither a
// win nor a loss.
PlayerProfile ApplyOutcome(const PlayerProfile& before, const HandScoring::SeatOutcome& o)
{
    PlayerProfile p = before;
    p.coins = std::max<std::int64_t>(0, p.coins + o.coinChange);
    if (o.delta > 0)
        ++p.wins;
    else if (o.delta < 0)
        ++p.losses;
    p.scorePoints = std::max<std::int64_t>(0, p.scorePoints + o.delta);
    p.level = PlayerProfile::LevelForScore(p.scorePoints);
    return p;
}

ScoredHand ScoreHand(const FinishedHand& hand)
{
    std::array<int, 4> left{};
    for (int i = 0; i < 4; ++i)
        left[i] = CardDeck::PointsOf(hand.remaining[i]);
    ScoredHand out;
    out.outcomes = HandScoring::Score(hand.trickPoints, left, hand.finishOrder, hand.stake);
    bool charged = false;
    for (int i = 0; i < 4; ++i) {
        if (!hand.ranAway[i])
            continue;
        HandScoring::SeatOutcome& o = out.outcomes[i];
        // A runaway scores as last out with no card points: final score -20 and delta -45. It pays
        // MaxLoss, which is 450 coins at a stake of 10, with no deduction.
        o.finalScore = HandScoring::BonusFor(4);
        o.delta = o.finalScore - HandScoring::Par;
        o.total = std::uint64_t(HandScoring::MaxLoss(hand.stake));
        o.deduction = 0;
        o.finalAmount = o.total;
        o.coinChange = -HandScoring::MaxLoss(hand.stake);
        charged = true;
    }
    // Places are recomputed only when a runaway's final score was replaced; the rule is the same
    // one HandScoring uses.
    if (charged) {
        for (HandScoring::SeatOutcome& o : out.outcomes) {
            o.place = 1;
            for (const HandScoring::SeatOutcome& other : out.outcomes)
                o.place += other.finalScore > o.finalScore ? 1 : 0;
        }
    }
    for (int i = 0; i < 4; ++i)
        out.profiles[i] = ApplyOutcome(hand.profiles[i], out.outcomes[i]);
    return out;
}

std::array<wire::Packet, 4> ResultPackets(const FinishedHand& hand, const ScoredHand& scored)
{
    std::array<wire::Packet, 4> out;
    for (int i = 0; i < 4; ++i) {
        const HandScoring::SeatOutcome& o = scored.outcomes[i];
        const std::vector<rules::CardWord>& cards = hand.remaining[i];
        wire::HandResult r;
        // One bit per seat: seat 2 gives 0x04.
        r.seatFlag = std::uint8_t(1 << i);
        r.stake = hand.stake;
        r.moneyKind = 1; // coins
        // At most 14 remaining cards are sent, and only that many are copied.
        r.count = std::uint8_t(std::min<std::size_t>(cards.size(), MaxHeld));
        std::copy_n(cards.begin(), r.count, r.remaining.begin());
        r.finishOrder = std::uint8_t(o.finishOrder);
        r.cardPoints = std::uint8_t(o.cardPoints);
        // Magnitude and sign are sent apart: sign 2 is negative, 1 is zero or more. Outcome 1 is a
        // win, 2 a loss, 3 even.
        r.finalScoreSize = std::uint8_t(std::abs(o.finalScore));
        r.sign = o.finalScore < 0 ? 2 : 1;
        r.place = std::uint8_t(o.place);
        r.deltaSize = std::uint8_t(std::abs(o.delta));
        r.outcome = o.delta > 0 ? 1 : (o.delta < 0 ? 2 : 3);
        r.total = o.total;
        r.finalAmount = o.finalAmount;
        // Uses the scored profile, so the level is the one after the hand.
        r.level = std::uint8_t(scored.profiles[i].level);
        out[i] = wire::EncodeHandResult(r);
    }
    return out;
}

} // namespace tolvane::server::table
