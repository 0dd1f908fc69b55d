// The end of a hand: scores, coins, levels, revealed hands and the continue countdown.
#pragma once

#include "wire/HandlerStatus.h"

struct AudioParts;
struct ResultsParts;
class TableForm;
namespace wire
{
struct Packet;
}

// Called by the dispatcher for command 9 after it cleared the countdown and the record lists.
// Keeps the first three packets; the fourth shows all four results at once.
wire::HandlerStatus OnHandResult(ResultsParts& results, AudioParts& audio, TableForm& f,
                                 const wire::Packet& p);

// Forgets result packets of an unfinished hand (the hand clear).
void ClearHandResults(ResultsParts& results);
// Back to a new table: no packets kept, stake 0, running totals 0 (the table reset).
void ResetResults(ResultsParts& results);
