// Connects the window's control events to the play handlers; called once by app when it puts the
// client together.
#pragma once

#include "audio/Forward.h"
#include "play/Namespace.h"
#include "table/Forward.h"

namespace tolvane::play
{

struct PlayParts;
class TableKeyFilter;

// Returns the table's key filter, whose intents (the exit window, hiding the hall) app carries out.
TableKeyFilter* ConnectPlayEvents(PlayParts& play, AudioParts& audio, TableForm& f);

} // namespace tolvane::play
