#include "app/Pump.h"

void PumpTick(MainForm&) {}
