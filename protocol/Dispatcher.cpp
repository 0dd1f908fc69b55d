#include "protocol/Dispatcher.h"

#include "chat/ReceivedChat.h"
#include "lobby/LobbyLink.h"
#include "net/PacketLog.h"
#include "protocol/ClientParts.h"
#include "protocol/Departures.h"
#include "protocol/HandStart.h"
#include "protocol/LoginResults.h"
#include "protocol/PlayerArrival.h"
#include "protocol/TurnMessage.h"
#include "results/HandReplays.h"
#include "results/HandResult.h"
#include "table/TableForm.h"
#include "wire/Commands.h"

namespace
{

wire::HandlerStatus Handle(const ClientParts& c, const wire::Packet& p)
{
    using wire::HandlerStatus;
    switch (p.CommandCode()) {
    case wire::CmdHandStart:
        return OnHandStart(c.Lobby, c.Chat, c.Audio, c.Window, p);
    case wire::CmdTurn:
        return OnTurn(c.Play, c.Audio, c.Window, p);
    case wire::CmdHandResult:
        return OnHandResult(c.Results, c.Audio, c.Window, p);
    case wire::CmdDeparture:
        return OnDeparture(c.Lobby, c.Results, c.Chat, c.Window, p);
    case wire::CmdLoginResult:
        return OnLoginResult(c.Lobby, c.Chat, c.Window, p);
    case wire::CmdChat:
        return OnChatMessage(c.Chat, c.Audio, c.Window, p);
    case wire::CmdPlayerInfo:
        return OnPlayerInfo(c.Play, c.Lobby, c.Results, c.Chat, c.Window, p);
    case wire::CmdPlayerQuit:
        return OnPlayerQuit(c.Window, p);
    case wire::CmdGameOver:
        return OnGameOverNotice(c.Lobby, c.Results, c.Window, p);
    case wire::CmdReady:
        return OnReady(c.Window, p);
    case wire::CmdReconnectResult:
        return OnReconnectResult(c.Reconnect, c.Lobby, c.Window, p);
    default:
        return HandlerStatus::Ignored; // 2 and unknown codes: nothing
    }
}

} // namespace

wire::HandlerStatus DispatchPacket(const ClientParts& c, const wire::Packet& p)
{
    // A reconnect result belongs to the new connection's handshake; the old token stays.
    if (p.CommandCode() != wire::CmdReconnectResult)
        c.Window.Transport.SessionToken = wire::ReadToken(p);
    if (c.Window.Transport.PacketLogEnabled)
        c.Window.Transport.Log(p, PacketDirection::Received);
    const wire::HandlerStatus status = Handle(c, p);
    if (status == wire::HandlerStatus::Handled)
        KeepReceivedPacket(c.Results, c.Window, p);
    // A packet that breaks the protocol: the stream cannot be trusted, the hall takes over.
    if (status == wire::HandlerStatus::Malformed)
        RestoreLobby(c.Lobby);
    return status;
}
