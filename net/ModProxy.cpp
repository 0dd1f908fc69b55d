/*
 * Runs a SOCKS 5 handshake on a PacketTransport's socket by driving its proxy fields. StartProxy
 * connects to the proxy and arms the wait timer, and OnProxyOpened sends the greeting.
 * OnProxyReply judges each reply in the buffer and either waits for more, sends the next request,
 * fails, or ends the handshake. proxyStage_ carries the step between these calls, and packetMode_
 * turns true only once the tunnel stands, directly or through OnTunnelEncrypted for TLS.
 */
#include "net/ModProxy.h"

#include "net/Namespace.h"
#include "wire/Text.h"

namespace tolvane::net
{

namespace
{

// Views the array's bytes without copying; the span holds only while b lives unchanged.
std::span<const std::uint8_t> Bytes(const QByteArray& b)
{
    return {reinterpret_cast<const std::uint8_t*>(b.constData()), std::size_t(b.size())};
}

} // namespace

std::optional<ProxySettings> MakeProxySettings(const QString& proxyHost, std::uint16_t proxyPort,
                                               const QString& user, const QString& password,
                                               const QString& serverHost, std::uint16_t serverPort,
                                               QString* error)
{
    ProxySettings s;
    s.host = proxyHost;
    s.port = proxyPort;
    const std::optional<QByteArray> u = wire::EncodeSingleByteText(user);
    std::optional<QByteArray> p = wire::EncodeSingleByteText(password);
    const bool fit = u && p && u->size() <= 255 && p->size() <= 255;
    if (fit) {
        s.user = *u;
        s.password = *p;
    }
    // The encoded password copy is wiped whether or not it was taken into s.
    if (p)
        p->fill('\0');
    if (!fit) {
        *error = QStringLiteral("代理用户名或密码无效：只能使用单字节字符，各不超过255个字节。");
        return std::nullopt;
    }
    const QString host = serverHost.trimmed();
    // A host with any non-ASCII character is refused before it is parsed.
    bool ascii = true;
    for (QChar c : host)
        ascii = ascii && c.unicode() < 128;
    const std::optional<ProxyTarget> target =
        ascii ? ParseProxyTarget(host.toStdString(), serverPort) : std::nullopt;
    if (!target) {
        // The password already copied into s is wiped before s is dropped.
        s.password.fill('\0');
        *error = QStringLiteral("游戏服务器地址无效：") + host;
        return std::nullopt;
    }
    s.target = *target;
    return s;
}

void StartProxy(PacketTransport& t, bool resume)
{
    // Out of packet mode, data arrival feeds the proxy reply buffer instead of the receive ring.
    t.packetMode_ = false;
    if (t.socket_->State() != platform::Winsock::sckClosed)
        t.socket_->Close();
    if (resume)
        t.Restart();
    else
        t.Reset();
    t.proxyStage_ = ProxyNotStarted;
    t.tunnelTls_ = false;
    t.loginPending_ = true;
    t.socket_->SetRemoteHost(t.proxy_.host);
    t.socket_->SetRemotePort(t.proxy_.port);
    t.socket_->ConnectForTunnel();
    // If the proxy's connection is not up within ProxyWaitMs, the timeout handler closes the
    // socket and reports ProxyWaitExpired.
    t.proxyWait_.start(t.ProxyWaitMs);
}

void OnProxyOpened(PacketTransport& t)
{
    // A connect-done is ignored for a direct connection, for a handshake already begun, or once
    // the wait has expired and the socket was closed.
    if (t.packetMode_ || t.proxyStage_ != ProxyNotStarted || !t.proxyWait_.isActive())
        return;
    t.proxyStage_ = ProxySendGreeting;
    SendProxyRequest(t);
    emit t.ProxyOpened();
}

void SendProxyRequest(PacketTransport& t)
{
    std::vector<std::uint8_t> request;
    switch (t.proxyStage_) {
    case ProxySendGreeting:
        request = ProxyGreeting();
        t.proxyStage_ = ProxyGreetingSent;
        break;
    case ProxySendAuth:
        request =
            ProxyAuthRequest(Bytes(t.proxy_.user), Bytes(t.proxy_.password)).value_or(request);
        t.proxyStage_ = ProxyAuthSent;
        break;
    case ProxySendConnect:
        request = ProxyConnectRequest(t.proxy_.target);
        t.proxyStage_ = ProxyConnectSent;
        break;
    default:
        return;
    }
    // Every request starts the buffer over, so a reply is the bytes from offset 0 on.
    t.proxyReplyRead_ = t.proxyReplyWrite_ = 0;
    t.socket_->SendData(request.data(), request.size());
    std::fill(request.begin(), request.end(), 0); // the authentication request holds the password
}

void OnProxyReply(PacketTransport& t)
{
    // JudgeProxyReply sees every byte since the last request, so a reply split over several
    // arrivals gives NeedMore until it is complete.
    const std::span<const std::uint8_t> reply(t.proxyReply_.data(), t.proxyReplyWrite_);
    const ProxyReplyOutcome out = JudgeProxyReply(t.proxyStage_, reply);
    switch (out.kind) {
    case ProxyReplyOutcome::NeedMore:
    case ProxyReplyOutcome::Ignored:
        return;
    case ProxyReplyOutcome::Failed:
        // Closed first: while the message is up, the connection watch takes the user back.
        t.proxyStage_ = ProxyNotStarted;
        t.proxyReplyRead_ = t.proxyReplyWrite_ = 0;
        t.proxyWait_.stop();
        t.socket_->Close();
        emit t.ProxyFailed(QString::fromUtf8(out.failure));
        return;
    case ProxyReplyOutcome::SendNext:
        t.proxyStage_ = out.stage;
        SendProxyRequest(t);
        return;
    case ProxyReplyOutcome::Connected:
        break;
    }
    if (t.socket_->UsesTls()) {
        // The game server speaks only once the client's hello came, so nothing followed the
        // reply; the wait for the tunnel goes on until the TLS session stands.
        t.proxyReplyRead_ = t.proxyReplyWrite_ = 0;
        t.proxyStage_ = ProxyNotStarted;
        t.tunnelTls_ = true;
        // The TLS peer name is the target's host name, or its four IPv4 bytes in dotted decimal.
        // The wait timer keeps running until OnTunnelEncrypted or a TLS refusal stops it.
        t.socket_->StartTls(t.proxy_.target.isName ? QString::fromStdString(t.proxy_.target.name)
                                                   : QStringLiteral("%1.%2.%3.%4")
                                                         .arg(t.proxy_.target.ipv4[0])
                                                         .arg(t.proxy_.target.ipv4[1])
                                                         .arg(t.proxy_.target.ipv4[2])
                                                         .arg(t.proxy_.target.ipv4[3]));
        return;
    }
    // Whatever followed the connect reply is the start of the game stream.
    const std::vector<std::uint8_t> rest(reply.begin() + std::ptrdiff_t(out.consumed), reply.end());
    t.proxyReplyRead_ = t.proxyReplyWrite_ = 0;
    t.proxyStage_ = ProxyNotStarted;
    t.proxyWait_.stop();
    // Packet mode is set first, so the leftover bytes and every later arrival go into the receive
    // ring.
    t.packetMode_ = true;
    emit t.ProxyConnected();
    if (!rest.empty()) {
        t.AppendReceived(rest);
        emit t.BytesReceived();
    }
}

void OnTunnelEncrypted(PacketTransport& t)
{
    // Only a TLS session that OnProxyReply began inside the tunnel ends the proxy wait; any other
    // Encrypted signal is ignored.
    if (!t.tunnelTls_)
        return;
    t.tunnelTls_ = false;
    t.proxyWait_.stop();
    t.packetMode_ = true;
    emit t.ProxyConnected();
}

} // namespace tolvane::net
