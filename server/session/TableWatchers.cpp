/*
 * Keeps the watchers of tables on top of the shared SessionBook. admit registers the connection as
 * watching, replays the public view's introduction, then wires the view's published signal
 * straight to the connection, and keeps that link in links_ so stop and tableClosing can cut it. A
 * TokenBucket per table in lines_ paces the arrival and leave lines the players are told. stop
 * acts only on a session still in the Watching stage, and tableClosing forgets the table's bucket
 * before letting its watchers go.
 */
#include "server/session/TableWatchers.h"

#include "server/base/ClientConnection.h"
#include "server/base/MetricsRegistry.h"
#include "server/base/ServerLog.h"
#include "server/session/Namespace.h"
#include "server/table/GameTable.h"
#include "wire/ClientMessages.h"
#include "wire/ServerMessages.h"

#include <QTimer>

namespace tolvane::server::session
{

TableWatchers::TableWatchers(SessionBook& sessions, int maxPerTable,
                             tolvane::server::loop::Clock& clock, QObject* parent)
    : QObject(parent), sessions_(sessions), max_(maxPerTable), clock_(clock)
{
}

bool TableWatchers::mayTell(const GameTable* table)
{
    // The bucket is made on a table's first line, from the interval and burst constants; take
    // spends one token at the clock's current time and answers whether one was there.
    auto it = lines_.find(table);
    if (it == lines_.end())
        it = lines_.insert(table, TokenBucket(LineIntervalMs, LineBurst));
    return it->take(clock_.nowMs());
}

int TableWatchers::count(const GameTable* table) const
{
    return sessions_.watcherCount(table);
}

bool TableWatchers::accepts(const GameTable* table) const
{
    // A null table, a finished table or a max of zero or less refuses outright. Otherwise the
    // book's count decides: with max 3 and 3 watching, a fourth is refused.
    return table && !table->isOver() && max_ > 0 && count(table) < max_;
}

void TableWatchers::admit(ClientConnection* connection, GameTable* table)
{
    // When the book refuses the watch, nothing is sent and no link is made.
    if (!sessions_.watch(connection, table))
        return;
    // The introduction goes out before the signal is connected, so the watcher has the table as it
    // stands before any update to it arrives.
    for (const wire::Packet& p : table->publicView().introduction())
        connection->send(p);
    // The connection is the context object, so Qt drops the link if the connection is destroyed;
    // links_ keeps it so stop can cut it sooner.
    links_.insert(connection,
                  connect(&table->publicView(), &PublicView::published, connection,
                          [connection](const wire::Packet& p) { connection->send(p); }));
    const QString name = QString::fromLatin1(sessions_.find(connection)->account);
    ServerLog::Write(
        QStringLiteral("%1: %2 watches table %3").arg(connection->peer(), name).arg(table->id()));
    // The log always records the arrival; the players are told only while the table's bucket has a
    // token.
    if (mayTell(table))
        table->sendSystemLine(QStringLiteral("%1 进来旁观").arg(name));
}

// Keep-alive wants nothing; a leave notice ends the watching; nothing else is a watcher's to say.
void TableWatchers::handlePacket(ClientConnection* connection, const wire::Packet& packet)
{
    // Keep-alive returns before the drop counter, so an idle watcher is not counted as
    // misbehaving.
    if (packet.CommandCode() == wire::CmdKeepAlive)
        return;
    if (packet.CommandCode() == wire::CmdTableRequest) {
        // A table request that does not decode, or is not a leave, falls through to the drop
        // below.
        const std::optional<wire::TableRequest> m = wire::DecodeTableRequest(packet);
        if (m && m->IsLeave()) {
            stop(connection, true);
            return;
        }
    }
    // Any other packet is counted and logged, and the connection stays open.
    MetricsRegistry::Global().add("tolvane_watcher_packets_dropped_total");
    connection->logIgnored(
        QStringLiteral("watcher sent command %1, dropped").arg(packet.CommandCode()));
}

void TableWatchers::lost(ClientConnection* connection)
{
    // close is false because the connection is already gone and has nothing left to flush.
    stop(connection, false);
}

void TableWatchers::stop(ClientConnection* connection, bool close)
{
    const Session* session = sessions_.find(connection);
    // A connection that is not watching, such as a seated player or a watcher already stopped, is
    // left alone.
    if (!session || session->stage != Session::Stage::Watching)
        return;
    GameTable* table = session->table;
    const QString name = QString::fromLatin1(session->account);
    // The link is cut before leave, so no further table packets reach a connection that has left;
    // take also removes the entry from links_.
    QObject::disconnect(links_.take(connection));
    sessions_.leave(connection);
    ServerLog::Write(QStringLiteral("%1: %2 stops watching table %3")
                         .arg(connection->peer(), name)
                         .arg(table->id()));
    // Not from inside a send: a watcher dropped for not reading goes while the table broadcasts.
    if (mayTell(table))
        QTimer::singleShot(0, table, [table, name] {
            // name is captured by copy because the session may be gone by then, and table is the
            // timer's context, so the line is dropped if the table is destroyed first.
            table->sendSystemLine(QStringLiteral("%1 离开旁观").arg(name));
        });
    // Only a leave notice closes the connection; a lost connection is already closing.
    if (close)
        connection->closeAfterFlush();
}

void TableWatchers::tableClosing(GameTable* table, const QString& text)
{
    // The bucket goes first so lines_ holds no entry for a table that is going away; no leave
    // lines are told here.
    lines_.remove(table);
    // For each watcher the link is cut before the game-over notice is sent, so the notice is the
    // last table packet it gets before the flush and close.
    for (ClientConnection* c : sessions_.watchers(table)) {
        QObject::disconnect(links_.take(c));
        sessions_.leave(c);
        c->send(wire::EncodeGameOverNotice({text}));
        c->closeAfterFlush();
    }
}

} // namespace tolvane::server::session
