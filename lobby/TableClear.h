// The three table-clear procedures every way out of a hand runs after the reset.
#pragma once

struct ChatParts;
struct ResultsParts;
struct LobbyParts;
class TableForm;

void ClearTableView(ChatParts& chat, TableForm& f);
void ClearHands(ResultsParts& results, TableForm& f);
// ClearHands, and the rings are emptied (a packet still arriving is kept whole).
void ClearHandsAndQueues(ResultsParts& results, TableForm& f);

// Back to the hall with an empty table: the window minimised, the hall restored, the table reset
// and cleared (a lost connection, a refused proxy, a game over for want of coins).
void ReturnToLobby(LobbyParts& lobby, ResultsParts& results, ChatParts& chat, TableForm& f);
