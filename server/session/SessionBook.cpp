/*
 * Owns every Session in sessions_, while byConnection_, byAccount_ and watching_ hold plain
 * pointers into those records. open() creates a record; hold() and close() destroy one, after
 * first taking it out of the look-ups so none is left pointing at a freed record. byAccount_ holds
 * only Seated sessions. The roster is only read, and freed_ is called from forgetAccount and
 * release when an account is no longer seated or held.
 */
#include "server/session/SessionBook.h"

#include "server/session/Namespace.h"

namespace tolvane::server::session
{

void SessionBook::open(ClientConnection* connection)
{
    // A second open for the same connection keeps the existing record and its stage.
    if (byConnection_.contains(connection))
        return;
    byConnection_.insert(connection,
                         create(Session{Stage::Connected, connection, {}, nullptr, false}));
}

Session* SessionBook::create(const Session& initial)
{
    // The record lives on the heap, so its address stays fixed while the hashes hold it; that
    // address is also its key, which lets destroy erase it by pointer.
    auto owned = std::make_unique<Session>(initial);
    Session* s = owned.get();
    sessions_.emplace(s, std::move(owned));
    return s;
}

void SessionBook::destroy(const Session* session)
{
    sessions_.erase(session);
}

Session* SessionBook::record(const ClientConnection* connection) const
{
    // An unknown or already closed connection yields nullptr, so every transition below then
    // refuses or does nothing.
    return byConnection_.value(connection);
}

const Session* SessionBook::find(const ClientConnection* connection) const
{
    return record(connection);
}

ClientConnection* SessionBook::seatedConnection(const QByteArray& account) const
{
    const Session* s = byAccount_.value(account);
    return s && s->stage == Stage::Seated ? s->connection : nullptr;
}

QList<QByteArray> SessionBook::accounts() const
{
    // Held accounts already present in byAccount_ are skipped, so an account both seated and held
    // is not listed twice.
    QList<QByteArray> out = byAccount_.keys();
    for (const QByteArray& account : roster_.held()) {
        if (!byAccount_.contains(account))
            out.append(account);
    }
    return out;
}

int SessionBook::count(Stage stage) const
{
    // Walks every record, so Gone sessions still waiting for their close are counted too.
    int n = 0;
    for (const auto& [key, s] : sessions_)
        n += s->stage == stage ? 1 : 0;
    return n;
}

void SessionBook::setChecking(const ClientConnection* connection, bool checking)
{
    if (Session* s = record(connection))
        s->checking = checking;
}

void SessionBook::setListed(const ClientConnection* connection)
{
    if (Session* s = record(connection))
        s->listed = true;
}

bool SessionBook::authenticate(const ClientConnection* connection, const QByteArray& account)
{
    Session* s = record(connection);
    if (!s || s->stage != Stage::Connected || account.isEmpty())
        return false;
    s->stage = Stage::Authenticated;
    s->account = account;
    s->checking = false;
    return true;
}

bool SessionBook::seat(const ClientConnection* connection, GameTable* table)
{
    Session* s = record(connection);
    // One seat per account: refused while another session is seated as it or the roster holds it;
    // a held seat comes back through resume instead.
    if (!s || s->stage != Stage::Authenticated || !table || byAccount_.contains(s->account) ||
        roster_.stateOf(s->account) == SeatRoster::State::Held)
        return false;
    s->stage = Stage::Seated;
    s->table = table;
    byAccount_.insert(s->account, s);
    return true;
}

bool SessionBook::watch(const ClientConnection* connection, GameTable* table)
{
    Session* s = record(connection);
    if (!s || s->stage != Stage::Authenticated || !table)
        return false;
    s->stage = Stage::Watching;
    s->table = table;
    // A watcher gets no byAccount_ entry, so the same account can watch several tables or sit
    // elsewhere.
    watching_[table].append(s->connection);
    ++watcherTotal_;
    return true;
}

int SessionBook::watcherCount(const GameTable* table) const
{
    const auto it = watching_.constFind(table);
    return it == watching_.cend() ? 0 : int(it->size());
}

void SessionBook::stopWatching(Session* session)
{
    if (session->stage != Stage::Watching)
        return;
    const auto it = watching_.find(session->table);
    if (it == watching_.end())
        return;
    it->removeOne(session->connection);
    --watcherTotal_;
    if (it->isEmpty())
        watching_.erase(it);
}

bool SessionBook::hold(const ClientConnection* connection)
{
    Session* s = record(connection);
    // The roster must mark the seat Held first. The record is destroyed without forgetAccount, so
    // freed_ is not called and the account stays taken.
    if (!s || s->stage != Stage::Seated || roster_.stateOf(s->account) != SeatRoster::State::Held)
        return false;
    byConnection_.remove(connection);
    byAccount_.remove(s->account);
    destroy(s);
    return true;
}

bool SessionBook::resume(const ClientConnection* connection)
{
    Session* s = record(connection);
    // The roster must already have put the account's seat back to Seated before this succeeds.
    if (!s || s->stage != Stage::Authenticated || byAccount_.contains(s->account))
        return false;
    const SeatRoster::Entry* seat = roster_.find(s->account);
    if (!seat || seat->state != SeatRoster::State::Seated)
        return false;
    s->stage = Stage::Seated;
    s->table = seat->table;
    byAccount_.insert(s->account, s);
    return true;
}

bool SessionBook::rebind(const ClientConnection* from, const ClientConnection* to)
{
    Session* old = record(from);
    Session* now = record(to);
    // byAccount_.insert replaces the old session's pointer, while the old record stays in
    // byConnection_ as Gone until its own close.
    if (!old || !now || old == now || old->stage != Stage::Seated ||
        now->stage != Stage::Authenticated || old->account != now->account)
        return false;
    now->stage = Stage::Seated;
    now->table = old->table;
    byAccount_.insert(now->account, now);
    old->stage = Stage::Gone;
    old->table = nullptr;
    return true;
}

bool SessionBook::release(const QByteArray& account)
{
    // Frees the account only when no session is seated as it and the roster no longer has an entry
    // for it.
    if (byAccount_.contains(account) || roster_.stateOf(account) != SeatRoster::State::Empty)
        return false;
    if (freed_)
        freed_(account);
    return true;
}

void SessionBook::forgetAccount(const Session* session)
{
    const auto it = byAccount_.constFind(session->account);
    // Only the session byAccount_ points to removes it: after rebind, closing the old connection
    // leaves the new seat and the account untouched.
    if (it != byAccount_.cend() && *it == session) {
        byAccount_.erase(it);
        // A seat the roster holds keeps its account taken.
        if (freed_ && roster_.stateOf(session->account) != SeatRoster::State::Held)
            freed_(session->account);
    }
}

void SessionBook::leave(const ClientConnection* connection)
{
    Session* s = record(connection);
    if (!s)
        return;
    // The record stays in byConnection_ as Gone; only close() destroys it.
    stopWatching(s);
    forgetAccount(s);
    s->stage = Stage::Gone;
    s->table = nullptr;
    s->checking = false;
}

void SessionBook::close(const ClientConnection* connection)
{
    Session* s = record(connection);
    if (!s)
        return;
    stopWatching(s);
    forgetAccount(s);
    byConnection_.remove(connection);
    destroy(s);
}

} // namespace tolvane::server::session
