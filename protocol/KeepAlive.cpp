#include "protocol/KeepAlive.h"

#include "protocol/ProtocolForm.h"

namespace
{
constexpr std::uint8_t KeepAliveCommand = 24;
}

// Wire layout (queued): 3 = 24, 6 = own seat flag; everything else 0.
void KeepAliveTick(ProtocolForm& f)
{
    Packet keepAlive;
    keepAlive.SetCommandCode(KeepAliveCommand);
    keepAlive[SeatFlagOffset] = f.Table.Seats[0].SeatFlag;
    f.Transport.Queue(keepAlive);
}

// The reconnect controller is not built yet.
void StartReconnect(ProtocolForm&) {}
