#include "app/EventWiring.h"
#include "app/MainForm.h"
#include "app/Pump.h"
#include "lobby/LobbyLink.h"
#include "platform/ProgramExit.h"
#include "protocol/KeepAlive.h"

void ConnectAppEvents(MainForm& f)
{
    QObject::connect(f.TimerBong, &QTimer::timeout, &f, [&f] { PumpTick(f); });
    QObject::connect(f.TimerKeepAlive, &QTimer::timeout, &f, [&f] { KeepAliveTick(f); });

    // The transport reports; the pump moves the packets on its next ticks.
    QObject::connect(&f.Transport, &PacketTransport::PacketQueued, &f,
                     [&f] { f.Pump.SendPending.Arm(); });
    QObject::connect(&f.Transport, &PacketTransport::BytesReceived, &f,
                     [&f] { f.Pump.ReceivePending.Arm(); });
    // The connection watch of the pump notices a closed connection and decides what follows.
    // A lost stream cannot be resumed: back to the hall, and the client ends.
    QObject::connect(&f.Transport, &PacketTransport::Overflow, &f, [&f] {
        RestoreLobby(f);
        platform::ExitProgram(0);
    });
    // A card the table cannot show means the stream is not what it should be.
    QObject::connect(&f, &TableForm::PictureFault, &f, [&f] { RestoreLobby(f); });
}
