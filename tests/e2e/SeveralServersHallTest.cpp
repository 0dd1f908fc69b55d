// Two real servers on one PostgreSQL database the test starts: the hall asks one of them for
// the tables, lists the other's too, and choosing the other's table seats the real client there.
#include "HallInProcess.h"
#include "PostgresCluster.h"
#include "ServerRun.h"
#include "TestWait.h"
#include "hall/HallWatchList.h"
#include "wire/ClientMessages.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <tuple>

using namespace tolvane::hall;

namespace
{

constexpr int Slow = 90000; // programs under the sanitizers start slowly; heartbeats every 10 s

TEST(SeveralServersHall, TheHallSeatsTheUserAtAnotherServersTable)
{
    const QString bin = PostgresCluster::FindBin();
    if (bin.isEmpty())
        GTEST_SKIP() << "PostgreSQL is not installed (Debian package postgresql)";
    PostgresCluster cluster;
    QString why;
    ASSERT_TRUE(cluster.start(bin, &why)) << why.toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    // No bots come: a table stays as its people left it.
    ServerRun one;
    ServerRun two;
    const QString twoLog = dir.filePath(QStringLiteral("two.log"));
    for (auto [server, id, log] : {std::tuple{&one, "one", dir.filePath(QStringLiteral("one.log"))},
                                   std::tuple{&two, "two", twoLog}})
        server->launch({QStringLiteral("--db"), cluster.url(), QStringLiteral("--server-id"),
                        QString::fromLatin1(id), QStringLiteral("--advertise"),
                        QStringLiteral("127.0.0.1"), QStringLiteral("--bot-fill-wait"),
                        QStringLiteral("3600"), QStringLiteral("--log"), log});
    ASSERT_TRUE(one.waitUntilListening(&why) && two.waitUntilListening(&why)) << qPrintable(why);

    // Someone sits at server two's first table.
    QTcpSocket bea;
    bea.connectToHost(QStringLiteral("127.0.0.1"), two.port());
    ASSERT_TRUE(bea.waitForConnected(10000));
    const wire::Packet login = *wire::EncodeLogin({"bea", "secret", false, {}});
    bea.write(reinterpret_cast<const char*>(login.data()), qsizetype(login.size()));
    ASSERT_TRUE(
        WaitFor([&] { return ReadAll(twoLog).contains(QStringLiteral("bea logged in")); }, Slow));

    HallOptions options;
    options.account = QStringLiteral("tester");
    options.credential = QStringLiteral("secret");
    options.serverPort = one.port();
    HallInProcess run(dir, options);
    HallWindow& hall = run.window();
    ASSERT_TRUE(hall.startListening());
    hall.show();

    // Server one knows server two's table from the registry: the hall asked only one.
    const QString sit = QStringLiteral("sit127.0.0.1:%1/1").arg(two.port());
    QPushButton* button = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] { return (button = hall.watchList()->findChild<QPushButton*>(sit)) != nullptr; }, Slow))
        << qPrintable(run.log());
    ASSERT_TRUE(button->isEnabled());
    button->click();
    ASSERT_TRUE(WaitFor(
        [&] {
            return ReadAll(twoLog).contains(
                QRegularExpression(QStringLiteral("tester logged in, table 1 seat \\d")));
        },
        Slow))
        << qPrintable(run.log());
    EXPECT_GT(run.clientPid(), 0);
    EXPECT_TRUE(ReadAll(twoLog).contains(QStringLiteral("tester chose table 1")));
    EXPECT_TRUE(
        run.lines().contains(QStringLiteral("choosing table 1 of 127.0.0.1:%1").arg(two.port())));
    EXPECT_FALSE(run.log().contains(QStringLiteral("secret")));
}

} // namespace
