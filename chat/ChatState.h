// State of the chat entry.
#pragma once

struct ChatState {
    bool ChatAllowed = true; // the send throttle
};
