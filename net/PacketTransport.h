// The byte side of the game connection: the receive and send rings, the proxy reply buffer, the
// chat text waiting for its packet, the session token and the packet log.
#pragma once

#include "wire/Packet.h"

#include <QFile>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

inline constexpr std::uint32_t RingSize = 34816; // 128 packets
inline constexpr std::uint32_t ProxyReplySize = 1024;
static_assert(RingSize % wire::PacketSize == 0, "a packet must never straddle the end of a ring");

struct PacketTransport {
    std::array<std::uint8_t, RingSize> ReceiveRing{};
    std::uint32_t ReceiveWrite = 0;
    std::uint32_t ReceiveRead = 0; // always a multiple of wire::PacketSize
    std::array<std::uint8_t, RingSize> SendRing{};
    std::uint32_t SendWrite = 0;
    std::uint32_t SendRead = 0;

    // True: received bytes are game packets. False: a proxy handshake owns them.
    bool PacketMode = false;
    std::array<std::uint8_t, ProxyReplySize> ProxyReplyBuffer{};
    std::uint32_t ProxyReplyWrite = 0;
    std::uint32_t ProxyReplyRead = 0;

    QString PendingChatText; // consumed by the next chat packet queued
    std::array<std::uint8_t, 2> SessionToken{};
    wire::Packet ReceivePacket; // the packet being dispatched

    bool PacketLogEnabled = false; // TOLVANE_PACKET_LOG=1
    std::unique_ptr<QFile> PacketLog;
};
