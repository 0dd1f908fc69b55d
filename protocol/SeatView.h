// Screen side of the seat records.
#pragma once

class ProtocolForm;

// A departed player: empties the seat record and profile fields (ClearSeatRecord) and the
// position's ready mark, avatar and name, coins and level captions.
void ClearSeat(ProtocolForm& f, int position);
