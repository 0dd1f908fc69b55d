#include "app/EventWiring.h"
#include "app/MainForm.h"
#include "app/Namespace.h"
#include "app/Pump.h"
#include "lobby/ButtonRowClicks.h"
#include "lobby/LobbyLink.h"
#include "lobby/TableClear.h"
#include "platform/MessageBox.h"
#include "platform/ProgramExit.h"
#include "protocol/KeepAlive.h"
#include "protocol/Reconnect.h"
#include "table/PumpTimer.h"

namespace tolvane::app
{

void ConnectAppEvents(MainForm& f)
{
    QObject::connect(f.Window.TimerBong, &QTimer::timeout, &f, [&f] { PumpTick(f); });
    QObject::connect(f.Window.TimerKeepAlive, &QTimer::timeout, &f,
                     [&f] { KeepAliveTick(f.Window); });

    // The transport reports; the pump moves the packets on its next ticks.
    QObject::connect(&f.Window.Transport, &PacketTransport::PacketQueued, &f, [&f] {
        f.Window.Pump.SendPending.Arm();
        WakePump(f.Window);
    });
    QObject::connect(&f.Window.Transport, &PacketTransport::BytesReceived, &f, [&f] {
        f.Window.Pump.ReceivePending.Arm();
        WakePump(f.Window);
    });
    // However the connection went down, the connection watch is to see it.
    QObject::connect(f.Window.Winsock1, &platform::Winsock::Dropped, &f,
                     [&f] { WakePump(f.Window); });
    // The connection watch of the pump notices a closed connection and decides what follows.
    // A lost stream cannot be resumed: back to the hall, and the client ends.
    QObject::connect(&f.Window.Transport, &PacketTransport::Overflow, &f, [&f] {
        RestoreLobby(f.Lobby);
        platform::ExitProgram(0);
    });

    // The proxy handshake. Its connection is watched by the pump from the moment it is up.
    QObject::connect(&f.Window.Transport, &PacketTransport::ProxyOpened, &f, [&f] {
        f.Window.Table.LoggedIn = true;
        f.Window.Pump.ConnectionWatch.Arm();
        StartPump(f.Window);
    });
    QObject::connect(&f.Window.Transport, &PacketTransport::ProxyConnected, &f, [&f] {
        PostToLobby(f.Lobby, HallCodeConnected);
        f.Window.Sysmsg(0)->Clear();
        f.Window.Sysmsg(0)->AddItem(QStringLiteral("连接代理服务器成功！"));
        f.Window.Transport.SendLogin(LoginToSend(f.Reconnect, f.Window, f.LoginPacket));
        StartPump(f.Window);
    });
    // The socket is closed already, so the connection watch takes the user back to the hall
    // while the message is up. A reconnect says nothing: its next attempt tries again.
    QObject::connect(&f.Window.Transport, &PacketTransport::ProxyFailed, &f,
                     [&f](const QString& text) {
                         if (!ReconnectRunning(f.Reconnect))
                             platform::ShowMessageBox(nullptr, text, ClientWindowTitle);
                     });
    // The same for a server whose certificate fails the trust: the connection is gone already
    // and nothing is tried in plain.
    QObject::connect(&f.Window.Transport, &PacketTransport::TlsRefused, &f,
                     [&f](const QString& text) {
                         if (!ReconnectRunning(f.Reconnect))
                             platform::ShowMessageBox(nullptr, text, ClientWindowTitle);
                     });
    QObject::connect(&f.Window.Transport, &PacketTransport::ProxyWaitExpired, &f, [&f] {
        if (ReconnectRunning(f.Reconnect))
            return;
        if (!FindLobby(f.Lobby)) {
            platform::ExitProgram(0);
            return;
        }
        ReturnToLobby(f.Lobby, f.Results, f.Chat, f.Window);
        f.Window.Sysmsg(0)->AddItem(QStringLiteral("无法连接代理服务器，请重新入座！"));
    });

    // A card the table cannot show means the stream is not what it should be.
    QObject::connect(&f.Window, &TableForm::PictureFault, &f, [&f] { RestoreLobby(f.Lobby); });
}

void CarryOutTableKey(MainForm& f, TableKeyIntent intent)
{
    switch (intent) {
    case TableKeyIntent::ToggleExitWindow:
        ToggleExitWindow(f.Lobby, f.Window);
        break;
    case TableKeyIntent::HideHall:
        MinimizeLobby(f.Lobby);
        break;
    case TableKeyIntent::None:
        break;
    }
}

} // namespace tolvane::app
