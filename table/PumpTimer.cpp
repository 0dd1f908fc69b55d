#include "table/PumpTimer.h"

#include "table/TableForm.h"

void StartPump(TableForm& f)
{
    f.Pump.Asleep = false;
    f.TimerBong->start();
}

void StopPump(TableForm& f)
{
    f.Pump.Asleep = false;
    f.TimerBong->stop();
}

void WakePump(TableForm& f)
{
    if (f.Pump.Asleep && !f.Pump.Ticking)
        StartPump(f);
}

bool PumpRunning(const TableForm& f)
{
    return f.Pump.Asleep || f.TimerBong->isActive();
}
