/*
 * Turns a Winsock socket's byte stream into 272-byte packets. Received bytes go into a receive
 * ring, and bytes still on the socket at a close wait in held_. Queued packets sit in a send ring,
 * paired one for one with afterWritten callbacks. Socket signals drive the transport: data arrival
 * feeds the proxy handshake until packetMode_ is set, and feeds the ring after that. Connect and
 * StartProxy begin a new stream, and Reset, Restart and DropWholePackets decide which bytes
 * survive it. The packet log is written only when PacketLogEnabled is set and OpenLog succeeded.
 */
#include "net/PacketTransport.h"

#include "net/ModProxy.h"
#include "net/Namespace.h"
#include "net/PacketLog.h"
#include "platform/ProgramDir.h"

#include <algorithm>

namespace tolvane::net
{

PacketTransport::PacketTransport(QObject* parent)
    : QObject(parent), socket_(new platform::Winsock(this))
{
    socket_->setObjectName(QStringLiteral("Winsock1"));
    connect(socket_, &platform::Winsock::DataArrival, this, [this] { OnDataArrival(); });
    connect(socket_, &platform::Winsock::Closed, this, [this] { OnClosed(); });
    connect(socket_, &platform::Winsock::ConnectDone, this, [this] { OnProxyOpened(*this); });
    connect(socket_, &platform::Winsock::Encrypted, this, [this] { OnTunnelEncrypted(*this); });
    connect(socket_, &platform::Winsock::TlsRefused, this, [this](const QString& why) {
        // Said once: the wait for the tunnel ends with this refusal.
        tunnelTls_ = false;
        proxyWait_.stop();
        emit TlsRefused(why);
    });
    // Single shot: the wait covers one attempt and is started again by StartProxy. A timeout after
    // packet mode began does nothing.
    proxyWait_.setSingleShot(true);
    connect(&proxyWait_, &QTimer::timeout, this, [this] {
        if (packetMode_)
            return;
        proxyStage_ = ProxyNotStarted;
        socket_->Close();
        emit ProxyWaitExpired();
    });
}

PacketTransport::~PacketTransport()
{
    // Disconnecting first keeps signals the socket emits while it is destroyed from reaching
    // handlers of a half-destroyed object.
    socket_->disconnect(this);
    CloseLog();
}

bool PacketTransport::Connected() const
{
    return socket_->State() == platform::Winsock::sckConnected;
}

void PacketTransport::Connect(const QString& host, std::uint16_t port, bool resume)
{
    socket_->SetRemoteHost(host);
    socket_->SetRemotePort(port);
    if (socket_->State() != platform::Winsock::sckClosed)
        socket_->Close();
    if (resume)
        Restart();
    else
        Reset();
    proxyWait_.stop();
    proxyStage_ = ProxyNotStarted;
    // Without a proxy the stream is packets from the first byte. loginPending_ stays true until
    // SendLogin succeeds.
    packetMode_ = true;
    loginPending_ = true;
    socket_->Connect();
}

void PacketTransport::Reset()
{
    // Reset drops every received byte; Restart alone keeps the whole packets.
    receiveRead_ = receiveWrite_ = 0;
    held_.clear();
    Restart();
}

void PacketTransport::Restart()
{
    sendRead_ = sendWrite_ = 0;
    afterWritten_.clear();
    proxyReplyRead_ = proxyReplyWrite_ = 0;
    // The incomplete packet at the end of the old stream, in the held bytes or the ring or both.
    std::uint32_t tail =
        std::uint32_t((UnreadBytes() + std::size_t(held_.size())) % wire::PacketSize);
    // Example: 50 held bytes and 300 unread bytes give a tail of 350 % 272 = 78. All 50 come off
    // held_, and the write position moves back over the remaining 28, leaving 272 unread.
    const auto fromHeld = std::min<std::uint32_t>(tail, std::uint32_t(held_.size()));
    held_.chop(fromHeld);
    tail -= fromHeld;
    receiveWrite_ = (receiveWrite_ + RingSize - tail) % RingSize;
}

bool PacketTransport::SendLogin(const wire::Packet& login)
{
    // A failed send leaves the login pending for a later attempt.
    loginPending_ = !SendNow(login);
    return !loginPending_;
}

void PacketTransport::SetProxy(const ProxySettings& settings)
{
    proxy_ = settings;
}

void PacketTransport::Close()
{
    socket_->Close();
}

void PacketTransport::Queue(const wire::Packet& packet, AfterWritten afterWritten)
{
    // One callback per queued packet, in queue order, so TakeQueued hands each packet its own
    // callback.
    afterWritten_.push_back(std::move(afterWritten));
    for (std::uint8_t b : packet.bytes) {
        sendRing_[sendWrite_] = b;
        sendWrite_ = (sendWrite_ + 1) % RingSize;
    }
    Log(packet, PacketDirection::Sent);
    emit PacketQueued();
}

bool PacketTransport::SendNow(const wire::Packet& packet)
{
    return socket_->SendData(packet.data(), packet.size());
}

std::uint32_t PacketTransport::UnreadBytes() const
{
    return (receiveWrite_ + RingSize - receiveRead_) % RingSize;
}

std::uint32_t PacketTransport::QueuedBytes() const
{
    return (sendWrite_ + RingSize - sendRead_) % RingSize;
}

bool PacketTransport::AppendReceived(std::span<const std::uint8_t> bytes)
{
    for (std::uint8_t b : bytes) {
        receiveRing_[receiveWrite_] = b;
        receiveWrite_ = (receiveWrite_ + 1) % RingSize;
        if (receiveWrite_ == receiveRead_)
            return false;
    }
    return true;
}

bool PacketTransport::AppendProxyReply(std::span<const std::uint8_t> bytes)
{
    for (std::uint8_t b : bytes) {
        proxyReply_[proxyReplyWrite_ % ProxyReplySize] = b;
        proxyReplyWrite_ = (proxyReplyWrite_ + 1) % ProxyReplySize;
        if (proxyReplyWrite_ == proxyReplyRead_ % ProxyReplySize)
            return false;
    }
    return true;
}

bool PacketTransport::TakeReceived(wire::Packet& out)
{
    if (UnreadBytes() < wire::PacketSize)
        return false;
    // The read position moves in whole packets and the ring holds whole packets, so this never
    // wraps.
    for (std::size_t i = 0; i < wire::PacketSize; ++i)
        out.bytes[i] = receiveRing_[(receiveRead_ + i) % RingSize];
    receiveRead_ = (receiveRead_ + wire::PacketSize) % RingSize;
    return true;
}

void PacketTransport::ReadWaiting()
{
    if (!packetMode_)
        return;
    // The ring keeps one byte free: write == read means empty.
    const std::uint32_t room = RingSize - 1 - UnreadBytes();
    if (room == 0)
        return;
    QByteArray data;
    // Held bytes are read before anything new on the socket, which keeps the stream in order.
    if (!held_.isEmpty()) {
        data = held_.left(room);
        held_.remove(0, data.size());
    } else if (socket_->BytesReceived() > 0) {
        data = socket_->GetData(room);
    }
    if (data.isEmpty())
        return;
    // room bounds data, so this append never fills the ring.
    AppendReceived(
        {reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size())});
    emit BytesReceived();
}

bool PacketTransport::TakeQueued(wire::Packet& out, AfterWritten* afterWritten)
{
    if (QueuedBytes() < wire::PacketSize)
        return false;
    for (std::size_t i = 0; i < wire::PacketSize; ++i) {
        out.bytes[i] = sendRing_[sendRead_];
        sendRead_ = (sendRead_ + 1) % RingSize;
    }
    AfterWritten then;
    // An empty callback is handed out when none was queued with the packet.
    if (!afterWritten_.empty()) {
        then = std::move(afterWritten_.front());
        afterWritten_.pop_front();
    }
    if (afterWritten != nullptr)
        *afterWritten = std::move(then);
    return true;
}

void PacketTransport::DropWholePackets()
{
    const std::uint32_t unread = UnreadBytes();
    const std::uint32_t partial = unread % wire::PacketSize;
    // Example: 600 unread bytes leave a partial of 600 % 272 = 56, starting 544 bytes past the
    // read position. Those 56 bytes move to the ring's start, with read at 0 and write at 56.
    const std::uint32_t from = (receiveRead_ + unread - partial) % RingSize;
    // The bytes pass through kept first, since the source may overlap the start of the ring.
    std::array<std::uint8_t, wire::PacketSize> kept{};
    for (std::uint32_t i = 0; i < partial; ++i)
        kept[i] = receiveRing_[(from + i) % RingSize];
    std::copy(kept.begin(), kept.begin() + partial, receiveRing_.begin());
    receiveRead_ = 0;
    receiveWrite_ = partial;
    held_.clear();
    // The send ring only ever holds whole packets.
    sendRead_ = sendWrite_ = 0;
    afterWritten_.clear();
}

bool PacketTransport::OpenLog()
{
    auto file = std::make_unique<QFile>(platform::ProgramPath(QStringLiteral("\\log.txt")));
    // Truncate starts the log over each time; on failure, any log already open stays in use.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    log_ = std::move(file);
    return true;
}

void PacketTransport::CloseLog()
{
    if (log_)
        log_->close();
    log_.reset();
}

void PacketTransport::Log(const wire::Packet& packet, PacketDirection direction)
{
    if (!PacketLogEnabled || !log_ || !log_->isOpen())
        return;
    log_->write(PacketLogLine(packet, direction) + "\r\n");
    // Flushed after each line, so the file holds every packet logged up to that moment.
    log_->flush();
}

void PacketTransport::OnDataArrival()
{
    if (packetMode_) {
        ReadWaiting();
        return;
    }
    // A handshake reply, perhaps followed by the first game packets: read no more than the reply
    // buffer takes, judge, and go on as long as the handshake does.
    while (!packetMode_ && socket_->BytesReceived() > 0) {
        // Each request resets the write position to 0, so a reply may fill all but one byte of the
        // buffer; a longer reply reports Overflow.
        const std::uint32_t room = ProxyReplySize - 1 - proxyReplyWrite_;
        if (room == 0) {
            emit Overflow();
            return;
        }
        const QByteArray data = socket_->GetData(room);
        AppendProxyReply(
            {reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size())});
        // The proxy step consumes its reply here, before the stream turns to packets.
        OnProxyReply(*this);
    }
    // Bytes left on the socket after the handshake switched to packets go to the ring in the same
    // arrival.
    if (packetMode_)
        ReadWaiting();
}

// What the peer sent before it closed is kept for the pump, so that no packet it counts as
// delivered is lost.
void PacketTransport::OnClosed()
{
    // Only a packet stream keeps its bytes; a close during the handshake keeps nothing.
    if (packetMode_) {
        ReadWaiting();
        // Whatever the ring cannot take stays in held_, which ReadWaiting drains on later calls.
        held_.append(socket_->GetData());
        if (!held_.isEmpty() || UnreadBytes() >= wire::PacketSize)
            emit BytesReceived();
    }
    socket_->Close();
    emit ConnectionClosed();
}

} // namespace tolvane::net
