#include "hall/PacketQuestion.h"

#include "hall/Namespace.h"

namespace tolvane::hall
{

PacketQuestion::PacketQuestion(int deadlineMs, QObject* parent)
    : QObject(parent), deadlineMs_(deadlineMs)
{
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] { fail(QStringLiteral("no answer")); });
    connect(&socket_, &QTcpSocket::connected, this, [this] {
        socket_.write(request_);
        request_.fill('\0');
        request_.clear();
    });
    connect(&socket_, &QTcpSocket::readyRead, this, &PacketQuestion::onReadyRead);
    connect(&socket_, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError) { fail(socket_.errorString()); });
}

bool PacketQuestion::ask(const QString& host, quint16 port, const QByteArray& request)
{
    if (busy_)
        return false;
    busy_ = true;
    request_ = request;
    buffer_.clear();
    deadline_.start(deadlineMs_);
    socket_.connectToHost(host, port);
    return true;
}

void PacketQuestion::onReadyRead()
{
    buffer_ += socket_.readAll();
    while (busy_ && buffer_.size() >= qsizetype(wire::PacketSize)) {
        const wire::Packet p = wire::Packet::From(
            {reinterpret_cast<const std::uint8_t*>(buffer_.constData()), wire::PacketSize});
        buffer_.remove(0, qsizetype(wire::PacketSize));
        emit packet(p);
    }
}

void PacketQuestion::end()
{
    if (!busy_)
        return;
    busy_ = false;
    deadline_.stop();
    request_.fill('\0');
    request_.clear();
    socket_.abort();
}

void PacketQuestion::fail(const QString& why)
{
    if (!busy_)
        return;
    end();
    emit failed(why);
}

} // namespace tolvane::hall
