/*
 * Deletes stored hand replays on timers. Once a day cleanUp removes hands older than the day limit
 * and then applies the byte cap. When a cap is set, an hourly timer applies the cap alone. Each
 * storage failure is logged and reported as -1.
 */
#include "server/table/HandRetention.h"

#include "server/base/ServerLog.h"
#include "server/storage/Storage.h"
#include "server/table/Namespace.h"

#include <QDateTime>

namespace tolvane::server::table
{

HandRetention::HandRetention(Storage* storage, int days, std::int64_t maxBytes, QObject* parent)
    : QObject(parent), storage_(storage), days_(days), maxBytes_(maxBytes)
{
    // The daily timer runs whether or not a byte cap is set.
    daily_.setInterval(DayMs);
    connect(&daily_, &QTimer::timeout, this,
            [this] { cleanUp(QDateTime::currentMSecsSinceEpoch()); });
    daily_.start();
    // A cap in bytes is what a disk needs: kept hourly, so it is passed by an hour's hands at most.
    if (maxBytes_ > 0) {
        hourly_.setInterval(HourMs);
        connect(&hourly_, &QTimer::timeout, this, [this] { capBytes(); });
        hourly_.start();
    }
}

int HandRetention::capBytes()
{
    // With no storage or no cap, nothing is removed and 0 is returned.
    if (!storage_ || maxBytes_ <= 0)
        return 0;
    QString error;
    const std::optional<int> removed = storage_->removeHandReplaysBeyond(maxBytes_, &error);
    if (!removed) {
        ServerLog::Write(QStringLiteral("kept hands not cleaned up: %1").arg(error));
        return -1;
    }
    if (*removed > 0)
        ServerLog::Write(QStringLiteral("%1 oldest kept hands deleted to stay within %2 bytes")
                             .arg(*removed)
                             .arg(maxBytes_));
    return *removed;
}

// The 64-bit cast keeps the product from overflowing int: 30 days is 2,592,000,000 ms, more than
// an int holds. Example: for 30 days the cutoff is nowMs - 2,592,000,000.
std::int64_t HandRetention::CutoffMs(std::int64_t nowMs, int days)
{
    return nowMs - std::int64_t(days) * DayMs;
}

int HandRetention::cleanUp(std::int64_t nowMs)
{
    if (!storage_)
        return 0;
    QString error;
    const std::optional<int> removed =
        storage_->removeHandReplaysBefore(CutoffMs(nowMs, days_), &error);
    if (!removed) {
        ServerLog::Write(QStringLiteral("kept hands not cleaned up: %1").arg(error));
        return -1;
    }
    if (*removed > 0)
        ServerLog::Write(
            QStringLiteral("%1 kept hands older than %2 days deleted").arg(*removed).arg(days_));
    // The cap runs after the age cut. A cap failure makes the whole call return -1, even though
    // old hands were already removed.
    const int capped = capBytes();
    return capped < 0 ? -1 : *removed + capped;
}

} // namespace tolvane::server::table
