#include "net/KeepAlive.h"

#include "app/MainForm.h"
#include "net/PacketQueue.h"
#include "wire/ClientMessages.h"

// Wire layout (queued): 3 = 24, 6 = own seat flag; everything else 0.
void KeepAliveTick(MainForm& f)
{
    wire::Packet keepAlive = wire::EncodeKeepAlive({f.Table.Seats[0].SeatFlag});
    QueuePacket(f, keepAlive);
}

// The connection watch of the pump notices the closed state and decides what follows.
void OnSocketClosed(MainForm& f)
{
    f.Winsock1->Close();
}

// The reconnect controller is not built yet.
void StartReconnect(MainForm&) {}
