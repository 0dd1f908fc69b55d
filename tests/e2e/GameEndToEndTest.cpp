// A person's game end to end: the real server with bots, the real hall seating the real client.
// The client's own seat is played by its countdown (turn length 1 s): on expiry it leads its
// lowest card or passes, so a whole hand runs without input. Nobody presses 开始 for the first
// hand: the server deals it after its first-hand wait, 1 s here.
#include "ServerRun.h"
#include "TestWait.h"
#include "platform/WindowMessages.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace
{

TEST(GameEndToEnd, SeatedPlayerPlaysAWholeHandAndStartsTheNext)
{
    HallRun hall;
    ASSERT_TRUE(hall.valid());
    const QString log = hall.path("server.log");
    ServerRun server;
    server.process().setProcessEnvironment(hall.environment());
    QString why;
    ASSERT_TRUE(server.start(
        // Seed 12 deals a hand whose own seat has 15 turns to play (11's has 32).
        {"--turn", "1", "--seed", "12", "--first-hand-wait", "1", "--log", log, "--db",
         hall.path("players.db")},
        &why))
        << why.toStdString();
    ASSERT_TRUE(hall.start(server.port()));
    const auto hallSays = [&](const char* line, int times, int ms) {
        return WaitFor([&] { return hall.count(QString::fromLatin1(line)) >= times; }, ms);
    };

    // Seated: the client connects, logs in and is accepted; bots fill the table; the hand starts.
    ASSERT_TRUE(hallSays("received 22 ", 1, 20000)) << hall.output().toStdString();
    ASSERT_TRUE(hallSays("received 771 ", 2, 20000)) << hall.output().toStdString();
    ASSERT_TRUE(hallSays("received 1127 ", 1, 60000))
        << hall.output().toStdString() << ReadAll(log).toStdString();
    EXPECT_GE(CountMatches(log, QRegularExpression("tester logged in")), 1);

    // The hand is played to its end, by the bots and by the client's own countdown.
    ASSERT_TRUE(WaitFor(
        [&] { return CountMatches(log, QRegularExpression("hand \\d+ over")) >= 1; }, 200000))
        << ReadAll(log).toStdString();
    // The server never had to answer for the client: every own turn was answered in time.
    EXPECT_EQ(CountMatches(log, QRegularExpression("refused play")), 0)
        << ReadAll(log).toStdString();

    // The continue countdown sends the ready message and the second hand starts.
    ASSERT_TRUE(hallSays("received 1127 ", 2, 60000))
        << hall.output().toStdString() << ReadAll(log).toStdString();
}

// A player with the keyboard alone, at a table whose turns last 30 s: 提示 (F2) raises what
// beats the table (or passes when nothing does) and Enter plays it, pressed again and again in
// the client's window as the desktop would deliver them. Were the keys lost, every own turn
// would wait out its 30 s and the hand could not end in time.
TEST(GameEndToEnd, KeyboardAlonePlaysTheUsersHand)
{
    HallRun hall;
    ASSERT_TRUE(hall.valid());
    const QString log = hall.path("server.log");
    ServerRun server;
    server.process().setProcessEnvironment(hall.environment());
    QString why;
    ASSERT_TRUE(server.start({"--turn", "30", "--seed", "11", "--first-hand-wait", "1", "--log",
                              log, "--db", hall.path("players.db")},
                             &why))
        << why.toStdString();
    ASSERT_TRUE(hall.start(server.port()));
    ASSERT_TRUE(WaitFor([&] { return hall.count(QStringLiteral("received 1127 ")) >= 1; }, 60000))
        << hall.output().toStdString() << ReadAll(log).toStdString();

    qputenv("TOLVANE_IPC_DIR", hall.path("ipc").toUtf8());
    constexpr quint32 VkF2 = 0x71;
    constexpr quint32 VkReturn = 0x0D;
    QTimer keys;
    QObject::connect(&keys, &QTimer::timeout, [] {
        const WindowHandle client = FindWindowA(QStringLiteral("Tolvane"));
        PostMessageA(client, WM_KEYDOWN, VkF2, 0);
        PostMessageA(client, WM_KEYDOWN, VkReturn, 0);
    });
    keys.start(250);
    const bool over = WaitFor(
        [&] { return CountMatches(log, QRegularExpression("hand \\d+ over")) >= 1; }, 150000);
    keys.stop();
    qunsetenv("TOLVANE_IPC_DIR");
    ASSERT_TRUE(over) << ReadAll(log).toStdString();
    EXPECT_EQ(CountMatches(log, QRegularExpression("ran out of time")), 0)
        << ReadAll(log).toStdString();
}

} // namespace
