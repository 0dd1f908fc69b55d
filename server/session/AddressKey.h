// Whom a remote address counts as in the limits: an IPv4 address itself (also when mapped into
// IPv6), an IPv6 address by its /64, the smallest block one subscriber is usually given, so
// that one host cannot pass for many by changing its low bits.
#pragma once

#include "server/session/Namespace.h"

#include <QHostAddress>
#include <QString>

namespace tolvane::server::session
{

QString AddressKey(const QHostAddress& address);

} // namespace tolvane::server::session
