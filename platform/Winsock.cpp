#include "platform/Winsock.h"

#include <QTcpSocket>

namespace platform
{

Winsock::Winsock(QObject* parent) : QObject(parent), socket_(new QTcpSocket(this))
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
    socket_->disconnect(this);
    socket_->abort();
}

bool Winsock::Connect()
{
    if (state_ != sckClosed)
        return false;
    state_ = sckResolvingHost;
    socket_->connectToHost(remoteHost_, remotePort_);
    return true;
}

void Winsock::Close()
{
    // Hand what is queued to the system before dropping the connection.
    if (socket_->state() == QAbstractSocket::ConnectedState)
        socket_->flush();
    const bool wasUp = state_ == sckConnected;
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
        state_ = sckConnected;
        emit ConnectDone();
        break;
    case QAbstractSocket::ClosingState:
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
    if (state_ == sckClosing)
        return;
    const bool wasUp = state_ == sckConnected;
    state_ = sckClosing;
    emit Closed();
    if (wasUp)
        emit Dropped();
}

} // namespace platform
