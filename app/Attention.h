// The user's turn or the continue countdown starting while the user looks elsewhere: the window
// asks the desktop for attention and, with sounds on, the alert sound plays. A screen reader is
// told in words either way.
#pragma once

#include "app/Namespace.h"

#include <cstdint>

namespace tolvane::app
{

class MainForm;

// What a packet may change that calls for the user: taken before it is handled.
struct AttentionMark {
    std::int16_t turnMessages = 0;
    bool continueCountdown = false;
};

AttentionMark MarkAttention(const MainForm& f);
// Compares with the mark taken before the packet and calls the user when a turn of theirs or
// the continue countdown has just begun.
void CallUserIfDue(MainForm& f, const AttentionMark& before);

} // namespace tolvane::app
