// The game connection: the socket, the receive and send rings, the proxy reply buffer and the
// packet log behind one small interface. The pump moves packets through it; handlers only queue
// packets and read what the pump hands them. Everything it finds on the stream (a packet came
// in, the peer closed, a ring overflowed) it reports as a signal; the layer above decides.
#pragma once

#include "net/Namespace.h"
#include "net/ProxyReply.h"
#include "platform/Winsock.h"
#include "wire/Packet.h"

#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>

namespace tolvane::net
{

inline constexpr std::uint32_t RingSize = 34816; // 128 packets
inline constexpr std::uint32_t ProxyReplySize = 1024;
static_assert(RingSize % wire::PacketSize == 0, "a packet must never straddle the end of a ring");

enum class PacketDirection { Sent, Received };

// Where the SOCKS 5 proxy is and what the handshake sends (checked before it is kept).
struct ProxySettings {
    QString host;
    std::uint16_t port = 0;
    QByteArray user;     // single-byte, at most 255 bytes
    QByteArray password; // single-byte, at most 255 bytes
    ProxyTarget target;  // the game server as the connect request names it
};

class PacketTransport : public QObject
{
    Q_OBJECT
public:
    explicit PacketTransport(QObject* parent = nullptr);
    ~PacketTransport() override;

    // Winsock1. Whoever opens it (Connect, or a test directly) feeds the rings.
    platform::Winsock* Socket() const { return socket_; }
    bool Connected() const;

    // A direct connection to host:port: the rings and the proxy buffer start empty and received
    // bytes are game packets. A connection still open is closed first.
    // With resume (a reconnect of the same session) whole packets already received are still
    // dispatched; see Restart().
    void Connect(const QString& host, std::uint16_t port, bool resume = false);
    // Empties both rings and the proxy buffer. Every new connection starts here.
    void Reset();
    // A new connection of the same session: the send ring and the proxy buffer are emptied and
    // a packet left incomplete by the old stream is dropped, so that nothing is glued to the
    // new stream and nothing queued for the old one goes ahead of the login; whole packets
    // received are kept for the pump.
    void Restart();
    // A connection made by Connect or StartProxy waits for its login; until it is written no
    // queued packet may leave.
    bool LoginPending() const { return loginPending_; }
    // Writes the (reconnect) login straight to the socket; queued packets may follow it.
    bool SendLogin(const wire::Packet& login);

    // The proxy of every connection from now on (Connect stays direct).
    void SetProxy(const ProxySettings& settings);
    // How long the proxy may take to open the tunnel before ProxyWaitExpired.
    int ProxyWaitMs = 15000;
    std::uint8_t ProxyStage() const { return proxyStage_; }
    // Closes the socket (the rings keep what they hold).
    void Close();

    // True: received bytes are game packets. False: a proxy handshake owns them.
    bool PacketMode() const { return packetMode_; }
    void SetPacketMode(bool on) { packetMode_ = on; }

    // What the sender wants done once its packet was written to the socket; false: the client
    // ended. A packet dropped unwritten drops it too.
    using AfterWritten = std::function<bool()>;
    // Queues packet for the pump as it is, with what to do once it is written. Logs it when the
    // log is on.
    void Queue(const wire::Packet& packet, AfterWritten afterWritten = {});
    // Writes packet straight to the socket (the login, the leave notice); false when it could
    // not be written.
    bool SendNow(const wire::Packet& packet);

    std::uint32_t UnreadBytes() const; // in the receive ring
    std::uint32_t QueuedBytes() const; // in the send ring
    // One complete received packet into out; false (out untouched) with fewer than 272 unread
    // bytes.
    bool TakeReceived(wire::Packet& out);
    // One queued packet into out, and what its sender wants done once it is written; false
    // (out untouched) with fewer than 272 queued bytes.
    bool TakeQueued(wire::Packet& out, AfterWritten* afterWritten = nullptr);
    // Appends received bytes; false as soon as the ring becomes full (the byte that filled it is
    // stored and the rest is not).
    bool AppendReceived(std::span<const std::uint8_t> bytes);
    // Moves bytes waiting in the socket (or kept from a closed one) into the receive ring as
    // far as it has room; the rest waits, which in the end slows the sender. The pump calls it
    // after each packet it takes.
    void ReadWaiting();
    // Bytes kept from a connection that closed, waiting for room in the ring.
    qsizetype HeldBytes() const { return held_.size(); }
    bool AppendProxyReply(std::span<const std::uint8_t> bytes);
    // Drops every whole unread packet but keeps the bytes of one still arriving, and empties the
    // send ring, so the stream stays cut at packet boundaries.
    void DropWholePackets();

    // The diagnostic packet log "\log.txt" (TOLVANE_PACKET_LOG=1): one line per packet queued or
    // received.
    bool PacketLogEnabled = false;
    // Opens (truncating) the log in the program's directory; false when it cannot be opened.
    bool OpenLog();
    void CloseLog();
    // Writes one line when the log is open.
    void Log(const wire::Packet& packet, PacketDirection direction);

    std::array<std::uint8_t, 2> SessionToken{};
    wire::Packet ReceivePacket; // the packet being dispatched

signals:
    void PacketQueued();     // a packet waits in the send ring
    void BytesReceived();    // game bytes were added to the receive ring
    void ConnectionClosed(); // the peer closed the connection (the socket is closed already)
    void Overflow();         // a ring or the proxy buffer overflowed; the stream is lost
    // The proxy's TCP connection is up and the greeting is sent.
    void ProxyOpened();
    // The proxy refused (text: what to tell the user); the socket is closed already.
    void ProxyFailed(const QString& text);
    // The tunnel is up and received bytes are game packets: the login is to be written now.
    void ProxyConnected();
    // The proxy did not open the tunnel in time (the TLS session in it included); the socket
    // is closed already.
    void ProxyWaitExpired();
    // The game server's certificate failed the launch's trust (why: for the user); the
    // connection ends, never going on in plain.
    void TlsRefused(const QString& why);

private:
    void OnDataArrival();
    void OnClosed();

    friend void StartProxy(PacketTransport& t, bool resume);
    friend void SendProxyRequest(PacketTransport& t);
    friend void OnProxyReply(PacketTransport& t);
    friend void OnProxyOpened(PacketTransport& t);
    friend void OnTunnelEncrypted(PacketTransport& t);

    platform::Winsock* socket_;
    bool packetMode_ = false;
    std::array<std::uint8_t, RingSize> receiveRing_{};
    std::uint32_t receiveWrite_ = 0;
    std::uint32_t receiveRead_ = 0; // always a multiple of wire::PacketSize
    std::array<std::uint8_t, RingSize> sendRing_{};
    std::uint32_t sendWrite_ = 0;
    std::uint32_t sendRead_ = 0;
    std::deque<AfterWritten> afterWritten_; // one per packet in the send ring
    std::array<std::uint8_t, ProxyReplySize> proxyReply_{};
    std::uint32_t proxyReplyWrite_ = 0;
    std::uint32_t proxyReplyRead_ = 0;
    std::unique_ptr<QFile> log_;
    bool loginPending_ = false;
    QByteArray held_; // what a closed socket still held
    ProxySettings proxy_;
    std::uint8_t proxyStage_ = ProxyNotStarted;
    bool tunnelTls_ = false; // the tunnel stands; its TLS session is being made
    QTimer proxyWait_;
};

} // namespace tolvane::net
