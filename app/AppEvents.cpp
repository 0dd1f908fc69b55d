#include "app/EventWiring.h"
#include "app/MainForm.h"
#include "app/Pump.h"

void ConnectAppEvents(MainForm& f)
{
    QObject::connect(f.TimerBong, &QTimer::timeout, &f, [&f] { PumpTick(f); });
}
