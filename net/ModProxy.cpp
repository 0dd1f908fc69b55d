#include "net/ModProxy.h"

// Filled in by the proxy module.
void StartProxy(PacketTransport&) {}
void OnProxyReply(PacketTransport&) {}
