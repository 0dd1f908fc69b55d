// The server's answers to the login and to the reconnect login.
#pragma once

#include "wire/HandlerStatus.h"

#include <QString>

struct ChatParts;
struct LobbyParts;
struct ReconnectState;
class TableForm;
namespace wire
{
struct Packet;
}

wire::HandlerStatus OnLoginResult(LobbyParts& lobby, ChatParts& chat, TableForm& f,
                                  const wire::Packet& p); // command 18
wire::HandlerStatus OnReconnectResult(ReconnectState& reconnect, LobbyParts& lobby, TableForm& f,
                                      const wire::Packet& p); // command 29
