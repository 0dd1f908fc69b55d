/*
 * Keeps one entry per account in a hash; an account with no entry is Empty. Each call checks the
 * entry's current state and, when the transition is allowed, moves it one step; a refused call
 * returns false or nothing and changes nothing. While an entry is Held, keep collects the packets
 * its seat would have been sent, and resume hands them back in order.
 */
#include "server/table/SeatRoster.h"

#include "server/table/Namespace.h"

namespace tolvane::server::table
{

bool SeatRoster::seat(const QByteArray& account, GameTable* table, int seat)
{
    // Refused for an empty account, a null table, a negative seat, or any account already present,
    // whether Seated or Held.
    if (account.isEmpty() || !table || seat < 0 || entries_.contains(account))
        return false;
    Entry e;
    e.table = table;
    e.seat = seat;
    entries_.insert(account, std::move(e));
    return true;
}

bool SeatRoster::hold(const QByteArray& account, quint16 token)
{
    const auto it = entries_.find(account);
    if (it == entries_.end() || it->state != State::Seated)
        return false;
    it->state = State::Held;
    it->token = token;
    // Packets from an earlier hold never carry over into this one.
    it->missed.clear();
    return true;
}

std::optional<std::vector<wire::Packet>> SeatRoster::resume(const QByteArray& account,
                                                            quint16 token)
{
    const auto it = entries_.find(account);
    // A wrong token leaves the seat held, so a later attempt with the right token still succeeds.
    if (it == entries_.end() || it->state != State::Held || it->token != token)
        return std::nullopt;
    it->state = State::Seated;
    std::vector<wire::Packet> missed;
    // The swap hands the packets back and leaves the entry with an empty list.
    missed.swap(it->missed);
    return missed;
}

bool SeatRoster::vacate(const QByteArray& account)
{
    return entries_.remove(account) > 0;
}

bool SeatRoster::keep(const QByteArray& account, const wire::Packet& packet, int max)
{
    const auto it = entries_.find(account);
    // A negative max counts as 0; with max 3 three packets are kept and the fourth is refused.
    // Seated and unknown accounts keep nothing.
    if (it == entries_.end() || it->state != State::Held ||
        it->missed.size() >= std::size_t(std::max(max, 0)))
        return false;
    it->missed.push_back(packet);
    return true;
}

SeatRoster::State SeatRoster::stateOf(const QByteArray& account) const
{
    const auto it = entries_.constFind(account);
    return it == entries_.cend() ? State::Empty : it->state;
}

const SeatRoster::Entry* SeatRoster::find(const QByteArray& account) const
{
    const auto it = entries_.constFind(account);
    // Points into the hash, so it is valid only until the roster next inserts or removes an entry.
    return it == entries_.cend() ? nullptr : &*it;
}

GameTable* SeatRoster::heldTable(const QByteArray& account) const
{
    const Entry* e = find(account);
    return e && e->state == State::Held ? e->table : nullptr;
}

QList<QByteArray> SeatRoster::held() const
{
    QList<QByteArray> out;
    // The accounts come in the hash's order, not the order their seats were held.
    for (auto it = entries_.cbegin(); it != entries_.cend(); ++it) {
        if (it->state == State::Held)
            out.append(it.key());
    }
    return out;
}

} // namespace tolvane::server::table
