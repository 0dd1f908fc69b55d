#include "lobby/LobbyLink.h"

// Filled in by the lobby module.
void RestoreLobby(MainForm&) {}
void MinimizeLobby(MainForm&) {}
void PostToLobby(MainForm&, int) {}
void ResetTable(MainForm&) {}
void SendLeaveNow(MainForm&) {}
void OnFormResize(MainForm&) {}
void OnFormUnload(MainForm&) {}
