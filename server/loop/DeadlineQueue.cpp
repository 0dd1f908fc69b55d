/*
 * Keeps each deadline in a reusable slot and each arming as a heap entry. An entry counts only
 * while its slot is active and its generation matches, so stop and re-arm just bump the generation
 * and leave the stale entry to be skipped. The clock is asked to wake at the earliest time;
 * expire() runs what is due, then asks for the next.
 */
#include "server/loop/DeadlineQueue.h"

#include "server/loop/Clock.h"

#include <algorithm>

namespace tolvane::server::loop
{

DeadlineQueue::DeadlineQueue(Clock& clock) : clock_(clock) {}

bool DeadlineQueue::Later(const Entry& a, const Entry& b)
{
    // This is the ordering for the std heap functions, which puts the earliest time, then the
    // earliest sequence, at the front.
    return a.when != b.when ? a.when > b.when : a.sequence > b.sequence;
}

bool DeadlineQueue::live(const Entry& e) const
{
    const Slot& s = slots_[std::size_t(e.id)];
    return s.active && s.generation == e.generation;
}

int DeadlineQueue::add(std::function<void()> onExpiry)
{
    int id;
    if (!free_.empty()) {
        // Released ids are reused. Old entries of a reused id stay dead, because start() bumps the
        // generation and live() also needs the slot to be active.
        id = free_.back();
        free_.pop_back();
    } else {
        id = int(slots_.size());
        slots_.emplace_back();
    }
    slots_[std::size_t(id)].onExpiry = std::move(onExpiry);
    return id;
}

void DeadlineQueue::setCallback(int id, std::function<void()> onExpiry)
{
    slots_[std::size_t(id)].onExpiry = std::move(onExpiry);
}

void DeadlineQueue::release(int id)
{
    stop(id);
    slots_[std::size_t(id)].onExpiry = nullptr;
    free_.push_back(id);
}

void DeadlineQueue::start(int id, qint64 ms)
{
    Slot& s = slots_[std::size_t(id)];
    if (!s.active)
        ++active_;
    s.active = true;
    // The new generation makes any earlier entry of this id still in the heap stale.
    ++s.generation;
    s.when = clock_.nowMs() + std::max<qint64>(ms, 0);
    heap_.push_back({s.when, nextSequence_++, id, s.generation});
    std::push_heap(heap_.begin(), heap_.end(), Later);
    compact();
    // A stop never wakes the clock: the wake finds nothing and asks for the next one.
    if (!running_ && (wokenFor_ < 0 || s.when < wokenFor_)) {
        // This is reached only outside expire(), which asks for the next wake itself, and only for
        // a time earlier than the one already asked for.
        wokenFor_ = s.when;
        clock_.wakeAt(wokenFor_);
    }
}

void DeadlineQueue::stop(int id)
{
    Slot& s = slots_[std::size_t(id)];
    if (!s.active)
        return;
    s.active = false;
    ++s.generation;
    --active_;
    compact();
}

qint64 DeadlineQueue::remainingMs(int id) const
{
    const Slot& s = slots_[std::size_t(id)];
    if (!s.active)
        return -1;
    return std::max<qint64>(0, s.when - clock_.nowMs());
}

qint64 DeadlineQueue::earliest()
{
    while (!heap_.empty() && !live(heap_.front())) {
        std::pop_heap(heap_.begin(), heap_.end(), Later);
        heap_.pop_back();
    }
    return heap_.empty() ? -1 : heap_.front().when;
}

void DeadlineQueue::expire()
{
    const qint64 now = clock_.nowMs();
    // What the callbacks arm waits for the next run, as with a timer of 0 ms.
    const std::uint64_t armedBefore = nextSequence_;
    running_ = true;
    // For example, a callback that restarts itself with 0 ms gets a sequence at or above
    // armedBefore, so this run stops there instead of looping.
    while (!heap_.empty() && heap_.front().when <= now && heap_.front().sequence < armedBefore) {
        std::pop_heap(heap_.begin(), heap_.end(), Later);
        const Entry e = heap_.back();
        heap_.pop_back();
        if (!live(e))
            continue;
        Slot& s = slots_[std::size_t(e.id)];
        s.active = false;
        --active_;
        // A copy: the call may start, stop or release any deadline, this one included.
        const std::function<void()> onExpiry = s.onExpiry;
        if (onExpiry)
            onExpiry();
    }
    running_ = false;
    wake();
}

void DeadlineQueue::wake()
{
    wokenFor_ = earliest();
    clock_.wakeAt(wokenFor_);
}

// Stopped deadlines leave their entries behind; once they outnumber the armed ones, drop them.
void DeadlineQueue::compact()
{
    // For example, with 1200 entries and 250 armed, 1200 ≥ 1024 and 1200 ≥ 1000, so the stale
    // entries are purged and the heap rebuilt.
    if (heap_.size() < 1024 || heap_.size() < 4 * std::size_t(active_))
        return;
    std::erase_if(heap_, [this](const Entry& e) { return !live(e); });
    std::make_heap(heap_.begin(), heap_.end(), Later);
}

} // namespace tolvane::server::loop
