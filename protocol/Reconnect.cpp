#include "protocol/Reconnect.h"

#include "lobby/Leaving.h"
#include "lobby/LobbyLink.h"
#include "lobby/TableClear.h"
#include "net/ModProxy.h"
#include "platform/ProgramExit.h"
#include "protocol/ProtocolForm.h"
#include "protocol/ReconnectWindow.h"
#include "table/PumpTimer.h"
#include "wire/ClientMessages.h"

namespace
{

bool LoggedInAgain(const ProtocolForm& f)
{
    return f.Transport.Connected() && f.Transport.PacketMode() && !f.Transport.LoginPending();
}

void GiveUp(ProtocolForm& f)
{
    StopReconnect(f);
    f.Transport.Close();
    if (!FindLobby(f)) {
        platform::ExitProgram(0);
        return;
    }
    ReturnToLobby(f);
    ShowOtherExitNotice(f, QStringLiteral("网络已断开,请退出大厅重新登陆游戏"));
}

void CountdownTick(ProtocolForm& f)
{
    ReconnectWindow* w = f.Reconnect.frmReconnect;
    if (!w)
        return;
    if (--w->ReconnectCountdown < 1) {
        w->TimerReconnect->stop();
        w->ReconnectCountdown = 0;
        w->TimerCount->start();
        w->hide();
    }
}

void CountTick(ProtocolForm& f)
{
    ReconnectState& r = f.Reconnect;
    // Done only once the server took the reconnect login back (ReconnectResult 1).
    if (LoggedInAgain(f) && f.Table.SeatedActive) {
        StopReconnect(f);
        return;
    }
    if (r.ReconnectAttempts >= ReconnectMaxAttempts) {
        GiveUp(f);
        return;
    }
    if (LoggedInAgain(f)) {
        // Waiting for the answer to the reconnect login counts against the attempts.
        ++r.ReconnectAttempts;
        return;
    }
    if (f.Table.InGame) {
        ++r.ReconnectAttempts;
        Reconnect(f);
        return;
    }
    StopReconnect(f);
}

} // namespace

bool ReconnectRunning(const ProtocolForm& f)
{
    return f.Reconnect.frmReconnect != nullptr;
}

void StartReconnect(ProtocolForm& f)
{
    ReconnectState& r = f.Reconnect;
    r.ReconnectAttempts = 0;
    if (r.frmReconnect) // already running: the count starts over
        return;
    auto* w = new ReconnectWindow(&f);
    r.frmReconnect = w;
    QObject::connect(w->TimerReconnect, &QTimer::timeout, w, [&f] { CountdownTick(f); });
    QObject::connect(w->TimerCount, &QTimer::timeout, w, [&f] { CountTick(f); });
    w->ReconnectCountdown = 0;
    w->TimerReconnect->start();
    w->TimerCount->stop();
    w->hide();
}

void StopReconnect(ProtocolForm& f)
{
    ReconnectWindow* w = f.Reconnect.frmReconnect;
    if (!w)
        return;
    f.Reconnect.frmReconnect = nullptr;
    w->TimerReconnect->stop();
    w->TimerCount->stop();
    w->deleteLater(); // may be inside one of its own timers
}

void Reconnect(ProtocolForm& f)
{
    f.Sysmsg(0)->Clear();
    f.Sysmsg(1)->Clear();
    f.Sysmsg(0)->AddItem(QStringLiteral("正在重新连接服务器..."));
    if (f.Launch.ProxyKind == 5) {
        f.Pump.Connecting.Clear();
        StartProxy(f.Transport, true);
        return;
    }
    f.Transport.Connect(f.Launch.ServerHost, f.Launch.ServerPort, true);
    StartPump(f);
    f.Pump.Connecting.Arm();
}

wire::Packet LoginToSend(const ProtocolForm& f, const wire::Packet& login)
{
    wire::Packet out = login;
    if (ReconnectRunning(f) && f.Table.InGame)
        wire::MakeReconnectLogin(out, f.Transport.SessionToken);
    return out;
}
