// A one-shot deadline on a clock's queue, used where a single-shot QTimer would be: start(ms),
// stop(), isActive(), remainingTime(). The clock must outlive it.
#pragma once

#include "server/loop/Clock.h"
#include "server/loop/DeadlineQueue.h"
#include "server/loop/Namespace.h"

#include <functional>

namespace tolvane::server::loop
{

class Deadline
{
public:
    explicit Deadline(Clock& clock, std::function<void()> onExpiry = nullptr)
        : queue_(clock.deadlines()), id_(queue_.add(std::move(onExpiry)))
    {
    }
    ~Deadline() { queue_.release(id_); }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    void onExpiry(std::function<void()> f) { queue_.setCallback(id_, std::move(f)); }
    void start(qint64 ms) { queue_.start(id_, ms); }
    void stop() { queue_.stop(id_); }
    bool isActive() const { return queue_.isActive(id_); }
    qint64 remainingTime() const { return queue_.remainingMs(id_); }

private:
    DeadlineQueue& queue_;
    int id_;
};

} // namespace tolvane::server::loop
