// A rate per remote address (as AddressKey counts it): up to `burst` events at once, then one
// every `intervalMs`. Bounded: an address quiet long enough to be full again is forgotten, and
// when MaxAddresses are all busy the one quiet longest goes.
#pragma once

#include "server/base/TokenBucket.h"
#include "server/session/Namespace.h"

#include <QHash>
#include <QHostAddress>

namespace tolvane::server::session
{

class AddressRate
{
public:
    static constexpr int MaxAddresses = 4096;

    AddressRate(int intervalMs, int burst) : intervalMs_(intervalMs), burst_(burst) {}
    // Whether an event from address at nowMs is allowed; an allowed one uses up a token.
    bool take(const QHostAddress& address, qint64 nowMs);
    int addresses() const { return static_cast<int>(entries_.size()); }

private:
    struct Entry {
        TokenBucket bucket;
        qint64 lastMs = 0;
    };
    void prune(qint64 nowMs);

    int intervalMs_;
    int burst_;
    QHash<QString, Entry> entries_;
};

} // namespace tolvane::server::session
