#include "server/loop/Clock.h"

#include "server/loop/DeadlineQueue.h"
#include "server/loop/SteadyClock.h"

namespace tolvane::server::loop
{

Clock::Clock() : deadlines_(std::make_unique<DeadlineQueue>(*this)) {}

Clock::~Clock() = default;

Clock& Clock::Steady()
{
    // Never destroyed: deadlines of objects torn down at exit may still release themselves.
    static SteadyClock* clock = new SteadyClock;
    return *clock;
}

void Clock::runDue()
{
    deadlines_->expire();
}

} // namespace tolvane::server::loop
