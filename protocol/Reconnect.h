// Reconnecting silently after the connection was lost during a game.
#pragma once

#include "wire/Packet.h"

class ProtocolForm;

// Loads the hidden controller: about 3 s later, then every 3 s, it checks the connection and
// makes an attempt, at most 21; after the last one it gives up and sends the user to the hall.
void StartReconnect(ProtocolForm& f);
// One attempt: a new connection of the same session, direct (the pump writes the login) or
// through the whole proxy handshake again. Whole packets already received stay for the pump.
void Reconnect(ProtocolForm& f);
// Unloads the controller, if loaded.
void StopReconnect(ProtocolForm& f);
bool ReconnectRunning(const ProtocolForm& f);
// The login to write on a new connection: the reconnect login (28 with the session token) while
// a reconnect runs during a game, else the login as the launch line made it.
wire::Packet LoginToSend(const ProtocolForm& f, const wire::Packet& login);
