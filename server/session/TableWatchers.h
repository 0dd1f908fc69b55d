// The watchers of every table: admitting them, feeding them the table's public view, what they
// may send (keep-alive and leaving; the rest is dropped and counted), and letting them go. The
// players are told when a watcher comes and goes, at a pace like a seat's chat, so that coming
// and going cannot flood a table. A watcher is a connection like a player's, so a slow one is
// dropped by the same send bound.
#pragma once

#include "server/base/TokenBucket.h"
#include "server/loop/Clock.h"
#include "server/session/Namespace.h"
#include "server/session/SessionBook.h"
#include "wire/Packet.h"

#include <QHash>
#include <QMetaObject>
#include <QObject>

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

class TableWatchers : public QObject
{
    Q_OBJECT
public:
    // A table's arrival and leave lines: this many at once, then one per interval; the rest
    // are not told.
    static constexpr int LineBurst = 5;
    static constexpr int LineIntervalMs = 800;

    TableWatchers(SessionBook& sessions, int maxPerTable, tolvane::server::loop::Clock& clock,
                  QObject* parent = nullptr);

    void setMaxPerTable(int max) { max_ = max; }
    int maxPerTable() const { return max_; }
    int count(const GameTable* table) const;
    // Whether table takes one more watcher now: watchers allowed, room, the table not over.
    bool accepts(const GameTable* table) const;

    // An authenticated connection whose login result is sent starts watching: it gets the table
    // as it stands, then everything the table shows.
    void admit(ClientConnection* connection, GameTable* table);
    // A packet from a watcher.
    void handlePacket(ClientConnection* connection, const wire::Packet& packet);
    // A watcher's connection closed.
    void lost(ClientConnection* connection);
    // The table goes: its watchers are told with a game-over notice and let go.
    void tableClosing(GameTable* table, const QString& text);

private:
    void stop(ClientConnection* connection, bool close);
    bool mayTell(const GameTable* table);

    SessionBook& sessions_;
    int max_;
    tolvane::server::loop::Clock& clock_;
    QHash<const GameTable*, TokenBucket> lines_;
    QHash<const ClientConnection*, QMetaObject::Connection> links_;
};

} // namespace tolvane::server::session
