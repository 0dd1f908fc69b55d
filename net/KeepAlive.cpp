#include "net/KeepAlive.h"

void KeepAliveTick(MainForm&) {}
void OnSocketClosed(MainForm&) {}
void StartReconnect(MainForm&) {}
