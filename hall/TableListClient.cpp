#include "hall/TableListClient.h"

TableListClient::TableListClient(QObject* parent) : QObject(parent)
{
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] { finish(QStringLiteral("no answer")); });
    connect(&socket_, &QTcpSocket::connected, this, [this] {
        const wire::Packet request = wire::EncodeTableListRequest();
        socket_.write(reinterpret_cast<const char*>(request.data()), qint64(request.size()));
    });
    connect(&socket_, &QTcpSocket::readyRead, this, &TableListClient::onReadyRead);
    connect(&socket_, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError) { finish(socket_.errorString()); });
}

bool TableListClient::ask(const QString& host, quint16 port)
{
    if (busy_)
        return false;
    busy_ = true;
    buffer_.clear();
    tables_.clear();
    packets_ = 0;
    deadline_.start(DeadlineMs);
    socket_.connectToHost(host, port);
    return true;
}

void TableListClient::onReadyRead()
{
    buffer_ += socket_.readAll();
    while (busy_ && buffer_.size() >= qsizetype(wire::PacketSize)) {
        const wire::Packet p = wire::Packet::From(
            {reinterpret_cast<const std::uint8_t*>(buffer_.constData()), wire::PacketSize});
        buffer_.remove(0, qsizetype(wire::PacketSize));
        if (p.CommandCode() != wire::CmdTableList)
            continue; // not ours to read
        const std::optional<wire::TableListPart> part = wire::DecodeTableList(p);
        if (!part || ++packets_ > MaxPackets)
            return finish(QStringLiteral("a malformed table list"));
        tables_.insert(tables_.end(), part->entries.begin(), part->entries.end());
        if (part->last)
            return finish({});
    }
}

void TableListClient::finish(const QString& why)
{
    if (!busy_)
        return;
    busy_ = false;
    deadline_.stop();
    socket_.abort();
    if (why.isEmpty())
        emit listed(tables_);
    else
        emit failed(why);
}
