/*
 * Watches many sockets through one epoll instance whose fd a Qt notifier watches; when that fd
 * turns readable, dispatch runs each ready fd's Handler. Each fd indexes a Slot holding its
 * handler and a generation, and the generation also travels in the event's data, so stale events
 * are dropped. Interest is level-triggered, so events left out of one batch come back on a later
 * turn. Separately, beginBatch and endBatch keep a depth, and work queued by afterBatch runs when
 * that depth falls back to zero.
 */
#include "server/loop/Poller.h"

#include "server/loop/Namespace.h"

#include <QSocketNotifier>
#include <sys/epoll.h>
#include <unistd.h>

namespace tolvane::server::loop
{

namespace
{

std::uint32_t Interest(bool read, bool write)
{
    return (read ? std::uint32_t(EPOLLIN) : 0u) | (write ? std::uint32_t(EPOLLOUT) : 0u);
}

} // namespace

Poller::Poller(QObject* parent) : QObject(parent), scratch_(ScratchBytes)
{
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    if (epoll_ < 0)
        return;
    notifier_ = new QSocketNotifier(epoll_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &Poller::dispatch);
}

Poller::~Poller()
{
    delete notifier_;
    if (epoll_ >= 0)
        ::close(epoll_);
}

// The fd and the generation of its registration: an event fetched for a registration that has
// since gone (in the same batch) finds another generation and is dropped.
std::uint64_t Poller::keyOf(int fd) const
{
    return std::uint64_t(slots_[std::size_t(fd)].generation) << 32 | std::uint32_t(fd);
}

bool Poller::add(int fd, Handler* handler, bool read, bool write)
{
    if (epoll_ < 0 || fd < 0)
        return false;
    if (std::size_t(fd) >= slots_.size())
        slots_.resize(std::size_t(fd) + 1);
    // Each add takes a fresh generation: fd 7 removed and added again moves, say, from generation
    // 3 to 4, so already fetched events keyed with 3 are ignored.
    slots_[std::size_t(fd)] = {handler, ++generation_};
    epoll_event e{};
    e.events = Interest(read, write);
    e.data.u64 = keyOf(fd);
    if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &e) != 0) {
        // Cleared on failure so that modify and remove treat the fd as unregistered.
        slots_[std::size_t(fd)] = {};
        return false;
    }
    return true;
}

void Poller::modify(int fd, bool read, bool write)
{
    if (fd < 0 || std::size_t(fd) >= slots_.size() || !slots_[std::size_t(fd)].handler)
        return;
    epoll_event e{};
    e.events = Interest(read, write);
    e.data.u64 = keyOf(fd);
    ::epoll_ctl(epoll_, EPOLL_CTL_MOD, fd, &e);
}

void Poller::remove(int fd)
{
    if (fd < 0 || std::size_t(fd) >= slots_.size() || !slots_[std::size_t(fd)].handler)
        return;
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
    slots_[std::size_t(fd)] = {};
}

void Poller::dispatch()
{
    epoll_event events[BatchEvents];
    // Timeout 0, since the notifier already reported events waiting; at most BatchEvents are taken
    // per activation.
    const int n = ::epoll_wait(epoll_, events, BatchEvents, 0);
    for (int i = 0; i < n; ++i) {
        const auto fd = std::size_t(std::uint32_t(events[i].data.u64));
        const auto generation = std::uint32_t(events[i].data.u64 >> 32);
        if (fd >= slots_.size())
            continue;
        // Copied, because a handler may add an fd, and that can resize slots_.
        const Slot slot = slots_[fd];
        if (slot.handler && slot.generation == generation)
            slot.handler->onReady(events[i].events);
    }
}

void Poller::afterBatch(QObject* context, std::function<void()> work)
{
    afterBatch_.emplace_back(context, std::move(work));
}

void Poller::endBatch()
{
    if (--batchDepth_ > 0)
        return;
    // What runs here may defer more (a close that makes a table close another): run it too.
    while (!afterBatch_.empty()) {
        // Moved out so that work which defers more appends to an empty list instead of the one
        // being walked.
        auto pending = std::move(afterBatch_);
        afterBatch_.clear();
        for (auto& [context, work] : pending) {
            if (context)
                work();
        }
    }
}

} // namespace tolvane::server::loop
