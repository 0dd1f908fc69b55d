// What the sound keeps beside the table window: the player with its switches, the settings
// window's record and the window itself.
#pragma once

#include "audio/Namespace.h"
#include "audio/SettingsState.h"
#include "audio/SoundPlayer.h"

namespace tolvane::audio
{

class SettingsWindow;

struct AudioParts {
    SoundPlayer Sound;                // Mod_Sound: the one current sound and the switches
    SettingsState Settings;           // second table cloth, toggles pending in VosSet
    SettingsWindow* VosSet = nullptr; // sound settings; app creates it on the table window
};

} // namespace tolvane::audio
