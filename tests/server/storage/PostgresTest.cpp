// Two servers on one PostgreSQL database, started by the test in a temporary directory.
#include "HandPlayer.h"
#include "ReplayStorageCheck.h"
#include "ServerRun.h"
#include "server/storage/Storage.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace
{

// A throwaway cluster: its own directory, its own socket, no TCP port, trust for local users.
class PostgresCluster
{
public:
    ~PostgresCluster()
    {
        if (started_)
            run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), data(), QStringLiteral("-m"),
                                           QStringLiteral("immediate"), QStringLiteral("stop")});
    }

    // Empty when the server programs are not installed.
    static QString FindBin()
    {
        QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql"))
                                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        std::sort(versions.begin(), versions.end(),
                  [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
        for (const QString& v : versions) {
            const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(v);
            if (QFile::exists(bin + QStringLiteral("/initdb")))
                return bin;
        }
        return {};
    }

    bool start(const QString& bin, QString* why)
    {
        bin_ = bin;
        if (!dir_.isValid()) {
            *why = QStringLiteral("no temporary directory");
            return false;
        }
        // PostgreSQL refuses to run as root; the cluster then belongs to a system user.
        if (::geteuid() == 0) {
            for (const QString& user : {QStringLiteral("postgres"), QStringLiteral("nobody")}) {
                QProcess id;
                id.start(QStringLiteral("id"), {QStringLiteral("-u"), user});
                if (id.waitForFinished(5000) && id.exitCode() == 0) {
                    runAs_ = user;
                    break;
                }
            }
            if (runAs_.isEmpty() ||
                QProcess::execute(QStringLiteral("chown"), {runAs_, dir_.path()}) != 0) {
                *why = QStringLiteral("no user to run PostgreSQL as");
                return false;
            }
        }
        if (!run(QStringLiteral("initdb"),
                 {QStringLiteral("-D"), data(), QStringLiteral("-U"), QStringLiteral("tolvane"),
                  QStringLiteral("--auth=trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                  QStringLiteral("--no-sync")},
                 why))
            return false;
        started_ = run(QStringLiteral("pg_ctl"),
                       {QStringLiteral("-D"), data(), QStringLiteral("-l"),
                        dir_.filePath(QStringLiteral("server.log")), QStringLiteral("-w"),
                        QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("-o"),
                        QStringLiteral("-k %1 -p %2 -c listen_addresses='' -c fsync=off")
                            .arg(dir_.path())
                            .arg(Port),
                        QStringLiteral("start")},
                       why);
        return started_;
    }

    QString url() const
    {
        return QStringLiteral("postgresql:///postgres?host=%1&port=%2&user=tolvane")
            .arg(dir_.path())
            .arg(Port);
    }

private:
    static constexpr int Port = 5433; // names the socket file in our own directory only

    QString data() const { return dir_.filePath(QStringLiteral("data")); }

    bool run(const QString& program, const QStringList& arguments, QString* why = nullptr)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        const QString path = bin_ + QLatin1Char('/') + program;
        if (runAs_.isEmpty())
            p.start(path, arguments);
        else
            p.start(QStringLiteral("runuser"),
                    QStringList{QStringLiteral("-u"), runAs_, QStringLiteral("--"), path} +
                        arguments);
        const bool ok =
            p.waitForFinished(90000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (!ok && why)
            *why = program + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAll());
        return ok;
    }

    QTemporaryDir dir_;
    QString bin_;
    QString runAs_;
    bool started_ = false;
};

} // namespace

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

    // The same new player finishes a hand on each server at the same time: both create its row.
    ScriptedClient c1;
    ScriptedClient c2;
    HandPlayer onOne(c1);
    HandPlayer onTwo(c2);
    ASSERT_EQ(onOne.join(one.port(), "pat"), 1);
    ASSERT_EQ(onTwo.join(two.port(), "pat"), 1);
    EXPECT_EQ(onOne.coinsAtLogin(), 20000);
    EXPECT_EQ(onTwo.coinsAtLogin(), 20000);
    const QDeadlineTimer deadline(120000);
    bool doneOne = false;
    bool doneTwo = false;
    while (!(doneOne && doneTwo) && !deadline.hasExpired()) {
        doneOne = onOne.step(10) || doneOne;
        doneTwo = onTwo.step(10) || doneTwo;
    }
    ASSERT_TRUE(doneOne && doneTwo) << "the hands did not end";
    ASSERT_TRUE(onOne.leave());
    ASSERT_TRUE(onTwo.leave());

    // Either server now knows both hands.
    for (ServerRun* server : {&one, &two}) {
        ScriptedClient c;
        HandPlayer pat(c);
        ASSERT_EQ(pat.join(server->port(), "pat"), 1);
        EXPECT_EQ(pat.coinsAtLogin(), 20000 + onOne.coinChange() + onTwo.coinChange());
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
