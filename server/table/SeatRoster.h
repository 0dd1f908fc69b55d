// Which account sits at which table and seat, across the server's tables, and the one record of
// a seat held for a lost connection: the token its reconnect must bring and what it missed
// meanwhile. The tables write it as their seats change; the session book and the server read it.
// Every change is one transition of one account:
//   empty → seated → held → seated (resumed) / empty (given up); seated → empty (left).
#pragma once

#include "server/table/Namespace.h"
#include "wire/Packet.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <optional>
#include <vector>

namespace tolvane::server::table
{

class GameTable;

class SeatRoster
{
public:
    enum class State { Empty, Seated, Held };
    struct Entry {
        GameTable* table = nullptr;
        int seat = -1;
        State state = State::Seated;
        quint16 token = 0;                // what the reconnect must bring, while held
        std::vector<wire::Packet> missed; // sent to the seat while held, in order
    };

    // Empty → Seated; refused while the account sits or is held anywhere.
    bool seat(const QByteArray& account, GameTable* table, int seat);
    // Seated → Held: the connection was lost; the reconnect must bring token.
    bool hold(const QByteArray& account, quint16 token);
    // Held → Seated when the token matches; hands back what the seat missed.
    std::optional<std::vector<wire::Packet>> resume(const QByteArray& account, quint16 token);
    // Seated or Held → Empty: the seat was left or given up.
    bool vacate(const QByteArray& account);
    // Keeps a packet for a held seat; false when that would make more than max, and then the
    // seat has missed too much to be resumed.
    bool keep(const QByteArray& account, const wire::Packet& packet, int max);

    State stateOf(const QByteArray& account) const;
    const Entry* find(const QByteArray& account) const;
    // The table holding account's seat for its reconnect, if any.
    GameTable* heldTable(const QByteArray& account) const;
    QList<QByteArray> held() const;

private:
    QHash<QByteArray, Entry> entries_;
};

} // namespace tolvane::server::table
