/*
 * Grants events against a count of tokens that starts full at burst; no timer runs, because take()
 * first tops the count up from the time it is given and then spends one.
 */
#include "server/base/TokenBucket.h"

#include "server/base/Namespace.h"

#include <algorithm>

namespace tolvane::server::base
{

TokenBucket::TokenBucket(int intervalMs, int burst)
    : intervalMs_(std::max(1, intervalMs)), burst_(std::max(1, burst)), tokens_(burst_)
{
}

void TokenBucket::refill(qint64 nowMs)
{
    if (lastRefillMs_ < 0 || nowMs < lastRefillMs_) {
        lastRefillMs_ = nowMs;
        return;
    }
    const qint64 earned = (nowMs - lastRefillMs_) / intervalMs_;
    if (earned <= 0)
        return;
    tokens_ = static_cast<int>(std::min<qint64>(burst_, tokens_ + earned));
    // Keep the remainder so that a steady pace of one per interval is never refused.
    lastRefillMs_ += earned * intervalMs_;
    // At the cap the leftover time is dropped. With interval 100, burst 3 and 2 tokens, a take at
    // 250 after a refill at 0 earns 2 and caps at 3. Counting then restarts from 250, not 200, so
    // time spent full never earns tokens later.
    if (tokens_ == burst_)
        lastRefillMs_ = nowMs;
}

bool TokenBucket::take(qint64 nowMs)
{
    refill(nowMs);
    if (tokens_ == 0) {
        ++refusedInARow_;
        return false;
    }
    --tokens_;
    refusedInARow_ = 0;
    return true;
}

} // namespace tolvane::server::base
