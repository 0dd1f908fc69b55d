// The one entry point for every packet the server sends.
#pragma once

#include "protocol/ClientRecords.h"
#include "protocol/Namespace.h"
#include "protocol/PacketDecision.h"
#include "wire/HandlerStatus.h"

namespace wire
{
struct Packet;
}

namespace tolvane::protocol
{

struct ClientParts;

// Keeps the session token, logs the packet when the log is on, looks its code up in the message
// table (wire/Messages.h), decides it on the records with that row's handler (PacketHandlers.h)
// and shows what was decided. A code no row names, or one the client ignores, is Ignored and
// changes nothing else. A packet its handler finds malformed brings the hall's window back (the
// table's records stay as they were).
wire::HandlerStatus DispatchPacket(const ClientParts& c, const wire::Packet& p);

// The dispatcher's two steps. DecidePacket decodes and checks the whole packet and changes only
// the records (none for a packet it ignores or finds malformed); ApplyDecision shows a handled
// packet on the window and the parts beside it.
PacketDecision DecidePacket(const ClientRecords& r, const wire::Packet& p);
void ApplyDecision(const ClientParts& c, const PacketDecision& d);
ClientRecords RecordsOf(const ClientParts& c);

} // namespace tolvane::protocol
