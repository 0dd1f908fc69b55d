/*
 * Reduces a remote address to the key the limits count it by.
 */
#include "server/session/AddressKey.h"

#include "server/session/Namespace.h"

namespace tolvane::server::session
{

QString AddressKey(const QHostAddress& address)
{
    bool v4 = false;
    const quint32 ip4 = address.toIPv4Address(&v4);
    if (v4)
        return QHostAddress(ip4).toString();
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return address.toString();
    Q_IPV6ADDR bytes = address.toIPv6Address();
    // Zeroing bytes 8..15 keeps the /64 prefix: 2001:db8:1:2:3:4:5:6 becomes "2001:db8:1:2::/64".
    for (int i = 8; i < 16; ++i)
        bytes[i] = 0;
    return QHostAddress(bytes).toString() + QStringLiteral("/64");
}

} // namespace tolvane::server::session
