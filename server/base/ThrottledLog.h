// Log lines one peer can cause, rate-limited so that a flood of bad packets cannot flood the
// log: a burst of lines, then one per interval; how many were left out is said with the next line
// that passes.
#pragma once

#include "server/base/Namespace.h"
#include "server/base/TokenBucket.h"

#include <QString>

namespace tolvane::server::base
{

class ThrottledLog
{
public:
    static constexpr int IntervalMs = 1000;
    static constexpr int Burst = 10;

    ThrottledLog() : bucket_(IntervalMs, Burst) {}
    ThrottledLog(int intervalMs, int burst) : bucket_(intervalMs, burst) {}
    // Writes the line, or counts it as left out; returns whether it was written.
    bool write(const QString& line, qint64 nowMs);
    int leftOut() const { return leftOut_; }

private:
    TokenBucket bucket_;
    int leftOut_ = 0;
};

} // namespace tolvane::server::base
