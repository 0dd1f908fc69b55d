// Connects the window's control events to the chat handlers; called once by app when it puts the
// client together.
#pragma once

#include "chat/Namespace.h"

namespace tolvane::audio
{
struct AudioParts;
} // namespace tolvane::audio
namespace tolvane::table
{
class TableForm;
} // namespace tolvane::table

namespace tolvane::chat
{

struct ChatParts;

void ConnectChatEvents(ChatParts& chat, AudioParts& audio, TableForm& f);

} // namespace tolvane::chat
