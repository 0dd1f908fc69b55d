// The kept-hands operations of a storage, the same on either back end: listing newest first and
// by any seat, a limit, fetching the data, the retention rule's deletion.
#pragma once

#include "server/storage/Storage.h"
#include "server/table/HandRetention.h"

#include <gtest/gtest.h>
#include <map>

inline void CheckReplayStorage(tolvane::server::storage::Storage& storage)
{
    using namespace tolvane::server::table;
    const std::int64_t now = 1'797'000'000'000;
    const std::int64_t day = HandRetention::DayMs;
    struct Kept {
        std::int64_t id;
        std::int64_t at;
        std::array<QByteArray, 4> accounts;
    };
    const Kept kept[] = {
        {11, now - 400 * day, {"ann", "bob", "robot1", "robot2"}},
        {12, now - 30 * day - 1, {"bob", "ann", "robot1", "robot2"}},
        {13, now - 30 * day, {"robot3", "robot1", "robot2", "ann"}},
        {14, now - 1, {"cat", "robot1", "robot2", "robot3"}},
        {15, now, {"robot1", "robot2", "ann", "robot3"}},
    };
    QString error;
    std::map<std::int64_t, qint64> stored; // bytes each took, compressed
    for (const Kept& k : kept) {
        HandReplayRecord r;
        r.id = k.id;
        r.atMs = k.at;
        r.serverId = QStringLiteral("s1");
        r.accounts = k.accounts;
        r.data = QByteArray("hand ") + QByteArray::number(k.id) + QByteArray(1, '\0') + "\xff";
        ASSERT_TRUE(storage.keepHandReplay(r, &error, &stored[k.id])) << qPrintable(error);
        EXPECT_GT(stored[k.id], 0);
    }
    const auto ids = [&storage](const QByteArray& account, int limit) {
        QString why;
        std::vector<std::int64_t> out;
        const auto listed = storage.handReplays(account, limit, &why);
        EXPECT_TRUE(listed) << qPrintable(why);
        for (const HandReplayRecord& r : listed.value_or(std::vector<HandReplayRecord>{})) {
            out.push_back(r.id);
            EXPECT_TRUE(r.data.isEmpty()) << "a listing carries no data";
        }
        return out;
    };
    EXPECT_EQ(ids("ann", 10), (std::vector<std::int64_t>{15, 13, 12, 11}));
    EXPECT_EQ(ids("ann", 2), (std::vector<std::int64_t>{15, 13}));
    EXPECT_EQ(ids("cat", 10), (std::vector<std::int64_t>{14}));
    EXPECT_TRUE(ids("nobody", 10).empty());

    bool failed = true;
    const std::optional<HandReplayRecord> one = storage.handReplay(14, &failed, &error);
    ASSERT_TRUE(one) << qPrintable(error);
    EXPECT_FALSE(failed);
    EXPECT_EQ(one->data, QByteArray("hand 14") + QByteArray(1, '\0') + "\xff");
    EXPECT_EQ(one->accounts[3], "robot3");
    EXPECT_EQ(one->atMs, now - 1);
    EXPECT_FALSE(storage.handReplay(99, &failed, &error));
    EXPECT_FALSE(failed);

    // Thirty days: a hand that started exactly then stays, one a millisecond older goes.
    HandRetention retention(&storage, 30);
    EXPECT_EQ(retention.cleanUp(now), 2);
    EXPECT_EQ(ids("ann", 10), (std::vector<std::int64_t>{15, 13}));
    EXPECT_EQ(retention.cleanUp(now), 0);

    // A cap in bytes: the newest that fit stay, every older one goes (on a shared database the
    // hands others kept too, hence at least three; these two are dated after any of those).
    for (const Kept& k : {Kept{16, now + 3650 * day, {"ann", "robot1", "robot2", "robot3"}},
                          Kept{17, now + 3651 * day, {"cat", "robot1", "robot2", "robot3"}}}) {
        HandReplayRecord r;
        r.id = k.id;
        r.atMs = k.at;
        r.serverId = QStringLiteral("s1");
        r.accounts = k.accounts;
        r.data = QByteArray("hand ") + QByteArray::number(k.id);
        ASSERT_TRUE(storage.keepHandReplay(r, &error, &stored[k.id])) << qPrintable(error);
    }
    HandRetention capped(&storage, 30, stored[16] + stored[17]);
    EXPECT_GE(capped.capBytes(), 3);
    EXPECT_EQ(ids("ann", 10), (std::vector<std::int64_t>{16}));
    EXPECT_EQ(ids("cat", 10), (std::vector<std::int64_t>{17}));
    EXPECT_EQ(capped.capBytes(), 0);
}
