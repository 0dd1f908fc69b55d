/*
 * Maps each message id the client handles to one handler function and checks at compile time that
 * this map agrees with the shared message table. A handler works in two steps. Its decide part
 * changes only the client records and fills a view. On Handled it returns a Show closure holding
 * that view, which the caller runs later against the window and the other parts. The rows are
 * captureless lambdas that convert to plain function pointers, so the rows, the id-indexed array
 * and the coverage check can all be constexpr; HandlerOf is the run-time lookup.
 */
#include "protocol/PacketHandlers.h"

#include "chat/ChatParts.h"
#include "chat/ReceivedChat.h"
#include "chat/TalkWindow.h"
#include "lobby/ExitWindow.h"
#include "lobby/LobbyParts.h"
#include "play/PlayParts.h"
#include "protocol/ClientParts.h"
#include "protocol/Departures.h"
#include "protocol/HandStart.h"
#include "protocol/LoginResults.h"
#include "protocol/Namespace.h"
#include "protocol/PlayerArrival.h"
#include "protocol/TurnMessage.h"
#include "results/HandResult.h"
#include "results/ResultsParts.h"
#include "results/ScoreWindow.h"
#include "table/TableForm.h"

#include <array>
#include <utility>

namespace tolvane::protocol
{

namespace
{

using wire::MessageId;

// Runs decide on a fresh view; a handled packet takes the view along to show.
template <typename View, typename Decide, typename Show>
PacketDecision Decided(Decide decide, Show show)
{
    // The view starts default-constructed for each packet. The decide lambda may capture the
    // records and the packet by reference because it runs here, before the return. The Show
    // closure holds only the moved view and the captureless show, so it stays usable after the
    // packet is gone. Ignored or Malformed leaves Show empty, and calling an empty std::function
    // throws.
    PacketDecision d;
    View view;
    d.Status = decide(view);
    if (d.Status == wire::HandlerStatus::Handled)
        d.Show = [view = std::move(view), show](const ClientParts& c) { show(c, view); };
    return d;
}

// Pairs a message id with its handler. A lambda without captures converts to the PacketHandler
// pointer, which keeps these rows constexpr.
struct HandlerRow {
    MessageId Message;
    PacketHandler Handle;
};

// One row per message the table marks as handled by the client.
constexpr HandlerRow Handlers[] = {
    {MessageId::HandStart,
     [](const ClientRecords& r, const wire::Packet& p) {
         return Decided<DealView>(
             [&](DealView& v) {
                 return DecideHandStart(r.Table, r.Pump, r.ScaleX, r.ScaleY, p, v);
             },
             [](const ClientParts& c, const DealView& v) {
                 // Hides the talk window, and the score board if it exists, before drawing the
                 // deal. Then it tells the hall, passing whether this client only watches.
                 c.Chat.Talk->hide();
                 // The last hand's board would cover the new one; a spectator has no 继续 to
                 // close it.
                 if (c.Results.Score != nullptr)
                     c.Results.Score->hide();
                 ShowDeal(c.Audio, c.Window, v);
                 TellHallOfDeal(c.Lobby.Link, *c.Lobby.frmExit, c.Window.Table.SpectatorMode);
             });
     }},
    {MessageId::Turn,
     [](const ClientRecords& r, const wire::Packet& p) {
         return Decided<TurnView>(
             [&](TurnView& v) { return DecideTurn(r.Table, r.Pump, r.Play, r.ScaleX, p, v); },
             [](const ClientParts& c, const TurnView& v) { ShowTurnView(c.Audio, c.Window, v); });
     }},
    {MessageId::HandResult,
     [](const ClientRecords& r, const wire::Packet& p) {
         return Decided<HandResultView>(
             [&](HandResultView& v) { return DecideHandResult(r.Results, r.Table, r.Pump, p, v); },
             [](const ClientParts& c, const HandResultView& v) {
                 ShowHandResult(c.Results, c.Audio, c.Window, v);
             });
     }},
    {MessageId::Departure,
     [](const ClientRecords& r, const wire::Packet& p) {
         return Decided<DepartureView>(
             [&](DepartureView& v) { return DecideDeparture(r.Table, r.Pump, p, v); },
             [](const ClientParts& c, const DepartureView& v) {
                 ShowDeparture(c.Lobby, c.Results, c.Chat, c.Window, v);
             });
     }},
    {MessageId::LoginResult,
     [](const ClientRecords& r, const wire::Packet& p) {
         return Decided<LoginView>([&](LoginView& v) { return DecideLoginResult(r.Table, p, v); },
                                   [](const ClientParts& c, const LoginView& v) {
                                       ShowLoginResult(c.Lobby, c.Chat, c.Window, v);
                                   });
     }},
    {MessageId::Chat,
     [](const ClientRecords& r, const wire::Packet& p) {
         return Decided<ChatLineView>(
             [&](ChatLineView& v) { return DecideChatMessage(r.Table, r.Pump, p, v); },
             [](const ClientParts& c, const ChatLineView& v) {
                 ShowChatLine(c.Chat, c.Audio, c.Window, v);
             });
     }},
    {MessageId::PlayerInfo,
     [](const ClientRecords& r, const wire::Packet& p) {
         return Decided<PlayerInfoView>(
             [&](PlayerInfoView& v) {
                 return DecidePlayerInfo(r.Table, r.Results, r.Play, r.Pictures, r.ScaleX, r.ScaleY,
                                         p, v);
             },
             [](const ClientParts& c, const PlayerInfoView& v) {
                 ShowPlayerInfo(c.Lobby, c.Results, c.Chat, c.Window, v);
             });
     }},
    {MessageId::PlayerQuit,
     [](const ClientRecords& r, const wire::Packet& p) {
         return Decided<PlayerQuitView>(
             [&](PlayerQuitView& v) { return DecidePlayerQuit(r.Table, p, v); },
             [](const ClientParts& c, const PlayerQuitView& v) { ShowPlayerQuit(c.Window, v); });
     }},
    {MessageId::GameOverNotice,
     [](const ClientRecords& r, const wire::Packet& p) {
         return Decided<GameOverView>(
             [&](GameOverView& v) { return DecideGameOverNotice(r.Table, r.Pump, p, v); },
             [](const ClientParts& c, const GameOverView& v) {
                 ShowGameOverNotice(c.Lobby, c.Results, c.Window, v);
             });
     }},
    {MessageId::Ready,
     [](const ClientRecords& r, const wire::Packet& p) {
         return Decided<ReadyView>(
             [&](ReadyView& v) { return DecideReady(r.Table, p, v); },
             [](const ClientParts& c, const ReadyView& v) { ShowReady(c.Window, v); });
     }},
    {MessageId::ReconnectResult,
     [](const ClientRecords& r, const wire::Packet& p) {
         return Decided<ReconnectView>(
             [&](ReconnectView& v) { return DecideReconnectResult(r.Table, p, v); },
             [](const ClientParts& c, const ReconnectView& v) {
                 ShowReconnectResult(c.Reconnect, c.Lobby, c.Window, v);
             });
     }},
};

constexpr std::array<PacketHandler, wire::MessageCount> HandlerTable()
{
    // Ids without a row stay nullptr, which is what HandlerOf returns for them. A second row for
    // the same id would overwrite the first; CoversTheTable rejects that case.
    std::array<PacketHandler, wire::MessageCount> byId{};
    for (const HandlerRow& h : Handlers)
        byId[std::size_t(h.Message)] = h.Handle;
    return byId;
}
constexpr std::array<PacketHandler, wire::MessageCount> ById = HandlerTable();

// Every message reaching the client is handled by exactly one handler or ignored on purpose,
// and no handler serves a message the client does not handle.
constexpr bool CoversTheTable()
{
    // For each message table row, exactly one handler row must name it when the row is marked
    // Handled, and none otherwise. For example, two rows for Turn, or a row for a message that is
    // not marked Handled, fail the build. A handled message must also reach the client and have a
    // non-null entry in ById.
    for (const wire::MessageRow& row : wire::MessageTable) {
        int handlers = 0;
        for (const HandlerRow& h : Handlers)
            handlers += h.Message == row.id ? 1 : 0;
        const bool handled = row.client == wire::ClientUse::Handled;
        if (handlers != (handled ? 1 : 0))
            return false;
        if (handled && (!row.ReachesClient() || ById[std::size_t(row.id)] == nullptr))
            return false;
    }
    return true;
}
static_assert(CoversTheTable(), "every message the client receives has one handler or is "
                                "ignored in the message table, and no handler is left over");

} // namespace

PacketHandler HandlerOf(wire::MessageId id)
{
    // Ids at or beyond MessageCount return nullptr instead of indexing past the array.
    return std::size_t(id) < ById.size() ? ById[std::size_t(id)] : nullptr;
}

} // namespace tolvane::protocol
