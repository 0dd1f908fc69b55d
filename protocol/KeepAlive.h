// Keep-alive while waiting for a hand (the reconnect after a lost connection: Reconnect.h).
#pragma once

class ProtocolForm;

// TimerKeepAlive: command 24 with the own seat flag.
void KeepAliveTick(ProtocolForm& f);
