// One client's TCP connection: cuts the stream into 272-byte packets and stamps the
// per-connection session token into everything it sends.
#pragma once

#include "wire/Packet.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

class QTcpSocket;

class ClientConnection : public QObject
{
    Q_OBJECT
public:
    ClientConnection(QTcpSocket* socket, QObject* parent = nullptr);
    ~ClientConnection() override;

    void send(const wire::Packet& packet);
    // Sends what is queued, then closes; closed() follows.
    void closeAfterFlush();
    bool isOpen() const { return open_; }
    quint16 token() const { return token_; }
    QString peer() const { return peer_; }
    // Closes the connection when login() has not been called within ms.
    void startLoginDeadline(int ms);
    void markLoggedIn();

signals:
    void packetReceived(ClientConnection* connection, const wire::Packet& packet);
    void closed(ClientConnection* connection);

private:
    void onReadyRead();
    void onDisconnected();

    QTcpSocket* socket_;
    QByteArray pending_; // fewer than 272 bytes between reads
    quint16 token_;
    QString peer_;
    bool open_ = true;
    bool reading_ = true; // off once a close is under way
    QTimer loginDeadline_;
};
