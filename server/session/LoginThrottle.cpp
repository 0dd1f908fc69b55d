#include "server/session/LoginThrottle.h"

#include "server/session/AddressKey.h"
#include "server/session/Namespace.h"

#include <algorithm>

namespace tolvane::server::session
{

QString LoginThrottle::keyOf(const QHostAddress& address)
{
    return AddressKey(address);
}

qint64 LoginThrottle::delayFor(int failures)
{
    if (failures <= 0)
        return 0;
    const int doublings = std::min(failures - 1, 16);
    return std::min(MaxDelayMs, BaseDelayMs << doublings);
}

qint64 LoginThrottle::reserve(const QHostAddress& address, qint64 nowMs)
{
    const auto it = entries_.find(keyOf(address));
    if (it == entries_.end() || it->failures == 0)
        return 0;
    const qint64 slot = std::max(nowMs, it->nextSlotMs);
    it->nextSlotMs = slot + delayFor(it->failures);
    it->lastSeenMs = nowMs;
    return slot - nowMs;
}

void LoginThrottle::failed(const QHostAddress& address, qint64 nowMs)
{
    const QString key = keyOf(address);
    if (!entries_.contains(key) && entries_.size() >= MaxAddresses)
        prune(nowMs);
    Entry& e = entries_[key];
    e.failures = std::min(e.failures + 1, 1000);
    e.nextSlotMs = std::max(e.nextSlotMs, nowMs + delayFor(e.failures));
    e.lastSeenMs = nowMs;
}

void LoginThrottle::succeeded(const QHostAddress& address)
{
    entries_.remove(keyOf(address));
}

int LoginThrottle::failures(const QHostAddress& address) const
{
    return entries_.value(keyOf(address)).failures;
}

// Forgets quiet addresses; when all are busy, the one quiet longest, so the table stays bounded.
void LoginThrottle::prune(qint64 nowMs)
{
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (nowMs - it->lastSeenMs > ForgetAfterMs && it->nextSlotMs <= nowMs)
            it = entries_.erase(it);
        else
            ++it;
    }
    if (entries_.size() < MaxAddresses)
        return;
    auto oldest = entries_.begin();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->lastSeenMs < oldest->lastSeenMs)
            oldest = it;
    }
    entries_.erase(oldest);
}

} // namespace tolvane::server::session
