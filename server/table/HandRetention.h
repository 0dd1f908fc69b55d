// The retention rules of kept hands: at start and then once a day, the hands that started more
// than --keep-hands-days ago are deleted; with --keep-hands-max-bytes, every hour the oldest go
// until the rest take at most that much as stored.
#pragma once

#include "server/table/Namespace.h"

#include <QObject>
#include <QTimer>
#include <cstdint>

namespace tolvane::server::storage
{
class Storage;
}

namespace tolvane::server::table
{

class HandRetention : public QObject
{
    Q_OBJECT
public:
    HandRetention(Storage* storage, int days, std::int64_t maxBytes = 0, QObject* parent = nullptr);

    // Hands that started before this are gone (milliseconds since 1970 UTC).
    static std::int64_t CutoffMs(std::int64_t nowMs, int days);
    // Deletes now; how many hands went, or -1 on a database failure (logged).
    int cleanUp(std::int64_t nowMs);
    // The byte cap alone; how many went, or -1.
    int capBytes();

    static constexpr int DayMs = 24 * 60 * 60 * 1000;
    static constexpr int HourMs = 60 * 60 * 1000;

private:
    Storage* storage_;
    int days_;
    std::int64_t maxBytes_; // 0: no cap
    QTimer daily_;
    QTimer hourly_;
};

} // namespace tolvane::server::table
