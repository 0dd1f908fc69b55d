// Connects the window's control events to the lobby handlers; called once by the MainForm
// constructor.
#pragma once

class LobbyForm;

void ConnectLobbyEvents(LobbyForm& f);
