// Everything a message may change, as the dispatcher hands it on: the table window and what each
// folder keeps beside it. A handler takes only the parts it reads or writes.
#pragma once

#include "audio/Forward.h"
#include "chat/Forward.h"
#include "lobby/Forward.h"
#include "play/Forward.h"
#include "protocol/Namespace.h"
#include "results/Forward.h"
#include "table/Forward.h"

namespace tolvane::protocol
{

struct ReconnectState;

struct ClientParts {
    TableForm& Window;
    AudioParts& Audio;
    ChatParts& Chat;
    ResultsParts& Results;
    LobbyParts& Lobby;
    PlayParts& Play;
    ReconnectState& Reconnect;
};

} // namespace tolvane::protocol
