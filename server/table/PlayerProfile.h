// What the server knows about a player at a table, human or bot.
#pragma once

#include "server/table/Namespace.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace tolvane::server::table
{

struct PlayerProfile {
    QByteArray account; // single-byte text, at most 16 bytes
    QString nickname;
    QByteArray avatar = "m1"; // "m" or "w" and 1..10
    int sex = 1;              // 1 male, 0 female
    QString region;
    std::int64_t scorePoints = 0;
    std::int64_t credit = 100;
    std::int64_t coins = 0;
    int level = 1; // 1..40
    QString title;
    std::int32_t logins = 0;
    std::int32_t drops = 0;
    std::int32_t wins = 0;
    std::int32_t losses = 0;
    bool bot = false;

    // Level follows the accumulated score: one level per 100 points, 1..40.
    static int LevelForScore(std::int64_t scorePoints);
    // "第一级" .. "第四十级".
    static QString LevelName(int level);
};

} // namespace tolvane::server::table
