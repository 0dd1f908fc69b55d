/*
 * Drives a loopback connection to the server for tests: packets are written whole, and waits pump
 * a short local event loop that returns early on data, disconnect or handshake. Incoming bytes
 * collect in buffer_ and are cut into whole packets, each added both to queue_, which waitFor
 * consumes by predicate and out of order, and to history_, which keeps everything. Every wait
 * polls in 20 ms slices against a QDeadlineTimer.
 */
#include "ScriptedClient.h"

#include "wire/ClientMessages.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

bool ScriptedClient::connectTo(quint16 port, int timeoutMs, const QString& sourceAddress)
{
    // Port 0 lets the system pick the local port on the given source address; a failed bind
    // returns before any connect is tried.
    if (!sourceAddress.isEmpty() && !socket_.bind(QHostAddress(sourceAddress), 0))
        return false;
    socket_.connectToHost(QStringLiteral("127.0.0.1"), port);
    QDeadlineTimer deadline(timeoutMs);
    // A connection the server cuts at once ends up unconnected: no use waiting further.
    while (socket_.state() != QAbstractSocket::ConnectedState &&
           socket_.state() != QAbstractSocket::UnconnectedState && !deadline.hasExpired())
        pump(20);
    return connected();
}

bool ScriptedClient::connectEncrypted(quint16 port, const QSslConfiguration& tls, int timeoutMs)
{
    socket_.setSslConfiguration(tls);
    socket_.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    QDeadlineTimer deadline(timeoutMs);
    // Leaving the loop on UnconnectedState means a refused or failed handshake returns at once
    // instead of spinning until the deadline.
    while (!socket_.isEncrypted() && socket_.state() != QAbstractSocket::UnconnectedState &&
           !deadline.hasExpired())
        pump(20);
    return socket_.isEncrypted();
}

void ScriptedClient::send(const Packet& packet)
{
    sendRaw(QByteArray(reinterpret_cast<const char*>(packet.data()), qsizetype(wire::PacketSize)));
}

void ScriptedClient::sendRaw(const QByteArray& bytes)
{
    socket_.write(bytes);
    // flush hands the bytes to the socket now rather than leaving them for a later event loop
    // pass.
    socket_.flush();
}

void ScriptedClient::login(const QByteArray& account, const QByteArray& credential)
{
    send(*wire::EncodeLogin({account, credential, false, {}}));
}

void ScriptedClient::reconnectLogin(const QByteArray& account, quint16 token,
                                    const QByteArray& credential)
{
    Packet p = *wire::EncodeLogin({account, credential, false, {}});
    // The token is split low byte first: 0x1234 becomes {0x34, 0x12}.
    wire::MakeReconnectLogin(p, {std::uint8_t(token & 0xFF), std::uint8_t(token >> 8)});
    send(p);
}

void ScriptedClient::pump(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    // Any of these signals ends the wait early, so pump sleeps the full ms only when nothing
    // happens.
    QObject::connect(&socket_, &QTcpSocket::readyRead, &loop, &QEventLoop::quit);
    QObject::connect(&socket_, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    QObject::connect(&socket_, &QSslSocket::encrypted, &loop, &QEventLoop::quit);
    loop.exec();
    drain();
}

void ScriptedClient::drain()
{
    buffer_.append(socket_.readAll());
    const qsizetype size = qsizetype(wire::PacketSize);
    // A partial packet stays in buffer_ until later bytes complete it: one and a half packets'
    // worth leaves half a packet behind.
    while (buffer_.size() >= size) {
        const Packet p = Packet::From(
            {reinterpret_cast<const std::uint8_t*>(buffer_.constData()), wire::PacketSize});
        buffer_.remove(0, size);
        queue_.push_back(p);
        history_.push_back(p);
    }
}

Packet ScriptedClient::waitFor(const std::function<bool(const Packet&)>& match, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        drain();
        for (auto it = queue_.begin(); it != queue_.end(); ++it) {
            if (match(*it)) {
                const Packet p = *it;
                // Only the match is removed; earlier packets that did not match stay queued in
                // their order for later waits.
                queue_.erase(it);
                return p;
            }
        }
        // The deadline is checked after a scan, so a timeout of 0 still looks once at what has
        // already arrived.
        if (deadline.hasExpired())
            return Packet();
        pump(20);
    }
}

Packet ScriptedClient::waitForCommand(int command, int timeoutMs)
{
    return waitFor([command](const Packet& p) { return p.CommandCode() == command; }, timeoutMs);
}

std::vector<Packet> ScriptedClient::barrier(int timeoutMs)
{
    const QByteArray marker = "barrier-" + QByteArray::number(++barrierCount_);
    wire::Chat chat;
    chat.seatFlag = std::uint8_t(ownFlag_);
    chat.text = QString::fromLatin1(marker);
    send(wire::EncodeChat(chat));
    QDeadlineTimer deadline(timeoutMs);
    std::vector<Packet> before;
    for (;;) {
        drain();
        while (!queue_.empty()) {
            const Packet p = queue_.front();
            queue_.pop_front();
            // The server puts the sender's name before a public line.
            if (p.CommandCode() == 19 && RawText(p, 16, 200).endsWith(marker))
                return before;
            before.push_back(p);
        }
        if (deadline.hasExpired()) {
            before.push_back(Packet()); // marks the timeout for the caller
            return before;
        }
        pump(20);
    }
}

bool ScriptedClient::waitForDisconnect(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (socket_.state() != QAbstractSocket::UnconnectedState && !deadline.hasExpired())
        pump(20);
    return socket_.state() == QAbstractSocket::UnconnectedState;
}
