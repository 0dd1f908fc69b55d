// The client's handler of each message the message table (wire/Messages.h) marks as handled by
// the client: the dispatcher looks a packet's row up and runs that row's handler.
#pragma once

#include "protocol/ClientRecords.h"
#include "protocol/Namespace.h"
#include "protocol/PacketDecision.h"
#include "wire/Messages.h"

namespace tolvane::protocol
{

// Decides the packet on the records alone (check, then change) and returns what to show.
using PacketHandler = PacketDecision (*)(const ClientRecords& r, const wire::Packet& p);

// The handler of a message the client handles; nullptr for one it ignores or never receives.
PacketHandler HandlerOf(wire::MessageId id);

} // namespace tolvane::protocol
