// A packet decided on the records: its status and what the window must show of it.
#pragma once

#include "protocol/Namespace.h"
#include "wire/HandlerStatus.h"

#include <functional>

namespace tolvane::protocol
{

struct ClientParts;

struct PacketDecision {
    wire::HandlerStatus Status = wire::HandlerStatus::Ignored;
    // Set for a handled packet only: its view put on the window and the parts beside it.
    std::function<void(const ClientParts&)> Show;
};

} // namespace tolvane::protocol
