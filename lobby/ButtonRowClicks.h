// What the buttons of the row AnNiu(0..8) do.
#pragma once

#include "audio/Forward.h"
#include "chat/Forward.h"
#include "lobby/Namespace.h"
#include "results/Forward.h"
#include "table/Forward.h"

namespace tolvane::lobby
{

struct LobbyParts;

// A click on AnNiu(k).
void AnNiuClick(LobbyParts& lobby, ResultsParts& results, ChatParts& chat, AudioParts& audio,
                TableForm& f, int k);
// AnNiu(2): ready for the next hand; queues the continue message at most once.
void ContinueClick(ResultsParts& results, ChatParts& chat, TableForm& f);
// AnNiu(4): the table goes to the task bar with its side windows.
void HideTable(ResultsParts& results, ChatParts& chat, AudioParts& audio, TableForm& f);
// AnNiu(8): shows or hides the exit confirmation.
void ToggleExitWindow(LobbyParts& lobby, TableForm& f);

} // namespace tolvane::lobby
