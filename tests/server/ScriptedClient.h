// A test client over loopback: sends exact packets and waits, with deadlines, for replies.
#pragma once

#include "wire/ClientMessages.h"
#include "wire/Packet.h"
#include "wire/RawText.h"

#include <QByteArray>
#include <QSslConfiguration>
#include <QSslSocket>
#include <deque>
#include <functional>
#include <vector>

using wire::Packet;
using wire::RawText;

// A bot delay or turn no test waits for.
inline constexpr int Never = 3600000;

inline Packet Continue(int flag)
{
    return wire::EncodeContinue(std::uint8_t(flag));
}

class ScriptedClient
{
public:
    // From sourceAddress when given (any 127.x.y.z works on loopback).
    bool connectTo(quint16 port, int timeoutMs = 5000, const QString& sourceAddress = {});
    // A TLS connection trusting what tls says; true once its handshake is over.
    bool connectEncrypted(quint16 port, const QSslConfiguration& tls, int timeoutMs = 10000);
    // The socket, for what TLS says (the peer's certificate, the session to resume).
    QSslSocket& socket() { return socket_; }
    void send(const Packet& packet);
    void sendRaw(const QByteArray& bytes);
    // Login (18) with account at 16 and credential at 32.
    void login(const QByteArray& account, const QByteArray& credential = "secret");
    // Reconnect login (28): the login with the session token at 260..261, low byte first.
    void reconnectLogin(const QByteArray& account, quint16 token,
                        const QByteArray& credential = "secret");
    // Cuts the connection at once, without a leave notice.
    void drop() { socket_.abort(); }

    // Waits for the next packet that matches (earlier ones stay queued) and removes it.
    // Returns a zero packet (command 0) on timeout.
    Packet waitFor(const std::function<bool(const Packet&)>& match, int timeoutMs = 10000);
    Packet waitForCommand(int command, int timeoutMs = 10000);
    // Every packet received so far, in order, also those taken by waitFor.
    const std::vector<Packet>& history() const { return history_; }
    // Sends a chat line and waits for its echo; returns the packets that came before it. The
    // server handles one connection's packets in order, so whatever came before the echo
    // is everything it answered to the packets sent before.
    std::vector<Packet> barrier(int timeoutMs = 10000);
    bool waitForDisconnect(int timeoutMs = 10000);
    bool connected() const { return socket_.state() == QAbstractSocket::ConnectedState; }
    int ownFlag() const { return ownFlag_; }
    void setOwnFlag(int flag) { ownFlag_ = flag; }

private:
    void pump(int ms);
    void drain();

    QSslSocket socket_; // plain until connectEncrypted

    QByteArray buffer_;
    std::deque<Packet> queue_;
    std::vector<Packet> history_;
    int ownFlag_ = 0;
    int barrierCount_ = 0;
};
