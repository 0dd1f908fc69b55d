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

namespace
{

enum ReceivedCommand : std::uint8_t {
    HandStartCode = 1,
    TurnCode = 6,
    HandResultCode = 9,
    DepartureCode = 16,
    LoginResultCode = 18,
    ChatMessageCode = 19,
    PlayerInfoCode = 20,
    PlayerQuitCode = 21,
    GameOverNoticeCode = 22,
    ReadyCode = 23,
    ReconnectResultCode = 29,
};

// HandResult (9): the countdown and the record board's lists go before the result is drawn.
void BeginHandResult(ProtocolForm& f, const Packet& p)
{
    f.Time_Img->hide();
    f.Number->hide();
    f.Pump.PlayCountdown.Clear();
    for (int i = 0; i < 8; ++i)
        f.Score->State.With(i, [](platform::ListBoxControl& l) { l.Clear(); });
    OnHandResult(f, p);
}

} // namespace

void DispatchPacket(ProtocolForm& f, const Packet& p)
{
    const std::uint8_t code = p.CommandCode();
    // A reconnect result belongs to the new connection's handshake; the old token stays.
    if (code != ReconnectResultCode) {
        f.Transport.SessionToken[0] = p[TokenOffset];
        f.Transport.SessionToken[1] = p[TokenOffset + 1];
    }
    if (f.Transport.PacketLogEnabled)
        f.Transport.Log(p, PacketDirection::Received);
    switch (code) {
    case HandStartCode:
        return OnHandStart(f, p);
    case TurnCode:
        return OnTurn(f, p);
    case HandResultCode:
        return BeginHandResult(f, p);
    case DepartureCode:
        return OnDeparture(f, p);
    case LoginResultCode:
        return OnLoginResult(f, p);
    case ChatMessageCode:
        return OnChatMessage(f, p);
    case PlayerInfoCode:
        return OnPlayerInfo(f, p);
    case PlayerQuitCode:
        return OnPlayerQuit(f, p);
    case GameOverNoticeCode:
        return OnGameOverNotice(f, p);
    case ReadyCode:
        return OnReady(f, p);
    case ReconnectResultCode:
        return OnReconnectResult(f, p);
    default:
        return; // 2 and unknown codes: nothing
    }
}
