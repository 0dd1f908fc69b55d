// Slows down credential guessing without letting one guesser lock others out. Failures count per
// address and account together: the next login of that account from that address waits, twice
// as long after every further failure (up to MaxDelayMs), and parallel attempts queue behind each
// other. Failures also count per account from everywhere: any login of that account waits a
// little after its last failure (up to AccountMaxDelayMs, well inside the login deadline, so its
// owner is never shut out). A success clears only its own account's counters, so a guesser's own
// account proves nothing for another. Checks begun per address are capped too, whatever their
// outcome. The waits are timers: other connections are served meanwhile.
#pragma once

#include "server/session/AddressRate.h"
#include "server/session/Namespace.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>

namespace tolvane::server::session
{

class LoginThrottle
{
public:
    static constexpr qint64 BaseDelayMs = 500;
    static constexpr qint64 MaxDelayMs = 30000;
    static constexpr qint64 AccountMaxDelayMs = 2000;
    static constexpr qint64 ForgetAfterMs = 15 * 60 * 1000; // a quiet entry starts afresh
    static constexpr int MaxAddresses = 4096;               // entries of each kind
    // Credential checks per address: this many at once, then one per CheckIntervalMs.
    static constexpr int CheckBurst = 30;
    static constexpr int CheckIntervalMs = 2000;

    // How long the login of account arriving now from address must wait; reserves that moment.
    qint64 reserve(const QHostAddress& address, const QByteArray& account, qint64 nowMs);
    // Whether one more credential check from address may begin now (uses it up).
    bool mayCheck(const QHostAddress& address, qint64 nowMs);
    void failed(const QHostAddress& address, const QByteArray& account, qint64 nowMs);
    void succeeded(const QHostAddress& address, const QByteArray& account);
    int failures(const QHostAddress& address, const QByteArray& account) const;
    int accountFailures(const QByteArray& account) const;
    int addresses() const { return static_cast<int>(pairs_.size()); }

private:
    struct Entry {
        int failures = 0;
        qint64 nextSlotMs = 0;
        qint64 lastSeenMs = 0;
    };
    static QString keyOf(const QHostAddress& address, const QByteArray& account);
    static qint64 delayFor(int failures);
    static void count(QHash<QString, Entry>& entries, const QString& key, qint64 nowMs);
    static void prune(QHash<QString, Entry>& entries, qint64 nowMs);

    QHash<QString, Entry> pairs_;    // address and account
    QHash<QString, Entry> accounts_; // account, from anywhere
    AddressRate checks_{CheckIntervalMs, CheckBurst};
};

} // namespace tolvane::server::session
