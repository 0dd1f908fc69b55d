// The three table-clear procedures every way out of a hand runs after the reset.
#pragma once

class LobbyForm;

void ClearTableView(LobbyForm& f);
void ClearHands(LobbyForm& f);
// ClearHands, and the rings are emptied (a packet still arriving is kept whole).
void ClearHandsAndQueues(LobbyForm& f);

// Back to the hall with an empty table: the window minimised, the hall restored, the table reset
// and cleared (a lost connection, a refused proxy, a game over for want of coins).
void ReturnToLobby(LobbyForm& f);
