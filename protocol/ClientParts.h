// Everything a message may change, as the dispatcher hands it on: the table window and what each
// folder keeps beside it. A handler takes only the parts it reads or writes.
#pragma once

struct AudioParts;
struct ChatParts;
struct LobbyParts;
struct PlayParts;
struct ReconnectState;
struct ResultsParts;
class TableForm;

struct ClientParts {
    TableForm& Window;
    AudioParts& Audio;
    ChatParts& Chat;
    ResultsParts& Results;
    LobbyParts& Lobby;
    PlayParts& Play;
    ReconnectState& Reconnect;
};
