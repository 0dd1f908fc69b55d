// Connects the window's control events to the lobby handlers; called once by app when it puts the
// client together.
#pragma once

#include "audio/Forward.h"
#include "chat/Forward.h"
#include "lobby/Namespace.h"
#include "results/Forward.h"
#include "table/Forward.h"

namespace tolvane::lobby
{

struct LobbyParts;

void ConnectLobbyEvents(LobbyParts& lobby, ResultsParts& results, ChatParts& chat,
                        AudioParts& audio, TableForm& f);

} // namespace tolvane::lobby
