#include "protocol/Dispatcher.h"

#include "chat/ReceivedChat.h"
#include "net/PacketLog.h"
#include "protocol/Departures.h"
#include "protocol/HandStart.h"
#include "protocol/LoginResults.h"
#include "protocol/PlayerArrival.h"
#include "protocol/ProtocolForm.h"
#include "protocol/TurnMessage.h"
#include "results/HandResult.h"
#include "results/ScoreWindow.h"
#include "wire/Commands.h"

namespace
{

// HandResult (9): the countdown and the record board's lists go before the result is drawn.
void BeginHandResult(ProtocolForm& f, const wire::Packet& p)
{
    f.Time_Img->hide();
    f.Number->hide();
    f.Pump.PlayCountdown.Clear();
    for (int i = 0; i < 8; ++i)
        f.Score->State.With(i, [](platform::ListBoxControl& l) { l.Clear(); });
    OnHandResult(f, p);
}

} // namespace

void DispatchPacket(ProtocolForm& f, const wire::Packet& p)
{
    const std::uint8_t code = p.CommandCode();
    // A reconnect result belongs to the new connection's handshake; the old token stays.
    if (code != wire::CmdReconnectResult)
        f.Transport.SessionToken = wire::ReadToken(p);
    if (f.Transport.PacketLogEnabled)
        f.Transport.Log(p, PacketDirection::Received);
    switch (code) {
    case wire::CmdHandStart:
        return OnHandStart(f, p);
    case wire::CmdTurn:
        return OnTurn(f, p);
    case wire::CmdHandResult:
        return BeginHandResult(f, p);
    case wire::CmdDeparture:
        return OnDeparture(f, p);
    case wire::CmdLoginResult:
        return OnLoginResult(f, p);
    case wire::CmdChat:
        return OnChatMessage(f, p);
    case wire::CmdPlayerInfo:
        return OnPlayerInfo(f, p);
    case wire::CmdPlayerQuit:
        return OnPlayerQuit(f, p);
    case wire::CmdGameOver:
        return OnGameOverNotice(f, p);
    case wire::CmdReady:
        return OnReady(f, p);
    case wire::CmdReconnectResult:
        return OnReconnectResult(f, p);
    default:
        return; // 2 and unknown codes: nothing
    }
}
