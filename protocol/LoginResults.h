// The server's answers to the login and to the reconnect login.
#pragma once

#include "chat/Forward.h"
#include "lobby/Forward.h"
#include "protocol/Namespace.h"
#include "table/Forward.h"
#include "wire/HandlerStatus.h"

#include <QString>

namespace wire
{
struct Packet;
}

namespace tolvane::protocol
{

struct ReconnectState;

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

} // namespace tolvane::protocol
