// The proxy handshake (SOCKS 5 with user name and password).
#pragma once

class PacketTransport;

// Starts the handshake on the transport's socket (to be filled by the proxy module).
void StartProxy(PacketTransport& t);
// Called by the transport after bytes were added to its proxy reply buffer.
void OnProxyReply(PacketTransport& t);
