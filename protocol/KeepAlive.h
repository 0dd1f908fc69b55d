// Keep-alive while waiting for a hand (the reconnect after a lost connection: Reconnect.h).
#pragma once

class TableForm;

// TimerKeepAlive: command 24 with the own seat flag.
void KeepAliveTick(TableForm& f);
