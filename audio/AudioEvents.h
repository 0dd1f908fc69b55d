// Connects the sound-settings window's events to its handlers; called once by app when it puts
// the client together.
#pragma once

#include "audio/Namespace.h"
#include "table/Forward.h"

namespace tolvane::audio
{

struct AudioParts;

void ConnectAudioEvents(AudioParts& audio, TableForm& f);

} // namespace tolvane::audio
