#include "hall/SeatChoiceClient.h"

#include "wire/ServerMessages.h"
#include "wire/Text.h"
#include "wire/WatchMessages.h"

SeatChoiceClient::SeatChoiceClient(QObject* parent) : QObject(parent)
{
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this,
            [this] { finish(-1, QStringLiteral("no answer")); });
    connect(&socket_, &QTcpSocket::connected, this, [this] {
        socket_.write(request_);
        request_.fill('\0'); // it holds the credential
        request_.clear();
    });
    connect(&socket_, &QTcpSocket::readyRead, this, &SeatChoiceClient::onReadyRead);
    connect(&socket_, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError) { finish(-1, socket_.errorString()); });
}

bool SeatChoiceClient::ask(const QString& host, quint16 port, const QString& account,
                           const QString& credential, quint32 table)
{
    if (busy_)
        return false;
    std::optional<QByteArray> name = wire::EncodeSingleByteText(account);
    std::optional<QByteArray> secret = wire::EncodeSingleByteText(credential);
    std::optional<wire::Packet> packet;
    if (name && secret)
        packet = wire::EncodeSeatChoice({*name, *secret, table});
    if (secret)
        secret->fill('\0');
    if (!packet)
        return false;
    request_ = QByteArray(reinterpret_cast<const char*>(packet->data()), qsizetype(packet->size()));
    busy_ = true;
    buffer_.clear();
    deadline_.start(DeadlineMs);
    socket_.connectToHost(host, port);
    return true;
}

void SeatChoiceClient::onReadyRead()
{
    buffer_ += socket_.readAll();
    while (busy_ && buffer_.size() >= qsizetype(wire::PacketSize)) {
        const wire::Packet p = wire::Packet::From(
            {reinterpret_cast<const std::uint8_t*>(buffer_.constData()), wire::PacketSize});
        buffer_.remove(0, qsizetype(wire::PacketSize));
        if (const std::optional<wire::LoginResult> result = wire::DecodeLoginResult(p))
            return finish(result->outcome, {});
    }
}

void SeatChoiceClient::finish(int outcome, const QString& why)
{
    if (!busy_)
        return;
    busy_ = false;
    deadline_.stop();
    request_.fill('\0');
    request_.clear();
    socket_.abort();
    if (why.isEmpty())
        emit answered(outcome);
    else
        emit failed(why);
}
