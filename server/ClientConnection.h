// One client's TCP connection: cuts the stream into 272-byte packets and stamps the
// per-connection session token into everything it sends.
#pragma once

#include "server/ThrottledLog.h"
#include "wire/Packet.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTimer>

inline constexpr qint64 PacketBytes = qint64(wire::PacketSize);

class QTcpSocket;

class ClientConnection : public QObject
{
    Q_OBJECT
public:
    ClientConnection(QTcpSocket* socket, QObject* parent = nullptr);

    static constexpr int PacketsPerTurn = 16;    // handled before others get their turn
    static constexpr int ReadBufferPackets = 64; // read from the kernel ahead of handling
    ~ClientConnection() override;

    void send(const wire::Packet& packet);
    // Sends what is queued, then closes; closed() follows.
    void closeAfterFlush();
    // Closes at once, dropping what waits to be sent; closed() follows before it returns.
    void abort();
    bool isOpen() const { return open_; }
    quint16 token() const { return token_; }
    // A reconnect carries on the session of the connection it replaces, token included.
    void adoptToken(quint16 token) { token_ = token; }
    QString peer() const { return peer_; }
    QHostAddress address() const { return address_; }
    // A peer that stops reading is dropped once this many packets wait to be sent to it.
    void setSendLimit(int packets);
    bool overflowed() const { return overflowed_; }
    // Logs something this peer did wrong, at a rate the peer cannot raise.
    void logIgnored(const QString& line);
    // Closes the connection when login() has not been called within ms.
    void startLoginDeadline(int ms);
    void markLoggedIn();

signals:
    void packetReceived(ClientConnection* connection, const wire::Packet& packet);
    void closed(ClientConnection* connection);

private:
    void onReadyRead();
    void onDisconnected();
    void dropForOverflow();

    QTcpSocket* socket_;
    QHostAddress address_;
    qint64 sendLimitBytes_ = 256 * PacketBytes;
    bool overflowed_ = false;
    bool moreScheduled_ = false;
    bool finishing_ = false; // closed() is on its way
    ThrottledLog log_;
    QByteArray pending_; // fewer than 272 bytes between reads
    quint16 token_;
    QString peer_;
    bool open_ = true;
    bool reading_ = true; // off once a close is under way
    QTimer loginDeadline_;
};
