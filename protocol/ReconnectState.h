// The reconnect after a connection lost during a game: the attempts made and the hidden
// controller window that carries the two timers while a reconnect runs.
#pragma once

#include "protocol/Namespace.h"

#include <cstdint>

namespace tolvane::protocol
{

class ReconnectWindow;

inline constexpr int ReconnectMaxAttempts = 21;

struct ReconnectState {
    std::uint16_t ReconnectAttempts = 0;
    ReconnectWindow* frmReconnect = nullptr; // loaded (hidden) while a reconnect runs
};

} // namespace tolvane::protocol
