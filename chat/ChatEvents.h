// Connects the window's control events to the chat handlers; called once by app when it puts the
// client together.
#pragma once

#include "audio/Forward.h"
#include "chat/Namespace.h"
#include "table/Forward.h"

namespace tolvane::chat
{

struct ChatParts;

void ConnectChatEvents(ChatParts& chat, AudioParts& audio, TableForm& f);

} // namespace tolvane::chat
