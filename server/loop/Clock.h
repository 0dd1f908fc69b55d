// Where the server reads the time: milliseconds that never jump back (and the wall time beside
// them), and the deadlines keyed on them. SteadyClock is real time; SimulatedClock moves only when
// a test advances it.
#pragma once

#include "server/loop/Namespace.h"

#include <QtGlobal>
#include <memory>

namespace tolvane::server::loop
{

class DeadlineQueue;

class Clock
{
public:
    virtual ~Clock();
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;

    virtual qint64 nowMs() const = 0;
    // Unix milliseconds, for what is compared with times kept in a database (leases, bans);
    // moves with nowMs().
    virtual qint64 wallMs() const = 0;
    DeadlineQueue& deadlines() { return *deadlines_; }

    // The process's real clock; it lives until the program ends.
    static Clock& Steady();

protected:
    Clock();
    // The earliest armed deadline falls due at `when` (-1: none is armed). The clock calls
    // runDue() from the event loop once that time has come, never within this call.
    virtual void wakeAt(qint64 when) = 0;
    void runDue();

private:
    friend class DeadlineQueue;
    std::unique_ptr<DeadlineQueue> deadlines_;
};

} // namespace tolvane::server::loop
