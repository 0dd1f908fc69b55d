// Two servers on one PostgreSQL database the test starts: the registry, leases that lapse when
// a server dies (on simulated time, with both servers in this process), moderation reaching a
// player at either, and coins that cannot be spent twice.
#include "AdminRun.h"
#include "HandPlayer.h"
#include "ModerationScenario.h"
#include "PostgresCluster.h"
#include "ServerRun.h"
#include "TestWait.h"
#include "server/GameServer.h"
#include "server/cluster/ServerRegistry.h"
#include "server/loop/SimulatedClock.h"
#include "server/storage/Storage.h"
#include "wire/WatchMessages.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <algorithm>
#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::server;
using namespace tolvane::server::cluster;
using namespace tolvane::server::loop;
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
                     QStringLiteral("one"), QStringLiteral("--journal"), journals_.filePath("one")});
        two_.launch({QStringLiteral("--db"), cluster_.url(), QStringLiteral("--server-id"),
                     QStringLiteral("two"), QStringLiteral("--journal"), journals_.filePath("two")});
        return one_.waitUntilListening(why) && two_.waitUntilListening(why);
    }

    PostgresCluster cluster_;
    // Each test's own: a journal left by an earlier run would resume its hands here.
    QTemporaryDir journals_;
    ServerRun one_;
    ServerRun two_;
};

} // namespace

// Real processes: both servers registered, the seated player online, and the seat of a killed
// server is not given twice while its lease stands (its lapse is the test below).
TEST_F(SeveralServers, TheRegistryListsBothAndAKilledServersLeaseHoldsItsSeat)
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

    // The first server dies with the seat: the lease holds until 30 s after its last renewal.
    one_.kill();
    ScriptedClient c;
    HandPlayer early(c);
    EXPECT_EQ(early.join(two_.port(), "pat"), wire::LoginElsewhere);
}

// The same two servers in this process, each on a clock of its own: server one's stands still
// once pat sits there, so its heartbeat stops as a dead server's would, while server two's
// time goes on. Two lists one's table once a heartbeat has carried it, gives pat's seat only
// when one's lease has lapsed on the database's clock (a server's own clock moving on lapses
// nothing), and drops one's table once one has missed three heartbeats.
TEST_F(SeveralServers, LeaseOfADeadServerLapsesAndTheRegistrySaysSo)
{
    SimulatedClock oneClock;
    SimulatedClock twoClock;
    const auto startOn = [this](const char* id, Clock& clock, QString* why) {
        ServerOptions o;
        o.port = 0;
        o.botDelayMs = Never;
        o.database = cluster_.url();
        o.serverId = QString::fromLatin1(id);
        o.journal = journals_.filePath(QString::fromLatin1(id));
        auto server = std::make_unique<GameServer>(o, clock);
        return server->start(why) ? std::move(server) : nullptr;
    };
    QString why;
    const std::unique_ptr<GameServer> one = startOn("one", oneClock, &why);
    ASSERT_TRUE(one) << why.toStdString();
    const std::unique_ptr<GameServer> two = startOn("two", twoClock, &why);
    ASSERT_TRUE(two) << why.toStdString();
    const auto twoListsOnesTable = [&] {
        for (const wire::TableListEntry& e : TableListOf(two->port())) {
            if (e.port == one->port() && e.people == 1 && e.host == QStringLiteral("127.0.0.1"))
                return true;
        }
        return false;
    };

    ScriptedClient c1;
    HandPlayer onOne(c1);
    ASSERT_EQ(onOne.join(one->port(), "pat"), 1);
    EXPECT_FALSE(twoListsOnesTable()) << "listed before a heartbeat carried it";
    oneClock.advance(ServerRegistry::HeartbeatMs);
    twoClock.advance(ServerRegistry::HeartbeatMs);
    EXPECT_TRUE(twoListsOnesTable()) << "the second server does not list the first one's table";

    // One's clock stops here: its lease of pat was renewed last just now.
    const auto joinAtTwo = [&] {
        ScriptedClient c;
        HandPlayer player(c);
        return player.join(two->port(), "pat");
    };
    EXPECT_EQ(joinAtTwo(), wire::LoginElsewhere);
    twoClock.advance(ServerRegistry::LeaseMs + 1000);
    EXPECT_EQ(joinAtTwo(), wire::LoginElsewhere) << "server two's own clock lapsed the lease";
    // The database's time passes: a second before the lapse, then a second after it.
    const auto age = [&](qint64 ms) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("age"));
        const QUrlQuery at(QUrl(cluster_.url()).query());
        db.setHostName(at.queryItemValue(QStringLiteral("host")));
        db.setPort(at.queryItemValue(QStringLiteral("port")).toInt());
        db.setDatabaseName(QStringLiteral("postgres"));
        db.setUserName(at.queryItemValue(QStringLiteral("user")));
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QStringLiteral("UPDATE seat_leases SET expires_ms = expires_ms - %1 "
                                          "WHERE account = 'pat'")
                               .arg(ms)))
            << q.lastError().text().toStdString();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("age"));
    };
    age(ServerRegistry::LeaseMs - 1000);
    EXPECT_EQ(joinAtTwo(), wire::LoginElsewhere) << "the lease lapsed before its time";
    age(2000);
    EXPECT_EQ(joinAtTwo(), 1) << "the dead server's lease never lapsed";
    twoClock.advance(ServerRegistry::GoneAfterMs - ServerRegistry::LeaseMs +
                     ServerRegistry::HeartbeatMs);
    EXPECT_FALSE(twoListsOnesTable()) << "a server gone three heartbeats is still listed";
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

// The Unix user in an audit row is what the tool was told; the database's role is what the
// database knows: both are recorded.
TEST_F(SeveralServers, AnAuditRowNamesTheDatabaseRoleBesideTheUnixUser)
{
    const AdminResult r = RunAdmin({QStringLiteral("--db"), cluster_.url(),
                                    QStringLiteral("notice"), QStringLiteral("hello")});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const QUrlQuery settings(QUrl(cluster_.url()).query());
    QStringList users;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), "audit");
        d.setHostName(settings.queryItemValue(QStringLiteral("host")));
        d.setPort(settings.queryItemValue(QStringLiteral("port")).toInt());
        d.setUserName(settings.queryItemValue(QStringLiteral("user")));
        d.setDatabaseName(QStringLiteral("postgres"));
        ASSERT_TRUE(d.open()) << d.lastError().text().toStdString();
        QSqlQuery q(d);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT unix_user FROM admin_actions")));
        while (q.next())
            users << q.value(0).toString();
    }
    QSqlDatabase::removeDatabase("audit");
    ASSERT_EQ(users.size(), 1);
    EXPECT_TRUE(users[0].endsWith(QStringLiteral(" as database role tolvane")))
        << users[0].toStdString();
}

// The hall sends credentials to the servers a table list names: a registry row whose address is
// not a plain host (one no server's checked --advertise wrote) is never listed.
TEST_F(SeveralServers, ARegistryRowWithoutAPlainHostIsNotListed)
{
    QString why;
    ASSERT_TRUE(startServers(&why)) << why.toStdString();
    const std::unique_ptr<Storage> db = Storage::Open(cluster_.url(), &why);
    ASSERT_TRUE(db) << why.toStdString();
    const struct {
        const char* address;
        bool listed;
    } rows[] = {{"10.9.9.9", true}, {"evil$x$6000", false}, {"a b", false}};
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        ServerEntry e;
        e.serverId = QStringLiteral("forged%1").arg(i);
        e.address = QString::fromLatin1(rows[i].address);
        e.port = 7000 + int(i);
        e.startedAt = QStringLiteral("2026-12-14T00:00:00+00:00");
        e.heartbeatMs = QDateTime::currentMSecsSinceEpoch() + 60000; // fresh for the whole test
        e.tablesJson = R"([{"table":1,"playing":true,"person":1,"bot":3,"held":0}])";
        ASSERT_TRUE(db->registerServer(e, &why)) << why.toStdString();
    }
    // Once one's heartbeat has read the registry, the plain row is listed and the others never.
    std::vector<wire::TableListEntry> list;
    ASSERT_TRUE(WaitFor(
        [&] {
            list = TableListOf(one_.port());
            return std::any_of(list.begin(), list.end(),
                               [](const auto& t) { return t.host == QStringLiteral("10.9.9.9"); });
        },
        30000));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const bool found = std::any_of(list.begin(), list.end(),
                                       [&](const auto& t) { return t.port == 7000 + int(i); });
        EXPECT_EQ(found, rows[i].listed) << rows[i].address;
    }
}
