// The diagnostic packet log "\log.txt": one line per packet queued or received, the label and
// the 272 byte values in decimal. Off unless TOLVANE_PACKET_LOG=1.
#pragma once

#include "net/PacketTransport.h"
#include "wire/Packet.h"

enum class PacketDirection { Sent, Received };

bool PacketLogRequested(); // the environment switch
// Opens (truncating) the log in the program's directory; false when it cannot be opened.
bool OpenPacketLog(PacketTransport& t);
void WritePacketLog(PacketTransport& t, const wire::Packet& packet, PacketDirection direction);
void ClosePacketLog(PacketTransport& t);
// The line written for packet, without the line break. Login credentials never appear in it.
QByteArray PacketLogLine(const wire::Packet& packet, PacketDirection direction);
