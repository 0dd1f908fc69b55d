// Connects the window's control events to the lobby handlers; called once by app when it puts the
// client together.
#pragma once

struct AudioParts;
struct ChatParts;
struct LobbyParts;
struct ResultsParts;
class TableForm;

void ConnectLobbyEvents(LobbyParts& lobby, ResultsParts& results, ChatParts& chat,
                        AudioParts& audio, TableForm& f);
