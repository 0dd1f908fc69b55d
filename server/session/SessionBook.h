// Every connection's session. Each change is one transition of one record; the book keeps its
// look-ups by connection and by account in step, so no caller does. It never touches a
// connection or a table: the server acts, the book records. Seats held for lost connections are
// the seat roster's, which the book reads.
#pragma once

#include "server/session/Namespace.h"
#include "server/session/Session.h"
#include "server/table/SeatRoster.h"

#include <QHash>
#include <QList>
#include <functional>
#include <memory>
#include <unordered_map>

namespace tolvane::server::session
{

class SessionBook
{
public:
    using Stage = Session::Stage;
    explicit SessionBook(const SeatRoster& roster) : roster_(roster) {}

    // A new connection, Connected.
    void open(ClientConnection* connection);
    const Session* find(const ClientConnection* connection) const;
    // The connection seated as account, if any.
    ClientConnection* seatedConnection(const QByteArray& account) const;
    // The table holding account's seat for its reconnect, if any (the roster's).
    GameTable* heldTable(const QByteArray& account) const { return roster_.heldTable(account); }
    int count(Stage stage) const;
    // The accounts seated or held.
    QList<QByteArray> accounts() const;
    // Called when an account is neither seated nor held any more.
    void setAccountFreed(std::function<void(const QByteArray&)> freed)
    {
        freed_ = std::move(freed);
    }

    void setChecking(const ClientConnection* connection, bool checking);
    void setListed(const ClientConnection* connection);
    // Connected → Authenticated.
    bool authenticate(const ClientConnection* connection, const QByteArray& account);
    // Authenticated → Seated at table; refused while the account is seated, or held by the
    // roster.
    bool seat(const ClientConnection* connection, GameTable* table);
    // Seated → forgotten, once the roster holds the seat: it waits without its connection.
    bool hold(const ClientConnection* connection);
    // Authenticated → Seated in the seat the roster has just resumed for its account.
    bool resume(const ClientConnection* connection);
    // Seated(from) → Gone and Authenticated(to) → Seated in from's seat: a reconnect takes over a
    // connection that has not been noticed lost yet.
    bool rebind(const ClientConnection* from, const ClientConnection* to);
    // Authenticated → Watching table. A watcher holds no seat: its account may sit or watch
    // elsewhere too.
    bool watch(const ClientConnection* connection, GameTable* table);
    // The connections watching table, and how many: kept by table as watching starts and ends,
    // since the registry and the table list ask for every table.
    QList<ClientConnection*> watchers(const GameTable* table) const
    {
        return watching_.value(table);
    }
    int watcherCount(const GameTable* table) const;
    int watcherCount() const { return watcherTotal_; }
    // The roster gave account's held seat up: the account is free unless it sits again.
    bool release(const QByteArray& account);
    // Any stage → Gone: refused, or its seat was given up; the close is all that is left.
    void leave(const ClientConnection* connection);
    // The connection closed: its record goes (a held seat stays).
    void close(const ClientConnection* connection);

private:
    Session* record(const ClientConnection* connection) const;
    void forgetAccount(const Session* session);
    void stopWatching(Session* session);

    Session* create(const Session& initial);
    void destroy(const Session* session);

    std::unordered_map<const Session*, std::unique_ptr<Session>> sessions_;
    QHash<const ClientConnection*, Session*> byConnection_;
    QHash<QByteArray, Session*> byAccount_; // seated
    QHash<const GameTable*, QList<ClientConnection*>> watching_;
    int watcherTotal_ = 0;
    std::function<void(const QByteArray&)> freed_;
    const SeatRoster& roster_;
};

} // namespace tolvane::server::session
