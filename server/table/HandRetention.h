// The retention rule of kept hands (--keep-hands-days): at start and then once a day, the hands
// that started more than that many days ago are deleted.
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
    HandRetention(Storage* storage, int days, QObject* parent = nullptr);

    // Hands that started before this are gone (milliseconds since 1970 UTC).
    static std::int64_t CutoffMs(std::int64_t nowMs, int days);
    // Deletes now; how many hands went, or -1 on a database failure (logged).
    int cleanUp(std::int64_t nowMs);

    static constexpr int DayMs = 24 * 60 * 60 * 1000;

private:
    Storage* storage_;
    int days_;
    QTimer daily_;
};

} // namespace tolvane::server::table
