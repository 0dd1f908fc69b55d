// Slows down credential guessing: after a failed login from an address, the next login from it
// waits, twice as long after every further failure (up to MaxDelayMs). The wait is a timer, so
// other connections are served meanwhile; parallel attempts from one address queue up behind
// each other.
#pragma once

#include "server/session/Namespace.h"

#include <QHash>
#include <QHostAddress>

namespace tolvane::server::session
{

class LoginThrottle
{
public:
    static constexpr qint64 BaseDelayMs = 500;
    static constexpr qint64 MaxDelayMs = 30000;
    static constexpr qint64 ForgetAfterMs = 15 * 60 * 1000; // a quiet address starts afresh
    static constexpr int MaxAddresses = 4096;

    // How long the login arriving now from the address must wait; reserves that moment.
    qint64 reserve(const QHostAddress& address, qint64 nowMs);
    void failed(const QHostAddress& address, qint64 nowMs);
    void succeeded(const QHostAddress& address);
    int failures(const QHostAddress& address) const;
    int addresses() const { return static_cast<int>(entries_.size()); }

private:
    struct Entry {
        int failures = 0;
        qint64 nextSlotMs = 0;
        qint64 lastSeenMs = 0;
    };
    static QString keyOf(const QHostAddress& address);
    static qint64 delayFor(int failures);
    void prune(qint64 nowMs);

    QHash<QString, Entry> entries_;
};

} // namespace tolvane::server::session
