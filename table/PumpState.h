// The pump's units of delayed work. Others arm a schedule; the pump runs its action on a later
// 50 ms tick once the flag is set and the tick counter has reached the threshold.
#pragma once

#include "table/Namespace.h"

#include <array>
#include <chrono>

namespace tolvane::table
{

struct PumpSchedule {
    bool Flag = false;
    int Ticks = 0;
    int Threshold = 1;
    // Counts arming and clearing, so that a doze knows the schedules changed while it slept.
    unsigned Changes = 0;

    void Arm()
    {
        Flag = true;
        Ticks = 0;
        ++Changes;
    }
    void Clear()
    {
        Flag = false;
        Ticks = 0;
        ++Changes;
    }
    bool Due() const { return Flag && Ticks >= Threshold; }
    // Counts n ticks in which the step, when due, only started its count over (as a due step
    // without work does, and the end of a tick for a counter at its threshold); returns how
    // many times it came due. The counter is below the threshold between ticks.
    int Skip(int n)
    {
        const int due = (Ticks + n) / Threshold;
        Ticks = (Ticks + n) % Threshold;
        return due;
    }

    bool operator==(const PumpSchedule&) const = default;
};

struct PumpState {
    PumpSchedule SendPending{false, 0, 1};
    PumpSchedule ReceivePending{false, 0, 2};
    PumpSchedule Connecting{false, 0, 4};
    PumpSchedule ChatBlink{false, 0, 8};
    PumpSchedule PlayCountdown{false, 0, 20};
    PumpSchedule ContinueCountdown{false, 0, 20};
    PumpSchedule ConnectionWatch{false, 0, 2};
    int ChatBlinkCount = 0;
    // A tick is running. Its steps may wait and pump events (the connect wait, a message box a
    // handler opens), and the timer may be restarted there (the hall's 22); a tick that starts
    // then must not run, or it would take the next packet over the one being handled.
    bool Ticking = false;
    // The last tick found nothing to do and left the timer off; the next piece of work wakes it.
    bool Asleep = false;
    // How long the connect step waits for the connection before giving up.
    int ConnectWaitMs = 15000;
    // Dozing (table/PumpTimer.h): the timer is set for the first tick with work, DozeTicks
    // away, and the ticks before it are counted when the pump wakes. 0 while not dozing.
    int DozeTicks = 0;
    std::chrono::steady_clock::time_point DozeStart;
    std::array<unsigned, 7> DozeChanges{};

    std::array<PumpSchedule*, 7> All()
    {
        return {&SendPending,   &ReceivePending,    &Connecting,     &ChatBlink,
                &PlayCountdown, &ContinueCountdown, &ConnectionWatch};
    }
    // Every flag off and every tick counter 0.
    void ClearAll()
    {
        for (PumpSchedule* s : All())
            s->Clear();
    }

    bool operator==(const PumpState&) const = default;
};

} // namespace tolvane::table
