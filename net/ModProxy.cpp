#include "net/ModProxy.h"

// Filled in by the proxy module.
void StartProxy(MainForm&) {}
void OnProxyReply(MainForm&) {}
