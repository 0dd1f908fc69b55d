#include "protocol/Namespace.h"
#include "protocol/KeepAlive.h"

#include "table/TableForm.h"
#include "wire/ClientMessages.h"

namespace tolvane::protocol
{

// Wire layout (queued): 3 = 24, 6 = own seat flag; everything else 0.
void KeepAliveTick(TableForm& f)
{
    wire::Packet keepAlive = wire::EncodeKeepAlive({f.Table.Seats[0].SeatFlag});
    f.Transport.Queue(keepAlive);
}

} // namespace tolvane::protocol
