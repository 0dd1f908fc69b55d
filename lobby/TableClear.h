// The three table-clear procedures every way out of a hand runs after the reset.
#pragma once

class LobbyForm;

void ClearTableView(LobbyForm& f);
void ClearHands(LobbyForm& f);
// ClearHands, and the rings are emptied (a packet still arriving is kept whole).
void ClearHandsAndQueues(LobbyForm& f);
