#pragma once

#include "server/table/Namespace.h"
#include "server/table/PlayerProfile.h"
#include "wire/Packet.h"

namespace tolvane::server::table
{

// A player's PlayerInfo (20) as the table sends it, and as the hall's account question is
// answered: recipientFlag the receiver's own flag (0 for the public view), seatFlag the player's.
wire::Packet PlayerInfo(int recipientFlag, int seatFlag, const PlayerProfile& profile, bool ready);

} // namespace tolvane::server::table
