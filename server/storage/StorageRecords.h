// What the storage layer keeps about a player, a finished hand and an account.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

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
};

// A salted PBKDF2-SHA256 credential hash.
struct CredentialHash {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};
