/*
 * Turns failed logins into waits, counted in two tables: one keyed by address and account
 * together, one by account alone. failed() bumps both, reserve() reads both and moves the pair's
 * next slot on, and succeeded() drops both entries. A table about to take a new key once it holds
 * MaxAddresses is pruned first.
 */
#include "server/session/LoginThrottle.h"

#include "server/session/AddressKey.h"
#include "server/session/Namespace.h"

#include <algorithm>

namespace tolvane::server::session
{

QString LoginThrottle::keyOf(const QHostAddress& address, const QByteArray& account)
{
    // No address key holds a '|'.
    return AddressKey(address) + QLatin1Char('|') + QString::fromLatin1(account);
}

qint64 LoginThrottle::delayFor(int failures)
{
    if (failures <= 0)
        return 0;
    // Capping the shift at 16 doublings keeps it from overflowing. The delay runs 500, 1000 and
    // 2000 ms for failures 1 to 3, and from the seventh failure (500 << 6 = 32000) MaxDelayMs
    // holds it at 30000.
    const int doublings = std::min(failures - 1, 16);
    return std::min(MaxDelayMs, BaseDelayMs << doublings);
}

qint64 LoginThrottle::reserve(const QHostAddress& address, const QByteArray& account, qint64 nowMs)
{
    qint64 wait = 0;
    // The account-wide wait counts from that account's last failure and never exceeds
    // AccountMaxDelayMs, however many failures it has.
    if (const auto a = accounts_.constFind(QString::fromLatin1(account));
        a != accounts_.cend() && a->failures > 0)
        wait = std::max<qint64>(0, a->lastSeenMs +
                                       std::min(AccountMaxDelayMs, delayFor(a->failures)) - nowMs);
    const auto it = pairs_.find(keyOf(address, account));
    if (it == pairs_.end() || it->failures == 0)
        return wait;
    // Each call books the slot after the last one booked, so parallel attempts queue. With two
    // failures, count() leaves nextSlotMs at now+1000: the first login waits 1000 and moves the
    // slot to now+2000, so a second arriving at the same moment waits 2000.
    const qint64 slot = std::max(nowMs, it->nextSlotMs);
    it->nextSlotMs = slot + delayFor(it->failures);
    it->lastSeenMs = nowMs;
    return std::max(wait, slot - nowMs);
}

bool LoginThrottle::mayCheck(const QHostAddress& address, qint64 nowMs)
{
    return checks_.take(address, nowMs);
}

void LoginThrottle::count(QHash<QString, Entry>& entries, const QString& key, qint64 nowMs)
{
    if (!entries.contains(key) && entries.size() >= MaxAddresses)
        prune(entries, nowMs);
    Entry& e = entries[key];
    e.failures = std::min(e.failures + 1, 1000);
    e.nextSlotMs = std::max(e.nextSlotMs, nowMs + delayFor(e.failures));
    e.lastSeenMs = nowMs;
}

void LoginThrottle::failed(const QHostAddress& address, const QByteArray& account, qint64 nowMs)
{
    count(pairs_, keyOf(address, account), nowMs);
    count(accounts_, QString::fromLatin1(account), nowMs);
}

void LoginThrottle::succeeded(const QHostAddress& address, const QByteArray& account)
{
    pairs_.remove(keyOf(address, account));
    accounts_.remove(QString::fromLatin1(account));
}

int LoginThrottle::failures(const QHostAddress& address, const QByteArray& account) const
{
    return pairs_.value(keyOf(address, account)).failures;
}

int LoginThrottle::accountFailures(const QByteArray& account) const
{
    return accounts_.value(QString::fromLatin1(account)).failures;
}

// Forgets quiet entries; when all are busy, the one quiet longest, so the table stays bounded.
void LoginThrottle::prune(QHash<QString, Entry>& entries, qint64 nowMs)
{
    for (auto it = entries.begin(); it != entries.end();) {
        // An entry is forgotten only when it has been quiet for ForgetAfterMs and its booked slot
        // has passed.
        if (nowMs - it->lastSeenMs > ForgetAfterMs && it->nextSlotMs <= nowMs)
            it = entries.erase(it);
        else
            ++it;
    }
    if (entries.size() < MaxAddresses)
        return;
    // Because pruning runs before the new key is inserted, evicting one entry keeps the table at
    // or below MaxAddresses.
    auto oldest = entries.begin();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->lastSeenMs < oldest->lastSeenMs)
            oldest = it;
    }
    entries.erase(oldest);
}

} // namespace tolvane::server::session
