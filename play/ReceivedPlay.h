// A play coming back from the server inside a turn message, the own one included.
#pragma once

struct AudioParts;
class TableForm;
namespace wire
{
struct Turn;
}

// Records the play as the one to beat and lays another seat's cards out at its place.
void ShowReceivedPlay(AudioParts& audio, TableForm& f, const wire::Turn& m);

// Sub-types of the Turn message (command 6).
inline constexpr int TurnOpensTrick = 1;  // trick over; the next seat leads and may not pass
inline constexpr int TurnClearsTable = 9; // the table is cleared only
inline constexpr int TurnEndsHand = 10;   // as 1, but no turn buttons
