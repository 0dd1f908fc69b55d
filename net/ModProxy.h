// The proxy handshake (SOCKS 5, no authentication or user name and password) on the transport's
// socket. Each step reports by the transport's signals; the layer above decides what follows.
#pragma once

#include "net/Namespace.h"
#include "net/PacketTransport.h"

#include <QString>
#include <optional>

namespace tolvane::net
{

// Checks the proxy fields of the launch line: nothing, with a message for the user, when the
// user name or password is longer than 255 bytes or not single-byte text, or the game server is
// neither a dotted IPv4 address nor a host name.
std::optional<ProxySettings> MakeProxySettings(const QString& proxyHost, std::uint16_t proxyPort,
                                               const QString& user, const QString& password,
                                               const QString& serverHost, std::uint16_t serverPort,
                                               QString* error);
// Connects to the proxy with empty rings (or, for a reconnect, with the whole packets already
// received kept); the handshake runs from the socket's events. The wait for the proxy's TCP
// connection is bounded by PacketTransport::ProxyWaitMs.
void StartProxy(PacketTransport& t, bool resume = false);
// Builds and sends the request of the current stage (1, 3 or 5) and advances the stage.
void SendProxyRequest(PacketTransport& t);
// Called by the transport after bytes were added to its proxy reply buffer.
void OnProxyReply(PacketTransport& t);
// The socket reported its connection up: the greeting goes out.
void OnProxyOpened(PacketTransport& t);
// The TLS session with the game server inside the tunnel is up: the stream is packets.
void OnTunnelEncrypted(PacketTransport& t);

} // namespace tolvane::net
