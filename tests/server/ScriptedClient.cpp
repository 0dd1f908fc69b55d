#include "ScriptedClient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

bool ScriptedClient::connectTo(quint16 port, int timeoutMs, const QString& sourceAddress)
{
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

void ScriptedClient::send(const Packet& packet)
{
    sendRaw(packet.toByteArray());
}

void ScriptedClient::sendRaw(const QByteArray& bytes)
{
    socket_.write(bytes);
    socket_.flush();
}

void ScriptedClient::login(const QByteArray& account, const QByteArray& credential)
{
    Packet p(18);
    p.setSingleByteText(16, 16, account);
    p.setSingleByteText(32, 64, credential);
    send(p);
}

void ScriptedClient::pump(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    QObject::connect(&socket_, &QTcpSocket::readyRead, &loop, &QEventLoop::quit);
    QObject::connect(&socket_, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    loop.exec();
    drain();
}

void ScriptedClient::drain()
{
    buffer_.append(socket_.readAll());
    while (buffer_.size() >= Packet::Size) {
        const Packet p = Packet::fromBytes(buffer_.constData());
        buffer_.remove(0, Packet::Size);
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
                queue_.erase(it);
                return p;
            }
        }
        if (deadline.hasExpired())
            return Packet();
        pump(20);
    }
}

Packet ScriptedClient::waitForCommand(int command, int timeoutMs)
{
    return waitFor([command](const Packet& p) { return p.command() == command; }, timeoutMs);
}

std::vector<Packet> ScriptedClient::barrier(int timeoutMs)
{
    const QByteArray marker = "barrier-" + QByteArray::number(++barrierCount_);
    Packet chat(19);
    chat.set8(6, ownFlag_);
    chat.setSingleByteText(16, 200, marker);
    send(chat);
    QDeadlineTimer deadline(timeoutMs);
    std::vector<Packet> before;
    for (;;) {
        drain();
        while (!queue_.empty()) {
            const Packet p = queue_.front();
            queue_.pop_front();
            if (p.command() == 19 && p.rawText(16, 200) == marker)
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
