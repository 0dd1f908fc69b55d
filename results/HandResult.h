// The end of a hand: scores, coins, levels, revealed hands and the continue countdown.
#pragma once

class ResultsForm;
namespace wire
{
struct Packet;
}

// Called by the dispatcher for command 9 after it cleared the countdown and the record lists.
// Keeps the first three packets; the fourth shows all four results at once.
void OnHandResult(ResultsForm& f, const wire::Packet& p);

// Forgets result packets of an unfinished hand (the hand clear).
void ClearHandResults(ResultsForm& f);
// Back to a new table: no packets kept, stake 0, running totals 0 (the table reset).
void ResetResults(ResultsForm& f);
