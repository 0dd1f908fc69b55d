// What the sound-settings window remembers besides the player's switches.
#pragma once

#include "audio/Namespace.h"

#include <array>

namespace tolvane::audio
{

struct SettingsState {
    bool BackgroundAlt = false; // the table shows the second (blue) cloth
    // Per toggle (music, effects, alert, background): clicked an odd number of times since the
    // window opened, so cancel must invert it once more.
    std::array<bool, 4> PendingToggle{};
};

} // namespace tolvane::audio
