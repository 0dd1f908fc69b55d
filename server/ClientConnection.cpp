#include "server/ClientConnection.h"

#include "server/ServerLog.h"
#include "wire/Commands.h"

#include <QRandomGenerator>
#include <QTcpSocket>

ClientConnection::ClientConnection(QTcpSocket* socket, QObject* parent)
    : QObject(parent), socket_(socket)
{
    socket_->setParent(this);
    // Never zero, so a client that echoes zeros is told apart from one that echoes the token.
    token_ = static_cast<quint16>(1 + QRandomGenerator::system()->bounded(65535));
    peer_ =
        socket_->peerAddress().toString() + QLatin1Char(':') + QString::number(socket_->peerPort());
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

void ClientConnection::markLoggedIn()
{
    loginDeadline_.stop();
}

void ClientConnection::send(const wire::Packet& packet)
{
    if (!open_)
        return;
    wire::Packet stamped = packet;
    wire::WriteToken(stamped, {std::uint8_t(token_ & 0xFF), std::uint8_t(token_ >> 8)});
    socket_->write(reinterpret_cast<const char*>(stamped.data()), wire::PacketSize);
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

void ClientConnection::onReadyRead()
{
    while (open_ && reading_ && socket_->bytesAvailable() > 0) {
        pending_.append(socket_->read(qint64(wire::PacketSize) - pending_.size()));
        if (pending_.size() < qsizetype(wire::PacketSize))
            continue;
        const wire::Packet packet = wire::Packet::From(
            {reinterpret_cast<const std::uint8_t*>(pending_.constData()), wire::PacketSize});
        pending_.clear();
        emit packetReceived(this, packet);
    }
}

void ClientConnection::onDisconnected()
{
    if (!open_)
        return;
    open_ = false;
    loginDeadline_.stop();
    emit closed(this);
}
