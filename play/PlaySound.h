// The card and button sounds, each gated on the effects switch.
#pragma once

#include "audio/Forward.h"
#include "play/Namespace.h"

namespace tolvane::play
{

// Plays file (relative to "<program dir>/../common/", see audio/SoundFiles.h) once at full
// volume when effects are on.
void PlayEffect(AudioParts& audio, const char* file);

} // namespace tolvane::play
