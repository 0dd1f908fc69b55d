// The packets of watching a table and of the hall's table list. They are the server's own
// additions to the client's protocol; the player's packets stay as they are.
#pragma once

#include "wire/ClientMessages.h"
#include "wire/Commands.h"
#include "wire/Packet.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace wire
{

// WatchLogin (26): 8..11 the number of the table to watch (32-bit); 16.. the account and 32.. the
// credential as in Login (18). Answered by LoginResult (18); once accepted, the table's public
// view follows.
inline constexpr std::size_t WatchTableOffset = 8;
// A watcher's HandStart carries no card word; seat 0, at the bottom, has its count here.
inline constexpr std::size_t WatchedSeatZeroCountOffset = 122;
struct WatchLogin {
    QByteArray account;
    QByteArray credential;
    std::uint32_t table = 0;
    bool operator==(const WatchLogin&) const = default;
};
std::optional<Packet> EncodeWatchLogin(const WatchLogin& m);
std::optional<WatchLogin> DecodeWatchLogin(const Packet& p);
// Turns a built login packet into the watcher's login of table, in place.
void MakeWatchLogin(Packet& login, std::uint32_t table);

// SeatChoice (32): the hall's word, on a connection of its own, that the account's next login
// here wants table 8..11 (32-bit); account and credential as in Login (18). Answered by
// LoginResult (18): accepted (the choice is kept for a while), 3 refused (the credential), 2 no
// room at that table; then closed. The player's own login stays as it is.
std::optional<Packet> EncodeSeatChoice(const WatchLogin& m);
std::optional<WatchLogin> DecodeSeatChoice(const Packet& p);

// AccountQuestion (33): the hall's question, on a connection of its own, for the account as
// the server knows it; account and credential as in Login (18), 8..11 zero. Answered by the
// account's PlayerInfo (20), or a refusing LoginResult (18); then closed.
std::optional<Packet> EncodeAccountQuestion(const WatchLogin& m);
std::optional<WatchLogin> DecodeAccountQuestion(const Packet& p);

// TableListRequest (30): nothing but the code; sent with or without a login.
Packet EncodeTableListRequest();

// TableList (31), one or more packets: 4 the entries in this packet (0..4), 5 = 1 in the last
// packet of the answer; entry i at 16 + 60 i: +0..3 table number (32-bit), +4 seats taken
// (people and bots), +5 people, +6 watchers, +7 = 1 when it takes watchers (a hand is on or
// about to be, and there is room), +8 = 1 while a hand is on, +10..11 the server's port,
// +12..59 the server's address (ASCII; empty: the server that answered).
inline constexpr int TableListPerPacket = 4;
inline constexpr std::size_t TableListEntryOffset = 16;
inline constexpr std::size_t TableListEntryBytes = 60;
inline constexpr std::size_t TableListHostBytes = 48;
struct TableListEntry {
    QString host;
    std::uint16_t port = 0;
    std::uint32_t table = 0;
    std::uint8_t seatsTaken = 0;
    std::uint8_t people = 0;
    std::uint8_t watchers = 0;
    bool acceptsWatchers = false;
    bool playing = false;
    bool operator==(const TableListEntry&) const = default;
};
// Whether a listed server's host may be connected to and put in a launch line: a host name or
// an address of 1..47 ASCII letters, digits, '.', '-', '_' or ':' (never '$', the launch line's
// separator, nor a blank).
bool IsPlainHost(const QString& host);
// The whole answer; an empty list is one packet of no entries.
std::vector<Packet> EncodeTableList(const std::vector<TableListEntry>& entries);
struct TableListPart {
    std::vector<TableListEntry> entries;
    bool last = false;
};
// Nothing for another code or a count above TableListPerPacket.
std::optional<TableListPart> DecodeTableList(const Packet& p);

} // namespace wire
