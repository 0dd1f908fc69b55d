// tolvane-admin backup and restore on SQLite: a copy taken while a server stores hands is
// consistent, a restore refuses a database a server uses, and a server started on the restored
// copy gives every account the coins it had at the backup.
#include "AdminRun.h"
#include "HandPlayer.h"
#include "ServerRun.h"
#include "server/loop/Poller.h"
#include "tools/loadgen/LoadBot.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace tolvane;
using namespace tolvane::loadgen;

namespace
{

void RunEventsUntil(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

// The result of one query on a SQLite file, row by row as text.
std::vector<QStringList> Rows(const QString& path, const QString& sql)
{
    std::vector<QStringList> rows;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "backup-test");
        d.setDatabaseName(path);
        if (d.open()) {
            QSqlQuery q(d);
            q.exec(sql);
            while (q.next()) {
                QStringList row;
                for (int i = 0; i < q.record().count(); ++i)
                    row << q.value(i).toString();
                rows.push_back(row);
            }
        }
    }
    QSqlDatabase::removeDatabase("backup-test");
    return rows;
}

} // namespace

TEST(Backup, ACopyTakenUnderLoadRestoresEveryAccountsCoins)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("players.db"));
    const QString copy = dir.filePath(QStringLiteral("backup.db"));
    const QString restored = dir.filePath(QStringLiteral("restored.db"));
    ServerRun server;
    QString why;
    ASSERT_TRUE(
        server.start({QStringLiteral("--db"), db, QStringLiteral("--seed"), QStringLiteral("3"),
                      QStringLiteral("--server-id"), QStringLiteral("live")},
                     &why))
        << why.toStdString();

    // Two tables of load bots play hand after hand, each stored as it ends.
    tolvane::server::loop::Poller poller;
    QElapsedTimer clock;
    clock.start();
    LoadBot::Settings s;
    s.server = QHostAddress::LocalHost;
    s.port = server.port();
    s.source = QHostAddress::LocalHost;
    s.thinkMs = 5;
    s.chatEvery = 0;
    std::vector<std::unique_ptr<LoadBot>> bots;
    for (int i = 0; i < 8; ++i) {
        bots.push_back(std::make_unique<LoadBot>(i, s, clock, &poller));
        bots.back()->start();
    }
    const auto handsStored = [&] {
        return Rows(db, QStringLiteral(
                            "SELECT COUNT(*) FROM hands WHERE COALESCE(void_reason, '') = ''"))
            .front()
            .front()
            .toInt();
    };
    RunEventsUntil([&] { return handsStored() >= 2; }, 120000);
    ASSERT_GE(handsStored(), 2);

    // The backup runs while the bots go on playing.
    QProcess backup;
    backup.start(AdminProgram(), {QStringLiteral("--db"), db, QStringLiteral("backup"), copy});
    RunEventsUntil([&] { return backup.state() == QProcess::NotRunning; }, 60000);
    ASSERT_EQ(backup.exitCode(), 0) << backup.readAllStandardError().constData();
    const int storedAtEnd = handsStored();
    bots.clear();

    // Consistent: each player's coins are the start plus its hands' changes in the copy.
    QMap<QString, qint64> coins;
    for (const QStringList& r : Rows(copy, QStringLiteral("SELECT account, coins FROM players")))
        coins.insert(r[0], r[1].toLongLong());
    ASSERT_FALSE(coins.isEmpty());
    QMap<QString, qint64> fromHands;
    for (const QStringList& r :
         Rows(copy, QStringLiteral("SELECT account_1, coins_1, account_2, coins_2, account_3, "
                                   "coins_3, account_4, coins_4 FROM hands"))) {
        for (int i = 0; i < 8; i += 2)
            fromHands[r[i]] += r[i + 1].toLongLong();
    }
    for (auto it = coins.cbegin(); it != coins.cend(); ++it)
        EXPECT_EQ(it.value(), 20000 + fromHands.value(it.key())) << qPrintable(it.key());
    EXPECT_LE(
        int(Rows(copy, QStringLiteral("SELECT 1 FROM hands WHERE COALESCE(void_reason, '') = ''"))
                .size()),
        storedAtEnd);

    // Not over a database a server uses; into a new one, yes.
    AdminResult r = RunAdmin({QStringLiteral("--db"), db, QStringLiteral("restore"), copy});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("server live")) << r.err.constData();
    r = RunAdmin({QStringLiteral("--db"), restored, QStringLiteral("restore"), copy});
    ASSERT_EQ(r.status, 0) << r.err.constData();

    ServerRun again;
    ASSERT_TRUE(again.start(
        {QStringLiteral("--db"), restored, QStringLiteral("--server-id"), QStringLiteral("after")},
        &why))
        << why.toStdString();
    for (auto it = coins.cbegin(); it != coins.cend(); ++it) {
        ScriptedClient c;
        HandPlayer p(c);
        ASSERT_EQ(p.join(again.port(), it.key().toLatin1()), 1) << qPrintable(it.key());
        EXPECT_EQ(p.coinsAtLogin(), it.value()) << qPrintable(it.key());
    }
}
