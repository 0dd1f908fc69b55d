#include "server/ClientConnection.h"

#include "server/MonotonicClock.h"
#include "server/ServerLog.h"
#include "wire/Commands.h"

#include <QRandomGenerator>
#include <QTcpSocket>
#include <sys/socket.h>

ClientConnection::ClientConnection(QTcpSocket* socket, QObject* parent)
    : QObject(parent), socket_(socket)
{
    socket_->setParent(this);
    // Never zero, so a client that echoes zeros is told apart from one that echoes the token.
    token_ = static_cast<quint16>(1 + QRandomGenerator::system()->bounded(65535));
    socket_->setReadBufferSize(ReadBufferPackets * PacketBytes);
    address_ = socket_->peerAddress();
    peer_ = address_.toString() + QLatin1Char(':') + QString::number(socket_->peerPort());
    connect(socket_, &QTcpSocket::readyRead, this, &ClientConnection::onReadyRead);
    connect(socket_, &QTcpSocket::disconnected, this, &ClientConnection::onDisconnected);
    loginDeadline_.setSingleShot(true);
    connect(&loginDeadline_, &QTimer::timeout, this, [this] {
        ServerLog::Write(QStringLiteral("%1: no login in time, closing").arg(peer_));
        closeAfterFlush();
    });
}

ClientConnection::~ClientConnection() = default;

void ClientConnection::startLoginDeadline(int ms)
{
    loginDeadline_.start(ms);
}

void ClientConnection::setSendLimit(int packets)
{
    sendLimitBytes_ = static_cast<qint64>(packets) * PacketBytes;
    // The kernel's own buffer is bounded the same way, so that what one peer leaves unread
    // stays small wherever it waits.
    socket_->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption,
                             static_cast<int>(sendLimitBytes_));
}

void ClientConnection::markLoggedIn()
{
    loginDeadline_.stop();
}

void ClientConnection::send(const wire::Packet& packet)
{
    if (!open_)
        return;
    if (overflowed_)
        return;
    // Qt writes to the kernel from the event loop; give it the chance now before judging.
    if (socket_->bytesToWrite() + PacketBytes > sendLimitBytes_)
        socket_->flush();
    if (socket_->bytesToWrite() + PacketBytes > sendLimitBytes_) {
        // The kernel's buffer is full too, so the peer has stopped reading. Nothing more is
        // queued; the drop itself waits for the event loop, as the caller may be in the
        // middle of a broadcast.
        overflowed_ = true;
        reading_ = false;
        ServerLog::Write(QStringLiteral("%1: not reading, send buffer full, dropping").arg(peer_));
        QMetaObject::invokeMethod(this, &ClientConnection::dropForOverflow, Qt::QueuedConnection);
        return;
    }
    wire::Packet stamped = packet;
    wire::WriteToken(stamped, {std::uint8_t(token_ & 0xFF), std::uint8_t(token_ >> 8)});
    const char* bytes = reinterpret_cast<const char*>(stamped.data());
    qint64 sent = 0;
    // Straight to the kernel while nothing waits in Qt's buffer: a write through the buffer arms
    // and disarms the socket's write notifier each time, which costs a walk over every socket
    // the event loop watches.
    if (socket_->bytesToWrite() == 0 && socket_->state() == QAbstractSocket::ConnectedState) {
        const ssize_t n = ::send(int(socket_->socketDescriptor()), bytes, std::size_t(PacketBytes),
                                 MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0)
            sent = n;
    }
    if (sent < PacketBytes)
        socket_->write(bytes + sent, PacketBytes - sent);
}

void ClientConnection::dropForOverflow()
{
    abort();
}

void ClientConnection::abort()
{
    if (!open_)
        return;
    reading_ = false;
    socket_->abort();
    onDisconnected();
}

void ClientConnection::logIgnored(const QString& line)
{
    log_.write(peer_ + QStringLiteral(": ") + line, MonotonicNowMs());
}

void ClientConnection::closeAfterFlush()
{
    if (!open_)
        return;
    reading_ = false;
    socket_->disconnectFromHost();
    if (socket_->state() == QAbstractSocket::UnconnectedState)
        onDisconnected();
}

// A few packets per turn of the event loop, so that one peer sending as fast as it can does not
// keep the others waiting; the rest waits in a bounded buffer, then in the kernel, and then the
// peer's sending stalls.
void ClientConnection::onReadyRead()
{
    int handled = 0;
    while (open_ && reading_ && socket_->bytesAvailable() > 0) {
        if (handled == PacketsPerTurn) {
            if (!moreScheduled_) {
                moreScheduled_ = true;
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        moreScheduled_ = false;
                        onReadyRead();
                    },
                    Qt::QueuedConnection);
            }
            return;
        }
        pending_.append(socket_->read(PacketBytes - pending_.size()));
        if (pending_.size() < PacketBytes)
            continue;
        const wire::Packet packet = wire::Packet::From(
            {reinterpret_cast<const std::uint8_t*>(pending_.constData()), wire::PacketSize});
        pending_.clear();
        ++handled;
        emit packetReceived(this, packet);
    }
}

void ClientConnection::onDisconnected()
{
    if (!open_ || finishing_)
        return;
    finishing_ = true;
    // What the peer sent before it closed still counts (it is at most the read buffer).
    while (reading_ && socket_->bytesAvailable() + pending_.size() >= PacketBytes) {
        pending_.append(socket_->read(PacketBytes - pending_.size()));
        const wire::Packet packet = wire::Packet::From(
            {reinterpret_cast<const std::uint8_t*>(pending_.constData()), wire::PacketSize});
        pending_.clear();
        emit packetReceived(this, packet);
    }
    open_ = false;
    loginDeadline_.stop();
    emit closed(this);
}
