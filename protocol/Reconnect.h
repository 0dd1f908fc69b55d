// Reconnecting silently after the connection was lost during a game.
#pragma once

#include "chat/Forward.h"
#include "lobby/Forward.h"
#include "protocol/Namespace.h"
#include "results/Forward.h"
#include "table/Forward.h"
#include "wire/Packet.h"

namespace tolvane::protocol
{

struct ReconnectState;

// Loads the hidden controller: about 3 s later, then every 3 s, it checks the connection and
// makes an attempt, at most 21; after the last one it gives up and sends the user to the hall.
void StartReconnect(ReconnectState& reconnect, LobbyParts& lobby, ResultsParts& results,
                    ChatParts& chat, TableForm& f);
// One attempt: a new connection of the same session, direct (the pump writes the login) or
// through the whole proxy handshake again. Whole packets already received stay for the pump.
void Reconnect(LobbyParts& lobby, TableForm& f);
// Unloads the controller, if loaded.
void StopReconnect(ReconnectState& reconnect);
bool ReconnectRunning(const ReconnectState& reconnect);
// The login to write on a new connection: the reconnect login (28 with the session token) while
// a reconnect runs during a game, else the login as the launch line made it.
wire::Packet LoginToSend(const ReconnectState& reconnect, const TableForm& f,
                         const wire::Packet& login);

} // namespace tolvane::protocol
