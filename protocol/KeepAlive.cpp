#include "protocol/KeepAlive.h"

#include "protocol/ProtocolForm.h"
#include "wire/ClientMessages.h"

// Wire layout (queued): 3 = 24, 6 = own seat flag; everything else 0.
void KeepAliveTick(ProtocolForm& f)
{
    wire::Packet keepAlive = wire::EncodeKeepAlive({f.Table.Seats[0].SeatFlag});
    f.Transport.Queue(keepAlive);
}

// The reconnect controller is not built yet.
void StartReconnect(ProtocolForm&) {}
