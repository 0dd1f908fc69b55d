// A rate limit: up to `burst` events at once, then one more every `intervalMs`.
#pragma once

#include "server/base/Namespace.h"

#include <QtGlobal>

namespace tolvane::server::base
{

class TokenBucket
{
public:
    TokenBucket(int intervalMs, int burst);

    // Whether an event at nowMs is allowed; an allowed event uses up one token.
    bool take(qint64 nowMs);
    // Events refused since the last allowed one.
    int refusedInARow() const { return refusedInARow_; }

private:
    void refill(qint64 nowMs);

    int intervalMs_;
    int burst_;
    int tokens_;
    qint64 lastRefillMs_ = -1;
    int refusedInARow_ = 0;
};

} // namespace tolvane::server::base
