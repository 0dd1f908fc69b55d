// The ten fields the hall passes on the command line.
#pragma once

#include "lobby/Namespace.h"

#include <QString>
#include <cstdint>

namespace tolvane::lobby
{

struct LaunchFields {
    QString AccountName;
    QString LoginCredential; // cleared as soon as the login packet is built
    QString ServerHost;
    std::uint16_t ServerPort = 0;
    QString LocationText;
    std::int16_t ProxyKind = 0; // 0 direct, 5 through the proxy, other: no connection
    QString ProxyHost;
    std::uint16_t ProxyPort = 0;
    QString ProxyUser;
    QString ProxyPassword;
};

} // namespace tolvane::lobby
