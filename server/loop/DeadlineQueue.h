// One-shot deadlines in a heap under a single Qt timer. Arming one costs a heap push where a
// QTimer of its own would register a timer (an allocation and a walk over every timer), which
// matters when a thousand tables each re-arm theirs on every play.
#pragma once

#include "server/loop/Namespace.h"

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <vector>

namespace tolvane::server::loop
{

class DeadlineQueue : public QObject
{
    Q_OBJECT
public:
    // The queue of the main thread; it lives until the program ends.
    static DeadlineQueue& Instance();

    explicit DeadlineQueue(QObject* parent = nullptr);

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
    void expire();
    void rearm(qint64 now);
    void compact();

    std::vector<Slot> slots_;
    std::vector<int> free_;
    std::vector<Entry> heap_; // stopped or re-armed entries stay until they surface
    int active_ = 0;
    std::uint64_t nextSequence_ = 0;
    QTimer timer_;
    qint64 armedFor_ = -1;
};

} // namespace tolvane::server::loop
