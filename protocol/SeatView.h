// Screen side of the seat records.
#pragma once

#include "protocol/Namespace.h"
#include "table/Forward.h"

namespace tolvane::protocol
{

// A departed player: empties the seat record and profile fields (ClearSeatRecord) and the
// position's panel (ClearSeatPanel).
void ClearSeat(TableForm& f, int position);
// The position's ready mark, avatar and name, coins and level captions.
void ClearSeatPanel(TableForm& f, int position);

} // namespace tolvane::protocol
