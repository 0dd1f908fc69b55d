// Two servers on one PostgreSQL database the test starts: the registry, leases that lapse when
// a server dies, moderation reaching a player at either, and coins that cannot be spent twice.
#include "AdminRun.h"
#include "HandPlayer.h"
#include "ModerationScenario.h"
#include "PostgresCluster.h"
#include "ServerRun.h"
#include "server/storage/Storage.h"
#include "wire/WatchMessages.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QThread>
#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::server::storage;

namespace
{

// The table list one server gives (its own tables and the registry's other servers').
std::vector<wire::TableListEntry> TableListOf(quint16 port)
{
    std::vector<wire::TableListEntry> out;
    ScriptedClient c;
    if (!c.connectTo(port))
        return out;
    c.send(wire::EncodeTableListRequest());
    for (;;) {
        const std::optional<wire::TableListPart> part =
            wire::DecodeTableList(c.waitForCommand(wire::CmdTableList));
        if (!part)
            return out;
        out.insert(out.end(), part->entries.begin(), part->entries.end());
        if (part->last)
            return out;
    }
}

class SeveralServers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString bin = PostgresCluster::FindBin();
        if (bin.isEmpty())
            GTEST_SKIP() << "PostgreSQL is not installed (Debian package postgresql)";
        ASSERT_TRUE(QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
            << "Qt's PostgreSQL driver is missing (Debian package libqt6sql6-psql)";
        QString why;
        ASSERT_TRUE(cluster_.start(bin, &why)) << why.toStdString();
    }
    bool startServers(QString* why)
    {
        one_.launch({QStringLiteral("--db"), cluster_.url(), QStringLiteral("--server-id"),
                     QStringLiteral("one")});
        two_.launch({QStringLiteral("--db"), cluster_.url(), QStringLiteral("--server-id"),
                     QStringLiteral("two")});
        return one_.waitUntilListening(why) && two_.waitUntilListening(why);
    }

    PostgresCluster cluster_;
    ServerRun one_;
    ServerRun two_;
};

} // namespace

TEST_F(SeveralServers, LeaseOfADeadServerLapsesAndTheRegistrySaysSo)
{
    QString why;
    ASSERT_TRUE(startServers(&why)) << why.toStdString();
    const AdminResult registry = RunAdmin({QStringLiteral("--db"), cluster_.url(),
                                           QStringLiteral("--json"), QStringLiteral("servers")});
    ASSERT_EQ(registry.status, 0) << registry.err.constData();
    const QJsonArray servers = QJsonDocument::fromJson(registry.out).array();
    ASSERT_EQ(servers.size(), 2) << registry.out.constData();
    EXPECT_EQ(servers[0].toObject().value("server").toString(), "one");
    EXPECT_EQ(servers[0].toObject().value("port").toInt(), one_.port());
    EXPECT_EQ(servers[1].toObject().value("state").toString(), "up");

    ScriptedClient c1;
    HandPlayer onOne(c1);
    ASSERT_EQ(onOne.join(one_.port(), "pat"), 1);
    const AdminResult online = RunAdmin({QStringLiteral("--db"), cluster_.url(),
                                         QStringLiteral("players"), QStringLiteral("--online")});
    EXPECT_TRUE(online.out.contains("pat")) << online.out.constData();

    // The other server lists the table too, with where to go for it, once the heartbeats
    // (every 10 s) have carried it.
    bool listed = false;
    for (QDeadlineTimer deadline(40000); !listed && !deadline.hasExpired();) {
        for (const wire::TableListEntry& e : TableListOf(two_.port()))
            listed = listed || (e.port == one_.port() && e.people == 1 &&
                                e.host == QStringLiteral("127.0.0.1"));
        if (!listed)
            QThread::msleep(1000);
    }
    EXPECT_TRUE(listed) << "the second server does not list the first one's table";

    // The first server dies with the seat: the lease holds until 30 s after its last renewal.
    one_.kill();
    {
        ScriptedClient c;
        HandPlayer early(c);
        EXPECT_EQ(early.join(two_.port(), "pat"), 2);
    }
    int outcome = 0;
    for (QDeadlineTimer deadline(60000); outcome != 1 && !deadline.hasExpired();) {
        ScriptedClient c;
        HandPlayer later(c);
        outcome = later.join(two_.port(), "pat");
        if (outcome != 1) // the lease lapses on the clock: ask again every 2 s
            QThread::msleep(2000);
    }
    EXPECT_EQ(outcome, 1) << "the dead server's lease never lapsed";
}

TEST_F(SeveralServers, ModerationReachesAPlayerAtEitherServer)
{
    QString why;
    ASSERT_TRUE(startServers(&why)) << why.toStdString();
    CheckModerationReachesSeatedPlayer(cluster_.url(), two_.port());
}

// Two servers' stores of one player: the second cannot spend the coins the first took (it takes
// what is left), and a hand's id is stored once.
TEST_F(SeveralServers, StoredBalancePaysAndAHandIsStoredOnce)
{
    QString why;
    const std::unique_ptr<Storage> a = Storage::Open(cluster_.url(), &why);
    ASSERT_TRUE(a) << why.toStdString();
    const std::unique_ptr<Storage> b = Storage::Open(cluster_.url(), &why);
    ASSERT_TRUE(b) << why.toStdString();
    PlayerRecord start;
    start.account = "pat";
    start.nickname = QStringLiteral("pat");
    start.region = QStringLiteral("本地");
    start.title = QStringLiteral("新手上路");
    start.coins = 500;
    std::vector<PlayerRecord> after;
    HandRecord record;
    record.time = QStringLiteral("2026-12-13T12:00:00+00:00");
    record.serverId = QStringLiteral("one");
    record.accounts = {"pat", "bot1", "bot2", "bot3"};
    record.coins = {-450, 150, 150, 150};
    record.handId = QStringLiteral("hand-1");
    ASSERT_TRUE(a->applyHand({{"pat", -450, -45, start}}, &after, &why, &record))
        << why.toStdString();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].coins, 50);
    // The second server's store of a loss the stored coins cannot pay takes what is stored.
    record.handId = QStringLiteral("hand-2");
    ASSERT_TRUE(b->applyHand({{"pat", -450, -45, start}}, &after, &why, &record))
        << why.toStdString();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].coins, 0);
    PlayerRecord probe;
    probe.account = "pat";
    EXPECT_EQ(a->loadPlayer(probe, &why)->coins, 0);

    EXPECT_EQ(b->handStored(QStringLiteral("hand-1"), &why), std::optional<bool>(true));
    EXPECT_EQ(b->handStored(QStringLiteral("hand-2"), &why), std::optional<bool>(true));
    EXPECT_EQ(b->handStored(QStringLiteral("hand-3"), &why), std::optional<bool>(false));
    record.handId = QStringLiteral("hand-1");
    EXPECT_FALSE(b->recordHand(record, &why)) << "a hand id stored twice";
}
