/*
 * Runs the reconnect loop after a lost connection, driven by two timers on a ReconnectWindow that
 * exists only while the loop runs. StartReconnect creates the window and starts TimerReconnect.
 * CountdownTick counts the window down and hands over to TimerCount, whose CountTick stops the
 * loop, gives up, waits for an answer or opens a new connection through Reconnect. LoginToSend
 * swaps in the reconnect login while the loop runs during a game, and StopReconnect ends the loop
 * from any of these paths.
 */
#include "protocol/Reconnect.h"

#include "chat/ChatParts.h"
#include "lobby/Leaving.h"
#include "lobby/LobbyLink.h"
#include "lobby/LobbyParts.h"
#include "lobby/TableClear.h"
#include "net/ModProxy.h"
#include "platform/ProgramExit.h"
#include "protocol/Namespace.h"
#include "protocol/ReconnectState.h"
#include "protocol/ReconnectWindow.h"
#include "results/ResultsParts.h"
#include "table/PumpTimer.h"
#include "table/TableForm.h"
#include "wire/ClientMessages.h"

namespace tolvane::protocol
{

namespace
{

bool LoggedInAgain(const TableForm& f)
{
    // True when the transport is connected, in packet mode and has no login answer pending.
    return f.Transport.Connected() && f.Transport.PacketMode() && !f.Transport.LoginPending();
}

void GiveUp(ReconnectState& reconnect, LobbyParts& lobby, ResultsParts& results, ChatParts& chat,
            TableForm& f)
{
    // Stops the loop and closes the transport. With no lobby to return to, the program exits;
    // otherwise the table goes back to the lobby with a notice.
    StopReconnect(reconnect);
    f.Transport.Close();
    if (!FindLobby(lobby)) {
        platform::ExitProgram(0);
        return;
    }
    ReturnToLobby(lobby, results, chat, f);
    ShowOtherExitNotice(lobby, f, QStringLiteral("网络已断开,请退出大厅重新登陆游戏"));
}

void CountdownTick(ReconnectState& reconnect)
{
    ReconnectWindow* w = reconnect.frmReconnect;
    if (!w)
        return;
    // The countdown starts at 0, so the first tick already takes it to -1. That tick stops this
    // timer, resets the count to 0 and starts the attempt timer.
    if (--w->ReconnectCountdown < 1) {
        w->TimerReconnect->stop();
        w->ReconnectCountdown = 0;
        w->TimerCount->start();
        w->hide();
    }
}

void CountTick(ReconnectState& reconnect, LobbyParts& lobby, ResultsParts& results, ChatParts& chat,
               TableForm& f)
{
    std::uint16_t& attempts = f.Table.ReconnectAttempts;
    // Done only once the server took the reconnect login back (ReconnectResult 1).
    if (LoggedInAgain(f) && f.Table.SeatedActive) {
        StopReconnect(reconnect);
        return;
    }
    if (attempts >= ReconnectMaxAttempts) {
        GiveUp(reconnect, lobby, results, chat, f);
        return;
    }
    if (LoggedInAgain(f)) {
        // Waiting for the answer to the reconnect login counts against the attempts.
        ++attempts;
        return;
    }
    if (f.Table.InGame) {
        ++attempts;
        Reconnect(lobby, f);
        return;
    }
    StopReconnect(reconnect);
}

} // namespace

bool ReconnectRunning(const ReconnectState& reconnect)
{
    return reconnect.frmReconnect != nullptr;
}

void StartReconnect(ReconnectState& reconnect, LobbyParts& lobby, ResultsParts& results,
                    ChatParts& chat, TableForm& f)
{
    ReconnectState& r = reconnect;
    // Reset even when the loop already runs, which gives it the full count again.
    f.Table.ReconnectAttempts = 0;
    if (r.frmReconnect) // already running: the count starts over
        return;
    auto* w = new ReconnectWindow(&f);
    r.frmReconnect = w;
    ReconnectState* rs = &reconnect;
    LobbyParts* l = &lobby;
    ResultsParts* rp = &results;
    ChatParts* c = &chat;
    TableForm* form = &f;
    // The window is the context of both connections, so deleting it disconnects them. The captured
    // parts must outlive the window.
    QObject::connect(w->TimerReconnect, &QTimer::timeout, w, [rs] { CountdownTick(*rs); });
    QObject::connect(w->TimerCount, &QTimer::timeout, w,
                     [rs, l, rp, c, form] { CountTick(*rs, *l, *rp, *c, *form); });
    w->ReconnectCountdown = 0;
    w->TimerReconnect->start();
    w->TimerCount->stop();
    w->hide();
}

void StopReconnect(ReconnectState& reconnect)
{
    ReconnectWindow* w = reconnect.frmReconnect;
    if (!w)
        return;
    reconnect.frmReconnect = nullptr;
    w->TimerReconnect->stop();
    w->TimerCount->stop();
    w->deleteLater(); // may be inside one of its own timers
}

void Reconnect(LobbyParts& lobby, TableForm& f)
{
    f.Sysmsg(0)->Clear();
    f.Sysmsg(1)->Clear();
    f.Sysmsg(0)->AddItem(QStringLiteral("正在重新连接服务器..."));
    // Nothing played now could reach the server: the play buttons wait for the seat's return.
    for (int i = 0; i < 3; ++i)
        f.Operation.With(i, [](platform::ImageControl& c) { c.setEnabled(false); });
    if (lobby.Launch.ProxyKind == 5) {
        f.Pump.Connecting.Clear();
        StartProxy(f.Transport, true);
        return;
    }
    f.Transport.Connect(lobby.Launch.ServerHost, lobby.Launch.ServerPort, true);
    StartPump(f);
    f.Pump.Connecting.Arm();
}

wire::Packet LoginToSend(const ReconnectState& reconnect, const TableForm& f,
                         const wire::Packet& login)
{
    wire::Packet out = login;
    // Otherwise an unchanged copy of login goes out.
    if (ReconnectRunning(reconnect) && f.Table.InGame)
        wire::MakeReconnectLogin(out, f.Transport.SessionToken);
    return out;
}

} // namespace tolvane::protocol
