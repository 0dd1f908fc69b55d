// A spectator end to end: four load-generator bots play at the real server, and `vexo-hall
// --auto-watch` launches the real client to watch them.
#include "ServerRun.h"
#include "TestWait.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace
{

constexpr int Slow = 90000; // programs under the sanitizers start slowly

} // namespace

TEST(WatchEndToEnd, TheHallWatchesARunningTableAndTheSpectatorSaysNothing)
{
    ServerRun server;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString log = dir.filePath(QStringLiteral("server.log"));
    QString why;
    ASSERT_TRUE(server.start({QStringLiteral("--log"), log}, &why)) << why.toStdString();

    QProcess bots;
    bots.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bots.start(QStringLiteral(LOADGEN_PATH),
               {QStringLiteral("--connect"), QStringLiteral("127.0.0.1:%1").arg(server.port()),
                QStringLiteral("--connections"), QStringLiteral("4"), QStringLiteral("--seconds"),
                QStringLiteral("120"), QStringLiteral("--warmup"), QStringLiteral("0"),
                QStringLiteral("--think"), QStringLiteral("150"), QStringLiteral("--chat-every"),
                QStringLiteral("3")});
    ASSERT_TRUE(bots.waitForStarted());
    struct Stop {
        QProcess& p;
        ~Stop()
        {
            p.kill();
            p.waitForFinished(5000);
        }
    } stopBots{bots};
    ASSERT_TRUE(WaitFor([&] { return ReadAll(log).contains(QStringLiteral("dealt")); }, Slow));

    HallRun hall;
    ASSERT_TRUE(hall.valid());
    ASSERT_TRUE(hall.start(server.port(), QStringLiteral("eve"), QStringLiteral("secret"),
                           QStringLiteral("--auto-watch")));
    ASSERT_TRUE(
        WaitFor([&] { return ReadAll(log).contains(QStringLiteral("eve watches table 1")); }, Slow))
        << qPrintable(hall.output());
    EXPECT_TRUE(hall.output().contains(QStringLiteral("watching table 1 of 127.0.0.1:")));

    // Two more hands go by under the spectator's eyes; all it sends is kept alive.
    const qsizetype from = ReadAll(log).indexOf(QStringLiteral("eve watches table 1"));
    ASSERT_TRUE(WaitFor(
        [&] {
            return ReadAll(log).mid(from).count(
                       QRegularExpression(QStringLiteral("hand \\d+ over"))) >= 2;
        },
        Slow));
    EXPECT_FALSE(ReadAll(log).contains(QStringLiteral("watcher sent command")))
        << "the spectator sent something besides keep-alive";
    EXPECT_FALSE(ReadAll(log).contains(QStringLiteral("eve stops watching")));
}
