/*
 * Keeps one token bucket per address key, created on first sight, together with the time that key
 * was last heard. take refreshes that time even when it refuses. prune runs only when a new key
 * arrives and the table is at the cap.
 */
#include "server/session/AddressRate.h"

#include "server/session/AddressKey.h"
#include "server/session/Namespace.h"

namespace tolvane::server::session
{

bool AddressRate::take(const QHostAddress& address, qint64 nowMs)
{
    const QString key = AddressKey(address);
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        if (entries_.size() >= MaxAddresses)
            prune(nowMs);
        it = entries_.insert(key, Entry{TokenBucket(intervalMs_, burst_), nowMs});
    }
    it->lastMs = nowMs;
    return it->bucket.take(nowMs);
}

void AddressRate::prune(qint64 nowMs)
{
    // The time for an empty bucket to refill completely: an interval of 1000 ms with burst 5 gives
    // 5000 ms, after which forgetting the key loses nothing.
    const qint64 refilled = qint64(intervalMs_) * burst_;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (nowMs - it->lastMs >= refilled)
            it = entries_.erase(it);
        else
            ++it;
    }
    if (entries_.size() < MaxAddresses)
        return;
    // If the table is still full because every key is recent, the least recently heard key goes,
    // making room for the new one.
    auto oldest = entries_.begin();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->lastMs < oldest->lastMs)
            oldest = it;
    }
    entries_.erase(oldest);
}

} // namespace tolvane::server::session
