// Screen side of the seat records.
#pragma once

class MainForm;

// A departed player: empties the seat record and profile fields (ClearSeatRecord) and the
// position's ready mark, avatar and name, coins and level captions.
void ClearSeat(MainForm& f, int position);
