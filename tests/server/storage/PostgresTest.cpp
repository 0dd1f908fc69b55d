// Two servers on one PostgreSQL database, started by the test in a temporary directory.
#include "HandPlayer.h"
#include "PostgresCluster.h"
#include "ReplayStorageCheck.h"
#include "ServerRun.h"
#include "server/storage/Storage.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::server::storage;
using namespace tolvane::server::table;

TEST(Postgres, TwoServersShareOnePlayersCoins)
{
    const QString bin = PostgresCluster::FindBin();
    if (bin.isEmpty())
        GTEST_SKIP() << "PostgreSQL is not installed (Debian package postgresql): no two-server "
                        "test";
    ASSERT_TRUE(QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        << "Qt's PostgreSQL driver is missing (Debian package libqt6sql6-psql)";
    PostgresCluster cluster;
    QString why;
    ASSERT_TRUE(cluster.start(bin, &why)) << why.toStdString();

    // Both start at once and race to create the schema.
    ServerRun one;
    ServerRun two;
    one.launch(
        {QStringLiteral("--db"), cluster.url(), QStringLiteral("--seed"), QStringLiteral("5")});
    two.launch(
        {QStringLiteral("--db"), cluster.url(), QStringLiteral("--seed"), QStringLiteral("6")});
    ASSERT_TRUE(one.waitUntilListening(&why)) << why.toStdString();
    ASSERT_TRUE(two.waitUntilListening(&why)) << why.toStdString();

    // Names that log in and leave without a hand leave no row behind.
    const QList<QByteArray> guests = {"guest1", "guest2", "guest3"};
    for (const QByteArray& name : guests) {
        ScriptedClient c;
        HandPlayer guest(c);
        ASSERT_EQ(guest.join(two.port(), name), 1);
        ASSERT_TRUE(guest.leave());
    }

    // One seat per account across the servers: the second login is told it plays elsewhere (5)
    // and the first seat plays on untouched.
    ScriptedClient c1;
    ScriptedClient c2;
    HandPlayer onOne(c1);
    HandPlayer onTwo(c2);
    ASSERT_EQ(onOne.join(one.port(), "pat"), 1);
    EXPECT_EQ(onOne.coinsAtLogin(), 20000);
    {
        ScriptedClient c;
        HandPlayer twice(c);
        EXPECT_EQ(twice.join(two.port(), "pat"), wire::LoginElsewhere);
    }
    const QDeadlineTimer deadline(120000);
    bool done = false;
    while (!done && !deadline.hasExpired())
        done = onOne.step(10);
    ASSERT_TRUE(done) << "the hand on the first server did not end";
    // Once it has left there, the other server seats it at once and knows its coins.
    ASSERT_TRUE(onOne.leave());
    ASSERT_EQ(onTwo.join(two.port(), "pat"), 1);
    EXPECT_EQ(onTwo.coinsAtLogin(), 20000 + onOne.coinChange());
    done = false;
    while (!done && !deadline.hasExpired())
        done = onTwo.step(10);
    ASSERT_TRUE(done) << "the hand on the second server did not end";
    ASSERT_TRUE(onTwo.leave());

    // Either server now knows both hands.
    for (ServerRun* server : {&one, &two}) {
        ScriptedClient c;
        HandPlayer pat(c);
        ASSERT_EQ(pat.join(server->port(), "pat"), 1);
        EXPECT_EQ(pat.coinsAtLogin(), 20000 + onOne.coinChange() + onTwo.coinChange());
        ASSERT_TRUE(pat.leave()); // and so may sit down at the other
    }
    const std::unique_ptr<Storage> storage = Storage::Open(cluster.url(), &why);
    ASSERT_TRUE(storage) << why.toStdString();
    for (const QByteArray& name : guests) {
        // Given back as asked (1 coin) only when nothing is stored.
        PlayerRecord probe;
        probe.account = name;
        probe.coins = 1;
        const std::optional<PlayerRecord> r = storage->loadPlayer(probe, &why);
        ASSERT_TRUE(r) << why.toStdString();
        EXPECT_EQ(r->coins, 1) << name.toStdString() << " has a row";
    }
    // Each server kept its hand for replays in the shared database.
    const auto patHands = storage->handReplays("pat", 10, &why);
    ASSERT_TRUE(patHands) << why.toStdString();
    EXPECT_EQ(patHands->size(), 2u);
    CheckReplayStorage(*storage);
}
