/*
 * Chooses the address that other machines are told to reach this server at. LocalAddresses()
 * supplies the candidates for a wildcard bind: the addresses of interfaces that are both up and
 * running.
 */
#include "server/cluster/AdvertisedAddress.h"

#include "server/cluster/Namespace.h"

#include <QNetworkInterface>

namespace tolvane::server::cluster
{

QString AdvertisedAddress(const QHostAddress& bind, const QString& advertise,
                          const QList<QHostAddress>& local, bool* guessed)
{
    *guessed = false;
    if (!advertise.isEmpty())
        return advertise;
    // Only a wildcard bind goes on to guessing; any concrete bind address is advertised as is.
    if (bind != QHostAddress::AnyIPv4 && bind != QHostAddress::AnyIPv6 && bind != QHostAddress::Any)
        return bind.toString();
    *guessed = true;
    // An address of this machine reaches it from others without a name service; IPv4 first,
    // as a wildcard IPv6 socket takes IPv4 too.
    for (const QAbstractSocket::NetworkLayerProtocol family :
         {QAbstractSocket::IPv4Protocol, QAbstractSocket::IPv6Protocol}) {
        // An IPv4-only wildcard never yields an IPv6 guess, since such a socket would not accept
        // on it.
        if (family == QAbstractSocket::IPv6Protocol && bind == QHostAddress::AnyIPv4)
            break;
        for (const QHostAddress& a : local) {
            // Addresses carrying a scope id are skipped as well, since that scope is an interface
            // of this machine.
            if (a.protocol() == family && !a.isLoopback() && !a.isLinkLocal() && !a.isMulticast() &&
                a.scopeId().isEmpty())
                return a.toString();
        }
    }
    // With no suitable address, loopback is advertised and guessed stays true.
    return QStringLiteral("127.0.0.1");
}

QList<QHostAddress> LocalAddresses()
{
    QList<QHostAddress> out;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        if (!(i.flags() & QNetworkInterface::IsUp) || !(i.flags() & QNetworkInterface::IsRunning))
            continue;
        for (const QNetworkAddressEntry& e : i.addressEntries())
            out << e.ip();
    }
    return out;
}

} // namespace tolvane::server::cluster
