#include "protocol/Dispatcher.h"

#include "lobby/LobbyLink.h"
#include "net/PacketLog.h"
#include "play/PlayParts.h"
#include "protocol/ClientParts.h"
#include "protocol/Namespace.h"
#include "protocol/PacketHandlers.h"
#include "results/HandReplays.h"
#include "results/ResultsParts.h"
#include "table/TableForm.h"
#include "wire/Commands.h"
#include "wire/Messages.h"

namespace tolvane::protocol
{

ClientRecords RecordsOf(const ClientParts& c)
{
    TableForm& f = c.Window;
    return {f.Table,    f.Pump,         c.Results.State, c.Play.State,
            f.Pictures, f.LayoutScaleX, f.LayoutScaleY};
}

PacketDecision DecidePacket(const ClientRecords& r, const wire::Packet& p)
{
    // A code no row names, or a row the client ignores: nothing runs and nothing changes.
    const wire::MessageRow* row = wire::FindDown(p.CommandCode());
    const PacketHandler handle = row != nullptr ? HandlerOf(row->id) : nullptr;
    return handle != nullptr ? handle(r, p) : PacketDecision{};
}

void ApplyDecision(const ClientParts& c, const PacketDecision& d)
{
    if (d.Status == wire::HandlerStatus::Handled && d.Show)
        d.Show(c);
}

wire::HandlerStatus DispatchPacket(const ClientParts& c, const wire::Packet& p)
{
    // A reconnect result belongs to the new connection's handshake; the old token stays.
    if (p.CommandCode() != wire::CmdReconnectResult)
        c.Window.Transport.SessionToken = wire::ReadToken(p);
    if (c.Window.Transport.PacketLogEnabled)
        c.Window.Transport.Log(p, PacketDirection::Received);
    const PacketDecision d = DecidePacket(RecordsOf(c), p);
    ApplyDecision(c, d);
    if (d.Status == wire::HandlerStatus::Handled)
        KeepReceivedPacket(c.Results, c.Window, p);
    // A packet that breaks the protocol: the stream cannot be trusted, the hall takes over.
    if (d.Status == wire::HandlerStatus::Malformed)
        RestoreLobby(c.Lobby);
    return d.Status;
}

} // namespace tolvane::protocol
