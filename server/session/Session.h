// What the server knows of one connection on its way to a seat and back out: its stage, the
// account it proved and the table it sits at (or watches). A seat held for a lost connection has
// no connection and so no session: the seat roster keeps it.
#pragma once

#include "server/session/Namespace.h"

#include <QByteArray>

namespace tolvane::server::base
{
class ClientConnection;
}
namespace tolvane::server::table
{
class GameTable;
}

namespace tolvane::server::session
{

struct Session {
    enum class Stage {
        Connected,     // no login yet
        Authenticated, // the credential matched; not seated yet
        Seated,        // plays at `table` through `connection`
        Watching,      // watches `table` through `connection`; holds no seat
        Gone,          // refused, left or handed over; only the close is left
    };
    Stage stage = Stage::Connected;
    ClientConnection* connection = nullptr;
    QByteArray account;
    GameTable* table = nullptr;
    bool checking = false; // a login waits for the throttle or the credential check
    bool listed = false;   // its one table list before a login is sent
};

} // namespace tolvane::server::session
