// Time for tests: it stands still until advance(), which runs what falls due meanwhile in
// order, without sleeping. A deadline already due (armed for 0 ms) still runs on the next turn
// of the event loop, as on the steady clock, so a server on this clock works between advances.
#pragma once

#include "server/loop/Clock.h"
#include "server/loop/Namespace.h"

#include <QTimer>
#include <functional>

namespace tolvane::server::loop
{

class SimulatedClock : public Clock
{
public:
    // Starts well above zero, so that "long ago" stays a positive time; its wall time starts at
    // the real one, so that what a test stores with real times reads as it would.
    explicit SimulatedClock(qint64 startMs = 1'000'000'000);
    ~SimulatedClock() override;

    qint64 nowMs() const override { return now_; }
    qint64 wallMs() const override { return wallStart_ + (now_ - start_); }
    // Moves time on by ms, running every deadline that falls due on the way at its own time,
    // those armed by the callbacks included. Never from within a deadline's callback.
    void advance(qint64 ms);
    // Advances from deadline to deadline until done() holds, by limitMs at most; whether it
    // held. The event loop does not turn meanwhile: for what the server does on its own.
    bool advanceUntil(const std::function<bool()>& done, qint64 limitMs);
    // The time until the earliest armed deadline; -1 when none is armed.
    qint64 untilNextMs();

protected:
    void wakeAt(qint64 when) override;

private:
    qint64 start_;
    qint64 now_;
    qint64 wallStart_;
    bool advancing_ = false;
    QTimer due_; // for deadlines already due, on the next turn of the loop
};

} // namespace tolvane::server::loop
