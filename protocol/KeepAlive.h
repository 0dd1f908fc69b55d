// Keep-alive while waiting for a hand, and the reconnect after a lost connection.
#pragma once

class ProtocolForm;

// TimerKeepAlive: command 24 with the own seat flag.
void KeepAliveTick(ProtocolForm& f);
// The hidden reconnect controller (not built yet: does nothing).
void StartReconnect(ProtocolForm& f);
