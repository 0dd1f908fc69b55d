// Everything a message may change, as the dispatcher hands it on: the table window and what each
// folder keeps beside it. A handler takes only the parts it reads or writes.
#pragma once

#include "protocol/Namespace.h"

namespace tolvane::audio
{
struct AudioParts;
} // namespace tolvane::audio
namespace tolvane::chat
{
struct ChatParts;
} // namespace tolvane::chat
namespace tolvane::lobby
{
struct LobbyParts;
} // namespace tolvane::lobby
namespace tolvane::play
{
struct PlayParts;
} // namespace tolvane::play
namespace tolvane::results
{
struct ResultsParts;
} // namespace tolvane::results
namespace tolvane::table
{
class TableForm;
} // namespace tolvane::table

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
