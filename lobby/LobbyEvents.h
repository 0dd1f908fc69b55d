// Connects the window's control events to the lobby handlers; called once by app when it puts the
// client together.
#pragma once

#include "lobby/Namespace.h"

namespace tolvane::audio
{
struct AudioParts;
} // namespace tolvane::audio
namespace tolvane::chat
{
struct ChatParts;
} // namespace tolvane::chat
namespace tolvane::results
{
struct ResultsParts;
} // namespace tolvane::results
namespace tolvane::table
{
class TableForm;
} // namespace tolvane::table

namespace tolvane::lobby
{

struct LobbyParts;

void ConnectLobbyEvents(LobbyParts& lobby, ResultsParts& results, ChatParts& chat,
                        AudioParts& audio, TableForm& f);

} // namespace tolvane::lobby
