// Readiness of many sockets through one epoll instance that the event loop watches as a single
// socket notifier: a turn of the loop then costs what is ready, not what is open.
#pragma once

#include "server/loop/Namespace.h"

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

class QSocketNotifier;

namespace tolvane::server::loop
{

class Poller : public QObject
{
    Q_OBJECT
public:
    class Handler
    {
    public:
        // events: the epoll bits (EPOLLIN, EPOLLOUT, EPOLLHUP, EPOLLERR).
        virtual void onReady(std::uint32_t events) = 0;

    protected:
        ~Handler() = default;
    };

    static constexpr int BatchEvents = 256; // handled before the loop's other sources run
    static constexpr std::size_t ScratchBytes = 16 * 1024;

    explicit Poller(QObject* parent = nullptr);
    ~Poller() override;

    bool isValid() const { return epoll_ >= 0; }
    // Level-triggered interest in fd; the handler stays registered until remove().
    bool add(int fd, Handler* handler, bool read, bool write);
    void modify(int fd, bool read, bool write);
    void remove(int fd);
    // Space for bytes nobody keeps (a closing socket's unread input). Never for a batch of
    // packets: handling one may close another connection, which drains its socket into here.
    std::span<std::uint8_t> scratch() { return scratch_; }

    // While a handler acts on a batch of packets, work it defers (another connection's close)
    // waits until the batch is over, so no handler's state changes under the batch. Batches
    // may not nest; what is deferred runs unless its context is gone.
    void beginBatch() { ++batchDepth_; }
    void endBatch();
    bool inBatch() const { return batchDepth_ > 0; }
    void afterBatch(QObject* context, std::function<void()> work);

private:
    struct Slot {
        Handler* handler = nullptr;
        std::uint32_t generation = 0;
    };

    void dispatch();
    std::uint64_t keyOf(int fd) const;

    int epoll_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    std::vector<Slot> slots_; // by fd
    std::uint32_t generation_ = 0;
    std::vector<std::uint8_t> scratch_;
    int batchDepth_ = 0;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> afterBatch_;
};

} // namespace tolvane::server::loop
