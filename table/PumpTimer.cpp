#include "table/Namespace.h"
#include "table/PumpTimer.h"

#include "table/TableForm.h"

#include <algorithm>

namespace tolvane::table
{

namespace
{

constexpr int TickMs = 50; // TimerBong's interval while the pump runs

void SkipSchedule(TableForm& f, PumpSchedule& s, int ticks)
{
    const int due = s.Skip(ticks);
    // Each receive step without a packet counts the game's silence.
    if (&s == &f.Pump.ReceivePending && s.Flag && f.Table.InGame)
        f.Table.SilenceTicks += due;
}

// Counts the whole ticks of the doze that passed by now, at most all but its last (that one
// is a real tick); returns the milliseconds to the next tick. Schedules armed or cleared
// meanwhile start from that moment and are left alone.
int CatchUp(TableForm& f)
{
    PumpState& p = f.Pump;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - p.DozeStart)
                             .count();
    const int skipped = int(std::min<long long>(elapsed / TickMs, p.DozeTicks - 1));
    const auto all = p.All();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i]->Changes == p.DozeChanges[i])
            SkipSchedule(f, *all[i], skipped);
    p.DozeTicks = 0;
    return int(std::max<long long>(0, (skipped + 1) * TickMs - elapsed));
}

} // namespace

void StartPump(TableForm& f)
{
    if (f.Pump.DozeTicks > 0)
        CatchUp(f);
    f.Pump.Asleep = false;
    f.TimerBong->start(TickMs);
}

void StopPump(TableForm& f)
{
    if (f.Pump.DozeTicks > 0)
        CatchUp(f);
    f.Pump.Asleep = false;
    f.TimerBong->stop();
    f.TimerBong->setInterval(TickMs);
}

void WakePump(TableForm& f)
{
    if (f.Pump.Ticking)
        return;
    if (f.Pump.Asleep) {
        StartPump(f);
    } else if (f.Pump.DozeTicks > 0) {
        // The next tick comes when it would have come had the pump run all along.
        f.TimerBong->start(CatchUp(f));
    }
}

bool PumpRunning(const TableForm& f)
{
    return f.Pump.Asleep || f.TimerBong->isActive();
}

void DozePump(TableForm& f, int ticks)
{
    PumpState& p = f.Pump;
    p.DozeTicks = ticks;
    p.DozeStart = std::chrono::steady_clock::now();
    const auto all = p.All();
    for (std::size_t i = 0; i < all.size(); ++i)
        p.DozeChanges[i] = all[i]->Changes;
    // Precise: a coarse timer may come a twentieth of the doze early or late.
    f.TimerBong->setTimerType(Qt::PreciseTimer);
    f.TimerBong->start(ticks * TickMs);
}

void EndDoze(TableForm& f)
{
    // The precise timer never comes early, so when it comes the doze's ticks have all passed; a
    // tick run by hand before then counts only those that have.
    if (f.Pump.DozeTicks > 0)
        CatchUp(f);
}

void SkipTicks(TableForm& f, int ticks)
{
    for (PumpSchedule* s : f.Pump.All())
        SkipSchedule(f, *s, ticks);
}

} // namespace tolvane::table
