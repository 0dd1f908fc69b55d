// Milliseconds on a clock that never jumps; every limit below measures time with it.
#pragma once

#include "server/loop/SteadyClock.h"

inline qint64 MonotonicNowMs()
{
    return tolvane::server::loop::SteadyClock::NowMs();
}
