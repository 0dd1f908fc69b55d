// Connects the window's control events to the play handlers; called once by app when it puts the
// client together.
#pragma once

struct AudioParts;
struct LobbyParts;
struct PlayParts;
class TableForm;

void ConnectPlayEvents(PlayParts& play, LobbyParts& lobby, AudioParts& audio, TableForm& f);
