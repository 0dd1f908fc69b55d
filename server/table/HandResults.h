// The end of a hand without the table: what the seats hold when it ends, what it does to each
// player, and the result packets that announce it. Pure, so each is tested by tables of cases.
#pragma once

#include "rules/rules.h"
#include "server/table/HandScoring.h"
#include "server/table/Namespace.h"
#include "server/table/PlayerProfile.h"
#include "wire/Packet.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tolvane::server::table
{

struct FinishedHand {
    std::array<int, 4> trickPoints{};
    std::array<std::vector<rules::CardWord>, 4> remaining; // cards still held, hand order
    std::array<int, 4> finishOrder{};                      // 1..4; 4 for the seat left holding
    std::array<PlayerProfile, 4> profiles;                 // before the hand
    std::uint32_t stake = 10;
    std::array<bool, 4> ranAway{}; // left mid-hand; a bot played on for them
};

struct ScoredHand {
    std::array<HandScoring::SeatOutcome, 4> outcomes{};
    std::array<PlayerProfile, 4> profiles; // after the hand
};

// Coins and score never drop below zero; the level follows the score.
PlayerProfile ApplyOutcome(const PlayerProfile& before, const HandScoring::SeatOutcome& outcome);
// A seat that ran away is charged the largest loss a hand can cost, whatever its stand-in made of
// the cards: leaving must never pay better than playing on.
ScoredHand ScoreHand(const FinishedHand& hand);
// One HandResult (9) per seat, in seat order; `scored` may hold what storage kept.
std::array<wire::Packet, 4> ResultPackets(const FinishedHand& hand, const ScoredHand& scored);

} // namespace tolvane::server::table
