// The one entry point for every packet the server sends.
#pragma once

#include "wire/HandlerStatus.h"

struct ClientParts;
namespace wire
{
struct Packet;
}

// Keeps the session token, logs the packet when the log is on, and runs its handler. A packet its
// handler finds malformed brings the hall's window back (the table's records stay as they were).
wire::HandlerStatus DispatchPacket(const ClientParts& c, const wire::Packet& p);
