#include "protocol/Namespace.h"
#include "protocol/Dispatcher.h"

#include "chat/ChatParts.h"
#include "chat/TalkWindow.h"
#include "lobby/ExitWindow.h"
#include "lobby/LobbyLink.h"
#include "lobby/LobbyParts.h"
#include "net/PacketLog.h"
#include "play/PlayParts.h"
#include "protocol/ClientParts.h"
#include "results/HandReplays.h"
#include "results/ResultsParts.h"
#include "results/ScoreWindow.h"
#include "table/TableForm.h"
#include "wire/Commands.h"

namespace tolvane::protocol
{

namespace
{

template <typename View, typename Decide> PacketDecision Decided(Decide decide)
{
    PacketDecision d;
    View view;
    d.Status = decide(view);
    if (d.Status == wire::HandlerStatus::Handled)
        d.View = std::move(view);
    return d;
}

} // namespace

ClientRecords RecordsOf(const ClientParts& c)
{
    TableForm& f = c.Window;
    return {f.Table,    f.Pump,         c.Results.State, c.Play.State,
            f.Pictures, f.LayoutScaleX, f.LayoutScaleY};
}

PacketDecision DecidePacket(const ClientRecords& r, const wire::Packet& p)
{
    switch (p.CommandCode()) {
    case wire::CmdHandStart:
        return Decided<DealView>([&](DealView& v) {
            return DecideHandStart(r.Table, r.Pump, r.ScaleX, r.ScaleY, p, v);
        });
    case wire::CmdTurn:
        return Decided<TurnView>(
            [&](TurnView& v) { return DecideTurn(r.Table, r.Pump, r.Play, r.ScaleX, p, v); });
    case wire::CmdHandResult:
        return Decided<HandResultView>(
            [&](HandResultView& v) { return DecideHandResult(r.Results, r.Table, r.Pump, p, v); });
    case wire::CmdDeparture:
        return Decided<DepartureView>(
            [&](DepartureView& v) { return DecideDeparture(r.Table, r.Pump, p, v); });
    case wire::CmdLoginResult:
        return Decided<LoginView>([&](LoginView& v) { return DecideLoginResult(r.Table, p, v); });
    case wire::CmdChat:
        return Decided<ChatLineView>(
            [&](ChatLineView& v) { return DecideChatMessage(r.Table, r.Pump, p, v); });
    case wire::CmdPlayerInfo:
        return Decided<PlayerInfoView>([&](PlayerInfoView& v) {
            return DecidePlayerInfo(r.Table, r.Results, r.Play, r.Pictures, r.ScaleX, r.ScaleY, p,
                                    v);
        });
    case wire::CmdPlayerQuit:
        return Decided<PlayerQuitView>(
            [&](PlayerQuitView& v) { return DecidePlayerQuit(r.Table, r.Pump, p, v); });
    case wire::CmdGameOver:
        return Decided<GameOverView>(
            [&](GameOverView& v) { return DecideGameOverNotice(r.Table, p, v); });
    case wire::CmdReady:
        return Decided<ReadyView>([&](ReadyView& v) { return DecideReady(r.Table, p, v); });
    case wire::CmdReconnectResult:
        return Decided<ReconnectView>(
            [&](ReconnectView& v) { return DecideReconnectResult(r.Table, p, v); });
    default:
        return {}; // 2 and unknown codes: nothing
    }
}

void ApplyDecision(const ClientParts& c, const PacketDecision& d)
{
    if (d.Status != wire::HandlerStatus::Handled)
        return;
    TableForm& f = c.Window;
    struct Show {
        const ClientParts& c;
        TableForm& f;
        void operator()(std::monostate) const {}
        void operator()(const DealView& v) const
        {
            c.Chat.Talk->hide();
            // The last hand's board would cover the new one; a spectator has no 继续 to close it.
            if (c.Results.Score != nullptr)
                c.Results.Score->hide();
            TellHallOfDeal(c.Lobby.Link, *c.Lobby.frmExit);
            ShowDeal(c.Audio, f, v);
        }
        void operator()(const TurnView& v) const { ShowTurnView(c.Audio, f, v); }
        void operator()(const HandResultView& v) const { ShowHandResult(c.Results, c.Audio, f, v); }
        void operator()(const DepartureView& v) const
        {
            ShowDeparture(c.Lobby, c.Results, c.Chat, f, v);
        }
        void operator()(const LoginView& v) const { ShowLoginResult(c.Lobby, c.Chat, f, v); }
        void operator()(const ChatLineView& v) const { ShowChatLine(c.Chat, c.Audio, f, v); }
        void operator()(const PlayerInfoView& v) const
        {
            ShowPlayerInfo(c.Lobby, c.Results, c.Chat, f, v);
        }
        void operator()(const PlayerQuitView& v) const { ShowPlayerQuit(c.Lobby, f, v); }
        void operator()(const GameOverView& v) const
        {
            ShowGameOverNotice(c.Lobby, c.Results, f, v);
        }
        void operator()(const ReadyView& v) const { ShowReady(f, v); }
        void operator()(const ReconnectView& v) const
        {
            ShowReconnectResult(c.Reconnect, c.Lobby, f, v);
        }
    };
    std::visit(Show{c, f}, d.View);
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
