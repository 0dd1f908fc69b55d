#include "net/PacketTransport.h"

#include "net/ModProxy.h"
#include "net/PacketLog.h"
#include "platform/ProgramDir.h"
#include "wire/ClientMessages.h"
#include "wire/Text.h"

#include <algorithm>

PacketTransport::PacketTransport(QObject* parent)
    : QObject(parent), socket_(new platform::Winsock(this))
{
    socket_->setObjectName(QStringLiteral("Winsock1"));
    connect(socket_, &platform::Winsock::DataArrival, this, [this] { OnDataArrival(); });
    connect(socket_, &platform::Winsock::Closed, this, [this] {
        socket_->Close();
        emit ConnectionClosed();
    });
}

PacketTransport::~PacketTransport()
{
    socket_->disconnect(this);
    CloseLog();
}

bool PacketTransport::Connected() const
{
    return socket_->State() == platform::Winsock::sckConnected;
}

void PacketTransport::Connect(const QString& host, std::uint16_t port)
{
    socket_->SetRemoteHost(host);
    socket_->SetRemotePort(port);
    if (socket_->State() != platform::Winsock::sckClosed)
        socket_->Close();
    Reset();
    packetMode_ = true;
    socket_->Connect();
}

void PacketTransport::Reset()
{
    receiveRead_ = receiveWrite_ = 0;
    sendRead_ = sendWrite_ = 0;
    proxyReplyRead_ = proxyReplyWrite_ = 0;
}

void PacketTransport::Close()
{
    socket_->Close();
}

void PacketTransport::Queue(wire::Packet& packet)
{
    if (packet.CommandCode() == wire::CmdChat) {
        if (PendingChatText.isEmpty())
            return;
        // The text and zeros to the end of the packet: 100 characters take 200 bytes at most.
        wire::WriteSingleByteText(packet, wire::TextOffset, wire::PacketSize - wire::TextOffset,
                                  wire::EncodeAnsiLimited(PendingChatText, wire::ChatMaxChars));
        PendingChatText.clear();
    }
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

bool PacketTransport::TakeQueued(wire::Packet& out)
{
    if (QueuedBytes() < wire::PacketSize)
        return false;
    for (std::size_t i = 0; i < wire::PacketSize; ++i) {
        out.bytes[i] = sendRing_[sendRead_];
        sendRead_ = (sendRead_ + 1) % RingSize;
    }
    return true;
}

void PacketTransport::DropWholePackets()
{
    const std::uint32_t unread = UnreadBytes();
    const std::uint32_t partial = unread % wire::PacketSize;
    const std::uint32_t from = (receiveRead_ + unread - partial) % RingSize;
    std::array<std::uint8_t, wire::PacketSize> kept{};
    for (std::uint32_t i = 0; i < partial; ++i)
        kept[i] = receiveRing_[(from + i) % RingSize];
    std::copy(kept.begin(), kept.begin() + partial, receiveRing_.begin());
    receiveRead_ = 0;
    receiveWrite_ = partial;
    // The send ring only ever holds whole packets.
    sendRead_ = sendWrite_ = 0;
}

bool PacketTransport::OpenLog()
{
    auto file = std::make_unique<QFile>(platform::ProgramPath(QStringLiteral("\\log.txt")));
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
    log_->flush();
}

void PacketTransport::OnDataArrival()
{
    const QByteArray data = socket_->GetData();
    const std::span<const std::uint8_t> bytes(
        reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size()));
    if (packetMode_) {
        if (!AppendReceived(bytes)) {
            emit Overflow();
            return;
        }
        emit BytesReceived();
    } else {
        if (!AppendProxyReply(bytes)) {
            emit Overflow();
            return;
        }
        // The proxy step consumes its reply here, before the stream turns to packets.
        OnProxyReply(*this);
    }
}
