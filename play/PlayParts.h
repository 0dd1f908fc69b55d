// What the own play keeps beside the table window: the hint's record and the illegal-play notice.
#pragma once

#include "play/Namespace.h"
#include "play/PlayState.h"

namespace tolvane::play
{

class IllegalPlayWindow;

struct PlayParts {
    PlayState State;                     // hint list and voice-draw seed
    IllegalPlayWindow* ChuPai = nullptr; // created by ConnectPlayEvents
};

} // namespace tolvane::play
