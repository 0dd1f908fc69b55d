// The 50 ms pump: one packet each way per tick, the connect step, countdowns and the watch.
#pragma once

#include "app/Namespace.h"

namespace tolvane::app
{

class MainForm;

void PumpTick(MainForm& f);

} // namespace tolvane::app
