// The three table-clear procedures every way out of a hand runs after the reset.
#pragma once

#include "chat/Forward.h"
#include "lobby/Namespace.h"
#include "results/Forward.h"
#include "table/Forward.h"

namespace tolvane::lobby
{

struct LobbyParts;

void ClearTableView(ChatParts& chat, TableForm& f);
void ClearHands(ResultsParts& results, TableForm& f);
// What ClearHands does, on the records alone: no hand held, no result packet kept.
void ClearHandRecords(TableState& t, ResultsState& results);
// ClearHands, and the rings are emptied (a packet still arriving is kept whole).
void ClearHandsAndQueues(ResultsParts& results, TableForm& f);

// Back to the hall with an empty table: the window minimised, the hall restored, the table reset
// and cleared (a lost connection, a refused proxy, a game over for want of coins).
void ReturnToLobby(LobbyParts& lobby, ResultsParts& results, ChatParts& chat, TableForm& f);

} // namespace tolvane::lobby
