#include "protocol/KeepAlive.h"

#include "table/TableForm.h"
#include "wire/ClientMessages.h"

// Wire layout (queued): 3 = 24, 6 = own seat flag; everything else 0.
void KeepAliveTick(TableForm& f)
{
    wire::Packet keepAlive = wire::EncodeKeepAlive({f.Table.Seats[0].SeatFlag});
    f.Transport.Queue(keepAlive);
}
