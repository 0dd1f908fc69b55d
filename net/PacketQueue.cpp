/*
 * Handles the rings through free functions on the MainForm's transport. QueuePacket writes a
 * packet's bytes into SendRing and arms the pump's send step, OnDataArrival copies socket bytes
 * into ReceiveRing or the proxy reply buffer, and the pump takes whole 272-byte packets out. Read
 * and write positions run modulo RingSize, and the byte count between them is (write + RingSize -
 * read) % RingSize.
 */
#include "net/PacketQueue.h"

#include "app/MainForm.h"
#include "app/PumpState.h"
#include "lobby/LobbyLink.h"
#include "net/ModProxy.h"
#include "net/PacketLog.h"
#include "platform/ProgramExit.h"
#include "wire/ClientMessages.h"
#include "wire/Text.h"

void QueuePacket(PacketTransport& t, PumpSchedule& sendPending, wire::Packet& packet)
{
    // Chat text is filled in at queue time from PendingChatText, which is then cleared so the same
    // text is not sent twice.
    if (packet.CommandCode() == wire::CmdChat) {
        if (t.PendingChatText.isEmpty())
            return;
        // The text and zeros to the end of the packet: 100 characters take 200 bytes at most.
        wire::WriteSingleByteText(packet, wire::TextOffset, wire::PacketSize - wire::TextOffset,
                                  wire::EncodeAnsiLimited(t.PendingChatText, wire::ChatMaxChars));
        t.PendingChatText.clear();
    }
    for (std::uint8_t b : packet.bytes) {
        t.SendRing[t.SendWrite] = b;
        t.SendWrite = (t.SendWrite + 1) % RingSize;
    }
    sendPending.Arm();
    if (t.PacketLogEnabled)
        WritePacketLog(t, packet, PacketDirection::Sent);
}

void QueuePacket(MainForm& f, wire::Packet& packet)
{
    QueuePacket(f.Transport, f.Pump.SendPending, packet);
}

std::uint32_t UnreadBytes(const PacketTransport& t)
{
    // Adding RingSize keeps the unsigned difference from going below zero: write 10 and read
    // RingSize - 262 give 272.
    return (t.ReceiveWrite + RingSize - t.ReceiveRead) % RingSize;
}

std::uint32_t QueuedBytes(const PacketTransport& t)
{
    return (t.SendWrite + RingSize - t.SendRead) % RingSize;
}

bool AppendReceived(PacketTransport& t, std::span<const std::uint8_t> bytes)
{
    for (std::uint8_t b : bytes) {
        t.ReceiveRing[t.ReceiveWrite] = b;
        t.ReceiveWrite = (t.ReceiveWrite + 1) % RingSize;
        // Equal positions after a write mean the ring has wrapped onto unread data; OnDataArrival
        // treats false as the end of the program.
        if (t.ReceiveWrite == t.ReceiveRead)
            return false;
    }
    return true;
}

bool AppendProxyReply(PacketTransport& t, std::span<const std::uint8_t> bytes)
{
    for (std::uint8_t b : bytes) {
        t.ProxyReplyBuffer[t.ProxyReplyWrite % ProxyReplySize] = b;
        t.ProxyReplyWrite = (t.ProxyReplyWrite + 1) % ProxyReplySize;
        if (t.ProxyReplyWrite == t.ProxyReplyRead % ProxyReplySize)
            return false;
    }
    return true;
}

bool TakeReceivedPacket(PacketTransport& t, wire::Packet& out)
{
    if (UnreadBytes(t) < wire::PacketSize)
        return false;
    // ReceiveRead moves in whole packets and the ring holds whole packets, so this never wraps.
    for (std::size_t i = 0; i < wire::PacketSize; ++i)
        out.bytes[i] = t.ReceiveRing[(t.ReceiveRead + i) % RingSize];
    t.ReceiveRead = (t.ReceiveRead + wire::PacketSize) % RingSize;
    return true;
}

bool TakeQueuedPacket(PacketTransport& t, wire::Packet& out)
{
    if (QueuedBytes(t) < wire::PacketSize)
        return false;
    // The copy follows the read position byte by byte, wrapping at the end of the ring.
    for (std::size_t i = 0; i < wire::PacketSize; ++i) {
        out.bytes[i] = t.SendRing[t.SendRead];
        t.SendRead = (t.SendRead + 1) % RingSize;
    }
    return true;
}

void ClearRings(PacketTransport& t)
{
    t.ReceiveRead = t.ReceiveWrite = 0;
    t.SendRead = t.SendWrite = 0;
}

void OnDataArrival(MainForm& f, qint64)
{
    const QByteArray data = f.Winsock1->GetData();
    const std::span<const std::uint8_t> bytes(
        reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size()));
    PacketTransport& t = f.Transport;
    if (t.PacketMode) {
        if (!AppendReceived(t, bytes)) {
            // The hall window is restored before the program ends, so the user is not left without
            // it.
            RestoreLobby(f);
            platform::ExitProgram(0);
            return;
        }
        f.Pump.ReceivePending.Arm();
    } else {
        if (!AppendProxyReply(t, bytes)) {
            RestoreLobby(f);
            platform::ExitProgram(0);
            return;
        }
        // Each arrival during the handshake lets OnProxyReply judge the buffered reply at once.
        OnProxyReply(f);
    }
}
