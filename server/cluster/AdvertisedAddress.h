// The address the database's registry gives for this server, where the hall and other
// machines connect to it.
#pragma once

#include "server/cluster/Namespace.h"

#include <QHostAddress>
#include <QList>
#include <QString>

namespace tolvane::server::cluster
{

// advertise when given; else the bind address; for a wildcard bind (0.0.0.0, ::) the first
// non-loopback, non-link-local IPv4 address among local (then IPv6), else 127.0.0.1. guessed
// says whether it was a guess for the wildcard.
QString AdvertisedAddress(const QHostAddress& bind, const QString& advertise,
                          const QList<QHostAddress>& local, bool* guessed);
// This machine's addresses on interfaces that are up and running.
QList<QHostAddress> LocalAddresses();

} // namespace tolvane::server::cluster
