// Milliseconds on a clock that never jumps; every limit below measures time with it.
#pragma once

#include <QDeadlineTimer>
#include <QtGlobal>

inline qint64 MonotonicNowMs()
{
    return QDeadlineTimer::current(Qt::PreciseTimer).deadline();
}
