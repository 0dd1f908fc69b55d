// Starting and stopping the pump. Between ticks with nothing to do the pump sleeps: its timer is
// off until something gives it work (a packet queued or arriving, the connection going down), so
// a client waiting at a table does not wake twenty times a second for nothing.
#pragma once

class TableForm;

// The pump runs from its next tick on (also when it was asleep).
void StartPump(TableForm& f);
// The pump stops; nothing but StartPump brings it back.
void StopPump(TableForm& f);
// A sleeping pump runs again; a stopped or running one is left as it is.
void WakePump(TableForm& f);
// Running or asleep, i.e. started and not stopped.
bool PumpRunning(const TableForm& f);
