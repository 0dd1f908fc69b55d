// Starting and stopping the pump. Between ticks with nothing to do the pump sleeps: its timer is
// off until something gives it work (a packet queued or arriving, the connection going down), so
// a client waiting at a table does not wake twenty times a second for nothing. When its next work
// is some ticks away (a countdown's next second, the silence watchdog's limit) it dozes: the
// timer is set for that tick, and the ticks before it, which would only have counted, are
// counted when it wakes, so every schedule keeps its thresholds in ticks.
#pragma once

#include "table/Namespace.h"

namespace tolvane::table
{

class TableForm;

// The pump runs from its next tick on (also when it was asleep or dozing).
void StartPump(TableForm& f);
// The pump stops; nothing but StartPump brings it back.
void StopPump(TableForm& f);
// A sleeping pump runs again, a dozing one from the next tick due; a stopped or running one is
// left as it is.
void WakePump(TableForm& f);
// Running, dozing or asleep, i.e. started and not stopped.
bool PumpRunning(const TableForm& f);

// At the end of a tick: the next tick with work is `ticks` (more than 1) ticks away.
void DozePump(TableForm& f, int ticks);
// At the start of a tick: the ticks a doze slept through are counted (all but the last, which
// is this tick).
void EndDoze(TableForm& f);
// Counts `ticks` ticks none of which has work, as that many ticks would: every schedule's
// counter, and the silence the receive step counts during a game.
void SkipTicks(TableForm& f, int ticks);

} // namespace tolvane::table
