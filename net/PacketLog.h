// The lines of the diagnostic packet log "\log.txt" (written by PacketTransport::Log): the label
// and the 272 byte values in decimal. Off unless TOLVANE_PACKET_LOG=1.
#pragma once

#include "net/Namespace.h"
#include "net/PacketTransport.h"
#include "wire/Packet.h"

namespace tolvane::net
{

bool PacketLogRequested(); // the environment switch
// The line written for packet, without the line break. Login credentials never appear in it.
QByteArray PacketLogLine(const wire::Packet& packet, PacketDirection direction);

} // namespace tolvane::net
