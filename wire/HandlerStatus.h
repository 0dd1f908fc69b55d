// What a message handler made of a packet. A handler checks the whole packet before it changes
// anything, so a malformed one has left every record as it was; whoever dispatched the packet
// decides what a malformed packet costs.
#pragma once

namespace wire
{

enum class HandlerStatus {
    Handled,   // the packet was read and applied
    Ignored,   // not this handler's command, or nothing to do in this state
    Malformed, // a value the message may not carry; nothing was changed
};

} // namespace wire
