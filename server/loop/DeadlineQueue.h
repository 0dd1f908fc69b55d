// One-shot deadlines in a heap, keyed on one clock, which wakes the queue for the earliest.
// Arming one costs a heap push where a QTimer of its own would register a timer (an allocation
// and a walk over every timer), which matters when a thousand tables each re-arm theirs on
// every play.
#pragma once

#include "server/loop/Namespace.h"

#include <QtGlobal>
#include <cstdint>
#include <functional>
#include <vector>

namespace tolvane::server::loop
{

class Clock;

class DeadlineQueue
{
public:
    explicit DeadlineQueue(Clock& clock);
    DeadlineQueue(const DeadlineQueue&) = delete;
    DeadlineQueue& operator=(const DeadlineQueue&) = delete;

    Clock& clock() const { return clock_; }

    // A deadline, not armed yet, that runs onExpiry from the event loop when it passes.
    int add(std::function<void()> onExpiry);
    void setCallback(int id, std::function<void()> onExpiry);
    void release(int id);
    // Re-arms; 0 ms runs at the next turn of the event loop, never within the call.
    void start(int id, qint64 ms);
    void stop(int id);
    bool isActive(int id) const { return slots_[std::size_t(id)].active; }
    // As QTimer::remainingTime: -1 when not armed, 0 when due.
    qint64 remainingMs(int id) const;
    std::size_t pending() const { return heap_.size(); }
    int armed() const { return active_; }

    // For the clock: the time the earliest armed deadline falls due (-1: none), and the run of
    // those due now that were armed before it began (what they arm waits for the next run).
    qint64 earliest();
    void expire();
    bool running() const { return running_; }

private:
    struct Entry {
        qint64 when;
        std::uint64_t sequence; // equal times run in the order armed
        int id;
        std::uint32_t generation;
    };
    struct Slot {
        std::function<void()> onExpiry;
        qint64 when = 0;
        std::uint32_t generation = 0;
        bool active = false;
    };
    static bool Later(const Entry& a, const Entry& b);

    bool live(const Entry& e) const;
    void wake();
    void compact();

    Clock& clock_;
    std::vector<Slot> slots_;
    std::vector<int> free_;
    std::vector<Entry> heap_; // stopped or re-armed entries stay until they surface
    int active_ = 0;
    std::uint64_t nextSequence_ = 0;
    qint64 wokenFor_ = -1; // what the clock was last asked to wake the queue for
    bool running_ = false;
};

} // namespace tolvane::server::loop
