/*
 * Wraps one QSslSocket, which this object owns, and turns that socket's state changes and errors
 * into the numeric sck codes and the client's signals. Connect and ConnectForTunnel only start
 * from sckClosed. With TLS set, a Connect counts as up only once the encrypted signal arrives,
 * which handshaking_ tracks. OnStateChanged, OnError and PeerClosed share state_, and each emits
 * Dropped only when leaving sckConnected. closing_ marks Close's own abort so that the signals it
 * raises are ignored.
 */
#include "platform/Winsock.h"

#include <QSslSocket>

namespace platform
{

Winsock::Winsock(QObject* parent) : QObject(parent), socket_(new QSslSocket(this))
{
    // Bytes nobody reads stay with the system, which then slows the sender down.
    socket_->setReadBufferSize(ReadBufferSize);
    connect(socket_, &QTcpSocket::stateChanged, this, [this] { OnStateChanged(); });
    connect(socket_, &QTcpSocket::errorOccurred, this, [this] { OnError(); });
    connect(socket_, &QTcpSocket::readyRead, this,
            [this] { emit DataArrival(socket_->bytesAvailable()); });
}

Winsock::~Winsock()
{
    // Disconnecting first means the abort below emits nothing into this object's handlers while it
    // is being destroyed.
    socket_->disconnect(this);
    socket_->abort();
}

void Winsock::SetTls(const TlsTrust& trust)
{
    // Only the first call takes effect, so the guard and the encrypted connection are never
    // installed twice; a second encrypted handler would emit ConnectDone twice.
    if (tls_)
        return;
    tls_ = trust;
    trust.guard(*socket_, [this](const QString& why) { emit TlsRefused(why); });
    connect(socket_, &QSslSocket::encrypted, this, [this] { OnEncrypted(); });
}

bool Winsock::Connect()
{
    if (state_ != sckClosed)
        return false;
    state_ = sckResolvingHost;
    // While this is true, OnStateChanged holds back ConnectDone at ConnectedState and leaves it to
    // OnEncrypted.
    handshaking_ = tls_.has_value();
    if (tls_)
        socket_->connectToHostEncrypted(remoteHost_, remotePort_);
    else
        socket_->connectToHost(remoteHost_, remotePort_);
    return true;
}

bool Winsock::ConnectForTunnel()
{
    if (state_ != sckClosed)
        return false;
    state_ = sckResolvingHost;
    // Plain TCP means ConnectedState itself reports the connection up. A later StartTls therefore
    // ends in Encrypted rather than ConnectDone.
    handshaking_ = false;
    socket_->connectToHost(remoteHost_, remotePort_);
    return true;
}

void Winsock::StartTls(const QString& peerName)
{
    // Nothing happens and no signal follows unless TLS was set and the connection is already up.
    if (!tls_ || state_ != sckConnected)
        return;
    socket_->setPeerVerifyName(peerName);
    socket_->startClientEncryption();
}

void Winsock::OnEncrypted()
{
    // The trust's own check ran first and may have cut the connection.
    if (closing_ || socket_->state() != QAbstractSocket::ConnectedState)
        return;
    // A handshake begun by Connect is the connection coming up for the first time; otherwise the
    // handshake came from StartTls.
    if (handshaking_) {
        handshaking_ = false;
        state_ = sckConnected;
        emit ConnectDone();
        return;
    }
    emit Encrypted();
}

void Winsock::Close()
{
    // Hand what is queued to the system before dropping the connection.
    if (socket_->state() == QAbstractSocket::ConnectedState)
        socket_->flush();
    const bool wasUp = state_ == sckConnected;
    // abort emits its state changes synchronously, and closing_ makes OnStateChanged and OnError
    // skip them. Dropped is then emitted here once, and only if the connection was up.
    closing_ = true;
    socket_->abort();
    closing_ = false;
    state_ = sckClosed;
    if (wasUp)
        emit Dropped();
}

bool Winsock::SendData(const QByteArray& bytes)
{
    if (state_ != sckConnected)
        return false;
    // A short write reports failure; otherwise flush starts sending the bytes without waiting for
    // the event loop.
    if (socket_->write(bytes) != bytes.size())
        return false;
    socket_->flush();
    return true;
}

bool Winsock::SendData(const std::uint8_t* data, std::size_t size)
{
    return SendData(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
}

QByteArray Winsock::GetData()
{
    return socket_->readAll();
}

QByteArray Winsock::GetData(qint64 maxBytes)
{
    return socket_->read(maxBytes);
}

qint64 Winsock::BytesReceived() const
{
    return socket_->bytesAvailable();
}

void Winsock::OnStateChanged()
{
    if (closing_)
        return;
    switch (socket_->state()) {
    case QAbstractSocket::HostLookupState:
        state_ = sckResolvingHost;
        break;
    case QAbstractSocket::ConnectingState:
        state_ = sckConnecting;
        break;
    case QAbstractSocket::ConnectedState:
        // With TLS pending, the TCP link alone does not count as up.
        if (handshaking_) // up once encrypted
            break;
        state_ = sckConnected;
        emit ConnectDone();
        break;
    case QAbstractSocket::ClosingState:
        // Both ClosingState and UnconnectedState can arrive for one close. The first call sets
        // sckClosing, so the second does nothing.
        if (state_ == sckConnected)
            PeerClosed();
        break;
    case QAbstractSocket::UnconnectedState:
        if (state_ == sckConnected)
            PeerClosed();
        else if (state_ == sckResolvingHost || state_ == sckConnecting)
            state_ = sckError; // the attempt failed; the error itself is reported separately
        break;
    default:
        break;
    }
}

void Winsock::OnError()
{
    if (closing_)
        return;
    // A remote close is treated as an orderly peer close, not reported as an error.
    if (socket_->error() == QAbstractSocket::RemoteHostClosedError) {
        PeerClosed();
        return;
    }
    const bool wasUp = state_ == sckConnected;
    state_ = sckError;
    emit ErrorOccurred(int(socket_->error()), socket_->errorString());
    if (wasUp)
        emit Dropped();
}

void Winsock::PeerClosed()
{
    // Both the state change and the RemoteHostClosedError error can lead here for one close; this
    // check keeps Closed and Dropped to one emission each.
    if (state_ == sckClosing)
        return;
    const bool wasUp = state_ == sckConnected;
    state_ = sckClosing;
    emit Closed();
    if (wasUp)
        emit Dropped();
}

} // namespace platform
