/*
 * Counts the connections held, overall and per address key. admit and release must be paired for
 * the same address so that both counts stay in step.
 */
#include "server/session/ConnectionLimits.h"

#include "server/session/AddressKey.h"
#include "server/session/Namespace.h"

namespace tolvane::server::session
{

// An IPv4 peer on a dual-stack socket arrives as ::ffff:a.b.c.d; count it as a.b.c.d.
QString ConnectionLimits::keyOf(const QHostAddress& address)
{
    return AddressKey(address);
}

bool ConnectionLimits::admit(const QHostAddress& address)
{
    const QString key = keyOf(address);
    // operator[] inserts a zero for an unseen key. That entry is removed again when the connection
    // is refused, so refused addresses leave nothing behind.
    int& n = perAddressCount_[key];
    if (count_ >= total_ || n >= perAddress_) {
        if (n == 0)
            perAddressCount_.remove(key);
        return false;
    }
    ++n;
    ++count_;
    return true;
}

void ConnectionLimits::release(const QHostAddress& address)
{
    const QString key = keyOf(address);
    const auto it = perAddressCount_.find(key);
    // A key with no count is ignored, so a release without a matching admission changes nothing.
    if (it == perAddressCount_.end())
        return;
    --count_;
    if (--it.value() <= 0)
        perAddressCount_.erase(it);
}

int ConnectionLimits::from(const QHostAddress& address) const
{
    // An unknown address yields zero.
    return perAddressCount_.value(keyOf(address));
}

} // namespace tolvane::server::session
