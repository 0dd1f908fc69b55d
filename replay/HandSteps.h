// What tolvane-replay feeds the client's dispatcher, worked out from a hand file alone: the
// packets in order as the bottom seat's client would have received them, and where each play
// ends. Plain data, no window.
#pragma once

#include "replay/Namespace.h"
#include "wire/HandFile.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tolvane::replay
{

struct HandSteps {
    // Every packet to dispatch, in order.
    std::vector<wire::Packet> packets;
    // The time of each packet, milliseconds after the start of the hand.
    std::vector<std::uint32_t> times;
    // plays[k]: the number of packets dispatched once play k+1 (a play or a pass) is on the
    // table. Position 0 is the deal; position plays.size() + 1 is the end, results included.
    std::vector<std::size_t> plays;
    std::uint8_t viewFlag = 1;
    std::array<std::vector<std::uint32_t>, wire::HandFileSeats> dealt;

    int PlayCount() const { return int(plays.size()); }
    int EndPosition() const { return PlayCount() + 1; }
    // How many packets are dispatched to show position n (clamped to 0..EndPosition()).
    std::size_t PacketsAt(int n) const;
};

// The bottom seat's client's view of the hand: the recorded player infos and deal addressed to
// the bottom seat (a watcher's deal names card counts only, so the deal is rebuilt from the dealt
// cards), a player info made from the file's names for a seat the recording has none of, then
// what the message table says a kept hand holds: the plays, the public chat and the results.
// Anything else (departures, ready marks, a game-over notice) is left out. Gives an error when the
// deal cannot be shown.
bool BuildHandSteps(const wire::HandFile& hand, HandSteps& steps, std::string& error);

} // namespace tolvane::replay
