// What the storage layer keeps about a player, a finished hand, an account and the audit trail.
#pragma once

#include "server/storage/Namespace.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <cstdint>

namespace tolvane::server::storage
{

// A player's stored standing. Accounts are printable ASCII, at most 16 bytes.
struct PlayerRecord {
    QByteArray account;
    QString nickname;
    QByteArray avatar = "m1";
    int sex = 1;
    QString region;
    QString title;
    std::int64_t coins = 0;
    std::int64_t scorePoints = 0;
    std::int64_t credit = 100;
    std::int32_t logins = 0;
    std::int32_t drops = 0;
    std::int32_t wins = 0;
    std::int32_t losses = 0;
    std::int32_t hands = 0;
};

// One seat's share of a finished hand. Coins and score points are added, never set, so that
// servers sharing a database cannot overwrite each other's hands.
struct SeatChange {
    QByteArray account;
    std::int64_t coins = 0;  // coins won (+) or paid (−)
    std::int64_t points = 0; // points won (+) or lost (−)
    // The row to store first when the account has none (its player as it logged in); an empty
    // account means the row must exist.
    PlayerRecord start;
};

// A salted PBKDF2-SHA256 credential hash.
struct CredentialHash {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

// What an import of the accounts file did. A line is imported once: an account the operators
// removed or gave another credential since stays as they left it.
struct CredentialImport {
    int added = 0;
    QList<QByteArray> removed;   // imported before, removed from the database since
    QList<QByteArray> differing; // the database holds another credential than the file's line
};

// One row of the audit trail: a finished hand (what each seat won or paid) or a voided one (and
// why). Seats are in seat order; a bot's account is its robot name.
struct HandRecord {
    QString time; // ISO 8601 with the offset from UTC
    QString serverId;
    int table = 0;
    int hand = 0;
    std::array<QByteArray, 4> accounts;
    std::array<std::int64_t, 4> points{}; // points won (+) or lost (−)
    std::array<std::int64_t, 4> coins{};  // coins won (+) or paid (−)
    std::int64_t tax = 0;                 // coins the house kept from the winners
    QString voidReason;                   // empty for a finished hand
    QString handId;                       // unique; empty stores none
};

// One row of the operators' audit trail: who ran which tolvane-admin action, when and why.
struct AdminAction {
    QString time;     // ISO 8601 with the offset from UTC
    QString unixUser; // and the sudo caller, if any
    QString action;   // the command's name
    QString account;  // the account acted on; empty for none
    QString details;  // the reason, the minutes, the notice's text
};

// A running server in the registry.
struct ServerEntry {
    QString serverId;
    QString address;
    int port = 0;
    QString startedAt;            // ISO 8601
    std::int64_t heartbeatMs = 0; // Unix time of the last heartbeat
    int tables = 0;
    int personSeats = 0;
    int botSeats = 0;
    int heldSeats = 0;
    QByteArray tablesJson = "[]"; // [{"table", "playing", "person", "bot", "held"}]
};

// An account's seat, leased to the server that seats or holds it.
struct SeatLease {
    QByteArray account;
    QString serverId;
    std::int64_t connection = 0;
    std::int64_t expiresMs = 0;
};

// A ban or a mute in force.
struct Restriction {
    QByteArray account;
    QString kind; // "ban" or "mute"
    std::int64_t untilMs = 0;
    QString reason;
    QString unixUser;
    QString at;
};

// Something every server acts on: "ban", "kick", "mute", "unmute", "notice".
struct ModerationEvent {
    std::int64_t id = 0; // given when posted
    QString kind;
    QByteArray account; // empty for a notice
    QString text;       // the reason, or the notice
    std::int64_t untilMs = 0;
    QString at;
};

} // namespace tolvane::server::storage
