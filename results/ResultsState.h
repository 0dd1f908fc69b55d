// What the end of a hand keeps between its four result packets and across hands at one table.
#pragma once

#include "results/Namespace.h"
#include "wire/Packet.h"

#include <array>
#include <cstdint>

namespace tolvane::results
{

struct ResultsState {
    std::array<wire::Packet, 4> ResultPackets{}; // the current hand's results in arrival order
    std::int16_t ResultCount = 0;                // packets stored so far, 0..4
    // Bytes 8..11 of the fourth packet. Kept unsigned: the server's stake is an unsigned 32-bit
    // value and a signed one would show large stakes negative.
    std::uint32_t RoomStake = 0;
    std::array<double, 4> SessionTotals{}; // sum of final amounts per position at this table
    bool ScoreLoaded = false;              // the side windows' load step has run
    bool HeroLoaded = false;
    bool InformationLoaded = false;

    bool operator==(const ResultsState&) const = default;
};

} // namespace tolvane::results
