#include "app/EventWiring.h"
#include "app/MainForm.h"
#include "app/Pump.h"
#include "lobby/LobbyLink.h"
#include "lobby/TableClear.h"
#include "platform/MessageBox.h"
#include "platform/ProgramExit.h"
#include "protocol/KeepAlive.h"
#include "protocol/Reconnect.h"
#include "table/PumpTimer.h"

namespace
{
constexpr int CodeConnected = 771;
} // namespace

void ConnectAppEvents(MainForm& f)
{
    QObject::connect(f.TimerBong, &QTimer::timeout, &f, [&f] { PumpTick(f); });
    QObject::connect(f.TimerKeepAlive, &QTimer::timeout, &f, [&f] { KeepAliveTick(f); });

    // The transport reports; the pump moves the packets on its next ticks.
    QObject::connect(&f.Transport, &PacketTransport::PacketQueued, &f, [&f] {
        f.Pump.SendPending.Arm();
        WakePump(f);
    });
    QObject::connect(&f.Transport, &PacketTransport::BytesReceived, &f, [&f] {
        f.Pump.ReceivePending.Arm();
        WakePump(f);
    });
    // However the connection went down, the connection watch is to see it.
    QObject::connect(f.Winsock1, &platform::Winsock::Dropped, &f, [&f] { WakePump(f); });
    // The connection watch of the pump notices a closed connection and decides what follows.
    // A lost stream cannot be resumed: back to the hall, and the client ends.
    QObject::connect(&f.Transport, &PacketTransport::Overflow, &f, [&f] {
        RestoreLobby(f);
        platform::ExitProgram(0);
    });

    // The proxy handshake. Its connection is watched by the pump from the moment it is up.
    QObject::connect(&f.Transport, &PacketTransport::ProxyOpened, &f, [&f] {
        f.Table.LoggedIn = true;
        f.Pump.ConnectionWatch.Arm();
        StartPump(f);
    });
    QObject::connect(&f.Transport, &PacketTransport::ProxyConnected, &f, [&f] {
        PostToLobby(f, CodeConnected);
        f.Sysmsg(0)->Clear();
        f.Sysmsg(0)->AddItem(QStringLiteral("连接代理服务器成功！"));
        f.Transport.SendLogin(LoginToSend(f, f.LoginPacket));
        StartPump(f);
    });
    // The socket is closed already, so the connection watch takes the user back to the hall
    // while the message is up. A reconnect says nothing: its next attempt tries again.
    QObject::connect(&f.Transport, &PacketTransport::ProxyFailed, &f, [&f](const QString& text) {
        if (!ReconnectRunning(f))
            platform::ShowMessageBox(nullptr, text, ClientWindowTitle);
    });
    QObject::connect(&f.Transport, &PacketTransport::ProxyWaitExpired, &f, [&f] {
        if (ReconnectRunning(f))
            return;
        if (!FindLobby(f)) {
            platform::ExitProgram(0);
            return;
        }
        ReturnToLobby(f);
        f.Sysmsg(0)->AddItem(QStringLiteral("无法连接代理服务器，请重新入座！"));
    });

    // A card the table cannot show means the stream is not what it should be.
    QObject::connect(&f, &TableForm::PictureFault, &f, [&f] { RestoreLobby(f); });
}
