/*
 * Runs one request-and-answer exchange over a socket of its own. ask arms the deadline and
 * connects. send writes the request and wipes it once the connection is up, or under TLS once it
 * is encrypted. onReadyRead cuts the incoming bytes into whole packets, and end or fail closes
 * everything. busy_ gates every step: a second ask is refused while it is set, and signals that
 * arrive after the question ended are dropped.
 */
#include "hall/PacketQuestion.h"

#include "hall/Namespace.h"
#include "wire/Text.h"

namespace tolvane::hall
{

PacketQuestion::PacketQuestion(int deadlineMs, QObject* parent)
    : QObject(parent), deadlineMs_(deadlineMs)
{
    // There is one deadline per question, and end stops it, so it only fires on a question that is
    // still open.
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] { fail(QStringLiteral("no answer")); });
    connect(&socket_, &QTcpSocket::connected, this, [this] {
        // Without TLS the request goes out as soon as TCP connects. With TLS it waits for the
        // encrypted handler set up in setTls, so nothing is written in clear.
        if (!tls_)
            send();
    });
    connect(&socket_, &QTcpSocket::readyRead, this, &PacketQuestion::onReadyRead);
    connect(&socket_, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError) { fail(socket_.errorString()); });
}

void PacketQuestion::setTls(const platform::TlsTrust& trust)
{
    // Only the first trust counts; a second call would connect another encrypted handler and the
    // request would be written twice.
    if (tls_)
        return;
    tls_ = trust;
    trust.guard(socket_, [this](const QString& why) { fail(why); });
    connect(&socket_, &QSslSocket::encrypted, this, [this] {
        // Checking busy_ keeps an encryption that finishes after the question ended from writing
        // anything.
        if (busy_ && socket_.state() == QAbstractSocket::ConnectedState)
            send();
    });
}

void PacketQuestion::send()
{
    socket_.write(request_);
    request_.fill('\0');
    request_.clear();
}

bool PacketQuestion::ask(const QString& host, quint16 port, const wire::Packet& request)
{
    return ask(
        host, port,
        QByteArray(reinterpret_cast<const char*>(request.data()), qsizetype(request.size())));
}

bool PacketQuestion::askAs(const QString& host, quint16 port, const QString& account,
                           const QString& credential, const LoginEncoder& encode)
{
    if (busy_)
        return false;
    const std::optional<QByteArray> name = wire::EncodeSingleByteText(account);
    std::optional<QByteArray> secret = wire::EncodeSingleByteText(credential);
    std::optional<wire::Packet> packet;
    if (name && secret)
        packet = encode(*name, *secret);
    // The secret is wiped whether or not encoding succeeded.
    if (secret)
        secret->fill('\0');
    return packet && ask(host, port, *packet);
}

bool PacketQuestion::ask(const QString& host, quint16 port, const QByteArray& request)
{
    if (busy_)
        return false;
    busy_ = true;
    request_ = request;
    buffer_.clear();
    deadline_.start(deadlineMs_);
    if (tls_)
        socket_.connectToHostEncrypted(host, port);
    else
        socket_.connectToHost(host, port);
    return true;
}

void PacketQuestion::onReadyRead()
{
    buffer_ += socket_.readAll();
    // The check on busy_ stops the loop once a receiver ends the question from its packet handler.
    // A read of one and a half packets hands on one and keeps the half for the next read.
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
    // Ending before emitting lets the failed handler ask again at once.
    end();
    emit failed(why);
}

} // namespace tolvane::hall
