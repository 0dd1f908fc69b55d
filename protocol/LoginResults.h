// The server's answers to the login and to the reconnect login.
#pragma once

#include "wire/HandlerStatus.h"

#include <QString>

struct ChatParts;
struct LobbyParts;
struct ReconnectState;
struct TableState;
class TableForm;
namespace wire
{
struct Packet;
}

wire::HandlerStatus OnLoginResult(LobbyParts& lobby, ChatParts& chat, TableForm& f,
                                  const wire::Packet& p); // command 18
wire::HandlerStatus OnReconnectResult(ReconnectState& reconnect, LobbyParts& lobby, TableForm& f,
                                      const wire::Packet& p); // command 29

// What a login result shows: the welcome (and the page, if one is kept), or the refusal's line
// before the client ends.
struct LoginView {
    bool Accepted = false;
    QString RefusalLine;
    QString PageUrl; // empty: no page
};
wire::HandlerStatus DecideLoginResult(TableState& t, const wire::Packet& p, LoginView& view);
void ShowLoginResult(LobbyParts& lobby, ChatParts& chat, TableForm& f, const LoginView& view);

// What a reconnect result shows: the waiting line, or the failure before the client ends.
struct ReconnectView {
    bool Accepted = false;
};
wire::HandlerStatus DecideReconnectResult(TableState& t, const wire::Packet& p,
                                          ReconnectView& view);
void ShowReconnectResult(ReconnectState& reconnect, LobbyParts& lobby, TableForm& f,
                         const ReconnectView& view);
