// One kept hand for replays: its hand file and what it is found by.
#pragma once

#include "server/storage/Namespace.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

namespace tolvane::server::storage
{

struct HandReplayRecord {
    std::int64_t id = 0;   // the hand file's hand id
    std::int64_t atMs = 0; // the hand's start, milliseconds since 1970 UTC
    QString serverId;
    std::array<QByteArray, 4> accounts; // seat order
    QByteArray data;                    // the hand file (empty in a listing)
};

} // namespace tolvane::server::storage
