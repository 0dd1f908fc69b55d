// Connects the window's control events to the play handlers; called once by app when it puts the
// client together.
#pragma once

#include "play/Namespace.h"

namespace tolvane::audio
{
struct AudioParts;
} // namespace tolvane::audio
namespace tolvane::table
{
class TableForm;
} // namespace tolvane::table

namespace tolvane::play
{

struct PlayParts;
class TableKeyFilter;

// Returns the table's key filter, whose intents (the exit window, hiding the hall) app carries out.
TableKeyFilter* ConnectPlayEvents(PlayParts& play, AudioParts& audio, TableForm& f);

} // namespace tolvane::play
