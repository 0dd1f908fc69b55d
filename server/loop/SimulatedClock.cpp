/*
 * Keeps simulated time in now_, which only advance moves. advance repeatedly asks the deadline
 * queue for its earliest time, sets now_ there and calls runDue, until nothing falls within the
 * target. wakeAt starts a zero-length timer only for a time already reached while no advance is
 * running; otherwise it stops that timer.
 */
#include "server/loop/SimulatedClock.h"

#include "server/loop/DeadlineQueue.h"

#include <QDateTime>
#include <algorithm>

namespace tolvane::server::loop
{

SimulatedClock::SimulatedClock(qint64 startMs)
    : start_(startMs), now_(startMs), wallStart_(QDateTime::currentMSecsSinceEpoch())
{
    due_.setSingleShot(true);
    QObject::connect(&due_, &QTimer::timeout, [this] { runDue(); });
}

SimulatedClock::~SimulatedClock() = default;

void SimulatedClock::advance(qint64 ms)
{
    // A callback that advanced would run later deadlines before its own caller's turn ends.
    if (advancing_ || deadlines().running())
        qFatal("SimulatedClock::advance called from within a deadline's callback");
    advancing_ = true;
    // A negative ms counts as zero, so time never goes back.
    const qint64 until = now_ + std::max<qint64>(ms, 0);
    for (qint64 next = deadlines().earliest(); next >= 0 && next <= until;
         next = deadlines().earliest()) {
        // max keeps now_ in place when the earliest deadline is already overdue.
        now_ = std::max(now_, next);
        runDue();
    }
    // Ends at the target even past the last deadline: from now 100, advance(50) with one deadline
    // at 120 runs it at 120 and stops at 150.
    now_ = until;
    advancing_ = false;
}

bool SimulatedClock::advanceUntil(const std::function<bool()>& done, qint64 limitMs)
{
    const qint64 until = now_ + limitMs;
    while (!done()) {
        const qint64 next = deadlines().earliest();
        if (next < 0 || next > until)
            return false;
        // Steps straight to the next deadline, so done() is checked after each one runs.
        advance(std::max<qint64>(0, next - now_));
    }
    return true;
}

qint64 SimulatedClock::untilNextMs()
{
    const qint64 next = deadlines().earliest();
    return next < 0 ? -1 : std::max<qint64>(0, next - now_);
}

void SimulatedClock::wakeAt(qint64 when)
{
    // Later ones wait for advance(); within it, the loop there runs them.
    if (when >= 0 && when <= now_ && !advancing_)
        due_.start(0);
    else
        due_.stop();
}

} // namespace tolvane::server::loop
