// Keep-alive while waiting for a hand, and the reaction to a closed connection.
#pragma once

class MainForm;

// TimerKeepAlive: command 24 with the own seat flag.
void KeepAliveTick(MainForm& f);
// Winsock1 reported the connection closed.
void OnSocketClosed(MainForm& f);
// The hidden reconnect controller (not built yet: does nothing).
void StartReconnect(MainForm& f);
