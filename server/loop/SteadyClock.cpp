/*
 * Reads the monotonic clock for nowMs and the system clock for wall time. One precise single-shot
 * QTimer, whose timeout calls runDue, is re-armed by wakeAt for the given time, or stopped for a
 * negative one.
 */
#include "server/loop/SteadyClock.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <algorithm>

namespace tolvane::server::loop
{

SteadyClock::SteadyClock()
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { runDue(); });
}

SteadyClock::~SteadyClock() = default;

qint64 SteadyClock::NowMs()
{
    return QDeadlineTimer::current(Qt::PreciseTimer).deadline();
}

qint64 SteadyClock::wallMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

void SteadyClock::wakeAt(qint64 when)
{
    if (when < 0) {
        timer_.stop();
        return;
    }
    // Clamped to between 0 and one day, so a past time fires at once and the count fits an int.
    timer_.start(int(std::clamp<qint64>(when - NowMs(), 0, 24 * 3600 * 1000)));
}

} // namespace tolvane::server::loop
