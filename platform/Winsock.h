// The TCP client socket as the client uses it: a numeric State, Connect/Close, byte arrays in and
// out, and DataArrival/Closed signals on the window thread.
#pragma once

#include "platform/TlsTrust.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>

class QSslSocket;

namespace platform
{

class Winsock : public QObject
{
    Q_OBJECT
public:
    // State codes.
    enum : int {
        sckClosed = 0,
        sckOpen = 1,
        sckListening = 2,
        sckConnectionPending = 3,
        sckResolvingHost = 4,
        sckHostResolved = 5,
        sckConnecting = 6,
        sckConnected = 7,
        sckClosing = 8, // the peer closed the connection
        sckError = 9,
    };

    explicit Winsock(QObject* parent = nullptr);
    ~Winsock() override;

    QString RemoteHost() const { return remoteHost_; }
    void SetRemoteHost(const QString& host) { remoteHost_ = host; }
    std::uint16_t RemotePort() const { return remotePort_; }
    void SetRemotePort(std::uint16_t port) { remotePort_ = port; }

    int State() const { return state_; }
    // Every connection from now on in TLS, its peer checked against trust (set once).
    void SetTls(const TlsTrust& trust);
    bool UsesTls() const { return tls_.has_value(); }
    // Starts connecting to RemoteHost:RemotePort. Refused (false) unless the state is sckClosed.
    // With TLS the connection is up (sckConnected, ConnectDone) once the handshake is over.
    bool Connect();
    // The same in plain TCP whatever SetTls said: a proxy's tunnel, in which StartTls begins
    // the TLS session once the tunnel stands.
    bool ConnectForTunnel();
    // TLS with the game server named peerName inside a connection that is up; Encrypted()
    // follows, or TlsRefused and the connection's end.
    void StartTls(const QString& peerName);
    // Closes at once; State becomes sckClosed. Unread data is discarded.
    void Close();
    // Queues bytes for sending and starts writing them. False when not connected.
    bool SendData(const QByteArray& bytes);
    bool SendData(const std::uint8_t* data, std::size_t size);
    // All bytes received and not read yet.
    QByteArray GetData();
    // At most maxBytes of them; the rest stays in the socket.
    QByteArray GetData(qint64 maxBytes);
    // What the socket buffers beyond the system's own before it stops reading.
    static constexpr qint64 ReadBufferSize = 64 * 1024;
    qint64 BytesReceived() const;

signals:
    void DataArrival(qint64 bytesTotal);
    void ConnectDone(); // the connection is up
    void Closed();      // the peer closed the connection
    void Dropped();     // a connection that was up is no longer: closed by either side or failed
    void ErrorOccurred(int number, const QString& description);
    void Encrypted(); // a TLS session begun by StartTls is up
    // The server's certificate failed the trust: why, in words for the user.
    void TlsRefused(const QString& why);

private:
    void OnStateChanged();
    void OnError();
    void PeerClosed();

    void OnEncrypted();

    QSslSocket* socket_ = nullptr;
    std::optional<TlsTrust> tls_;
    bool handshaking_ = false; // a TLS handshake runs: not up yet
    QString remoteHost_;
    std::uint16_t remotePort_ = 0;
    int state_ = sckClosed;
    bool closing_ = false; // inside Close(): our own events
};

} // namespace platform
