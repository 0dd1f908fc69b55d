// A one-shot deadline on the main thread's DeadlineQueue, used where a single-shot QTimer would
// be: start(ms), stop(), isActive(), remainingTime().
#pragma once

#include "server/loop/DeadlineQueue.h"
#include "server/loop/Namespace.h"

#include <functional>

namespace tolvane::server::loop
{

class Deadline
{
public:
    Deadline() : id_(DeadlineQueue::Instance().add(nullptr)) {}
    explicit Deadline(std::function<void()> onExpiry)
        : id_(DeadlineQueue::Instance().add(std::move(onExpiry)))
    {
    }
    ~Deadline() { DeadlineQueue::Instance().release(id_); }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    void onExpiry(std::function<void()> f)
    {
        DeadlineQueue::Instance().setCallback(id_, std::move(f));
    }
    void start(qint64 ms) { DeadlineQueue::Instance().start(id_, ms); }
    void stop() { DeadlineQueue::Instance().stop(id_); }
    bool isActive() const { return DeadlineQueue::Instance().isActive(id_); }
    qint64 remainingTime() const { return DeadlineQueue::Instance().remainingMs(id_); }

private:
    int id_;
};

} // namespace tolvane::server::loop
