// The proxy handshake (SOCKS 5 with user name and password).
#pragma once

class MainForm;

// Starts the handshake on Winsock1 (to be filled by the proxy module).
void StartProxy(MainForm& f);
// Called by the data-arrival handler after bytes were added to ProxyReplyBuffer.
void OnProxyReply(MainForm& f);
