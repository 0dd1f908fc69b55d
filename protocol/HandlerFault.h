// A packet whose content breaks the protocol stops its handler where the fault is found: the
// hall's window comes back and what the handler changed before stays. Handlers write
// `return FaultStop(f);`.
#pragma once

#include "lobby/LobbyLink.h"
#include "protocol/ProtocolForm.h"

inline void FaultStop(ProtocolForm& f)
{
    RestoreLobby(f);
}
