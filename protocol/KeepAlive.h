// Keep-alive while waiting for a hand (the reconnect after a lost connection: Reconnect.h).
#pragma once

#include "protocol/Namespace.h"
#include "table/Forward.h"

namespace tolvane::protocol
{

// TimerKeepAlive: command 24 with the own seat flag.
void KeepAliveTick(TableForm& f);

} // namespace tolvane::protocol
