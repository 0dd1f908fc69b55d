// Real time: the monotonic clock, and one Qt timer set for the earliest deadline.
#pragma once

#include "server/loop/Clock.h"
#include "server/loop/Namespace.h"

#include <QTimer>

namespace tolvane::server::loop
{

class SteadyClock : public Clock
{
public:
    SteadyClock();
    ~SteadyClock() override;

    // The one reading of real time that every steady clock shares.
    static qint64 NowMs();
    qint64 nowMs() const override { return NowMs(); }
    qint64 wallMs() const override;

protected:
    void wakeAt(qint64 when) override;

private:
    QTimer timer_;
};

} // namespace tolvane::server::loop
