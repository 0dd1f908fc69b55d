// Milliseconds on a clock that never jumps; every limit below measures time with it.
#pragma once

#include "server/loop/Namespace.h"

#include <QDeadlineTimer>
#include <QtGlobal>

namespace tolvane::server::loop
{

inline qint64 MonotonicNowMs()
{
    return QDeadlineTimer::current(Qt::PreciseTimer).deadline();
}

} // namespace tolvane::server::loop
