// Moving packets through the rings: QueuePacket for everything sent through the pump, the
// socket's data-arrival handler, and the reads the pump does once per tick.
#pragma once

#include "net/PacketTransport.h"
#include "wire/Packet.h"

#include <QtGlobal>
#include <cstdint>
#include <span>

class MainForm;
struct PumpSchedule;

// Queues packet for sending on a later pump tick. A chat packet (command 19) takes its text from
// PendingChatText: empty text queues nothing; the first 100 characters go from offset 16 in GBK
// and the rest of the packet after them is zeroed. Arms SendPending; logs the packet when the
// log is on.
void QueuePacket(MainForm& f, wire::Packet& packet);
void QueuePacket(PacketTransport& t, PumpSchedule& sendPending, wire::Packet& packet);

// The data-arrival handler of Winsock1: reads every available byte into the receive ring (or the
// proxy reply buffer while a handshake runs). A full ring or buffer restores the lobby and ends
// the client.
void OnDataArrival(MainForm& f, qint64 bytesTotal);

std::uint32_t UnreadBytes(const PacketTransport& t); // in ReceiveRing
std::uint32_t QueuedBytes(const PacketTransport& t); // in SendRing
// Appends received bytes; false as soon as the ring becomes full (the byte that filled it is
// stored and the rest is not).
bool AppendReceived(PacketTransport& t, std::span<const std::uint8_t> bytes);
bool AppendProxyReply(PacketTransport& t, std::span<const std::uint8_t> bytes);
// One complete received packet into out; false (out untouched) with fewer than 272 unread bytes.
bool TakeReceivedPacket(PacketTransport& t, wire::Packet& out);
// One queued packet into out; false (out untouched) with fewer than 272 queued bytes.
bool TakeQueuedPacket(PacketTransport& t, wire::Packet& out);
// Empties both rings.
void ClearRings(PacketTransport& t);
