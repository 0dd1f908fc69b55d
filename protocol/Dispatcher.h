// The one entry point for every packet the server sends.
#pragma once

class ProtocolForm;
namespace wire
{
struct Packet;
}

// Keeps the session token, logs the packet when the log is on, and runs its handler.
void DispatchPacket(ProtocolForm& f, const wire::Packet& p);
