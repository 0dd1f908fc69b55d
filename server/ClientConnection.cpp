#include "server/ClientConnection.h"

#include "server/ServerLog.h"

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

void ClientConnection::send(const Packet& packet)
{
    if (!open_)
        return;
    Packet stamped = packet;
    stamped.set8(Packet::TokenOffset, token_ & 0xFF);
    stamped.set8(Packet::TokenOffset + 1, token_ >> 8);
    socket_->write(stamped.data(), Packet::Size);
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
        pending_.append(socket_->read(Packet::Size - pending_.size()));
        if (pending_.size() < Packet::Size)
            continue;
        const Packet packet = Packet::fromBytes(pending_.constData());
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
