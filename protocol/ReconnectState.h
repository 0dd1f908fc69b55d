// The reconnect after a connection lost during a game: the hidden controller window that
// carries the two timers while a reconnect runs. The attempts made are a table record
// (TableState::ReconnectAttempts), so that clearing the table view starts them over.
#pragma once

#include "protocol/Namespace.h"
#include <cstdint>

namespace tolvane::protocol
{

class ReconnectWindow;

inline constexpr int ReconnectMaxAttempts = 21;

struct ReconnectState {
    ReconnectWindow* frmReconnect = nullptr; // loaded (hidden) while a reconnect runs
};

} // namespace tolvane::protocol
