// One seat has played or passed; the next seat is to act.
#pragma once

class MainForm;
namespace wire
{
struct Packet;
}

void OnTurn(MainForm& f, const wire::Packet& p); // command 6

// Turn sub-types.
inline constexpr int TurnOpensTrick = 1;  // trick over; the next seat leads and may not pass
inline constexpr int TurnClearsTable = 9; // the table is cleared only
inline constexpr int TurnEndsHand = 10;   // as 1, but no turn buttons
