// The 历史 board's replays: each hand of this session kept as a hand file in the client's folder
// (hands/, emptied when the first hand of a session is kept), and tolvane-replay started on the
// chosen one in a process of its own, so that nothing of the table in play is touched.
#pragma once

#include "results/Namespace.h"
#include "table/Forward.h"

namespace wire
{
struct Packet;
}

namespace tolvane::results
{

struct ResultsParts;

// A packet its handler took: the hand tape keeps it; at a hand's fourth result the hand is
// written and its file belongs to the board's newest line.
void KeepReceivedPacket(ResultsParts& results, const TableForm& f, const wire::Packet& packet);
// The board's line index (-1 for none): its hand in tolvane-replay. False when that hand was not
// kept or the program could not start; the board then says so.
bool ReplayChosenHand(ResultsParts& results, int index);

} // namespace tolvane::results
