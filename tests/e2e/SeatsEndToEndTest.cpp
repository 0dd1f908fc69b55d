// Two people at one table of the real server (the other seats its bots), two table windows in
// this process as the hall would start them: someone joining between hands does not cost a
// seated player the seat, and someone running away mid-hand does not end the hand of the other.
#include "ServerRun.h"
#include "TestWait.h"
#include "app/MainForm.h"
#include "lobby/Leaving.h"
#include "lobby/OtherExitWindow.h"
#include "platform/ExitRecorder.h"
#include "platform/MessageBoxRecorder.h"
#include "platform/MessageWindow.h"
#include "wire/ClientMessages.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace tolvane::app;

namespace
{

bool SeesPlayer(const MainForm& f, const QString& nickname)
{
    for (int p = 1; p < 4; ++p)
        if (f.Window.Table.Profiles[std::size_t(p)].Nickname == nickname)
            return true;
    return false;
}

// After a result: the own continue countdown runs until 继续 or its end.
bool BetweenHands(const MainForm& f)
{
    return !f.Window.Table.InGame && f.Window.Pump.ContinueCountdown.Flag;
}

class SeatsEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        qputenv("TOLVANE_NO_SOUND", "1");
        qputenv("TOLVANE_IPC_DIR", dir_.path().toUtf8());
        qputenv("TOLVANE_HOME", dir_.path().toUtf8());
        ASSERT_TRUE(hall_.listen(QStringLiteral("Vexo山庄"), &hallWindow_));
        // Own turns last 1 s and are played by the client's countdown; the bots are quick; a second
        // person has 3 s to sit down before the first deal.
        QString why;
        ASSERT_TRUE(
            server_.start({"--seed", "12", "--turn", "1", "--bot-delay", "100", "--first-hand-wait",
                           "3", "--log", log(), "--db", dir_.filePath("players.db")},
                          &why))
            << why.toStdString();
    }

    QString log() const { return dir_.filePath("server.log"); }

    std::unique_ptr<MainForm> Seat(const QByteArray& account)
    {
        auto f = std::make_unique<MainForm>();
        f->Window.Table.Seats[0].Account = QString::fromLatin1(account);
        f->LoginPacket = *wire::EncodeLogin({account, "x", false, {}});
        f->Window.Transport.SetPacketMode(true);
        f->Window.Winsock1->SetRemoteHost(QStringLiteral("127.0.0.1"));
        f->Window.Winsock1->SetRemotePort(server_.port());
        EXPECT_TRUE(f->Window.Winsock1->Connect());
        f->Window.TimerBong->start();
        f->Window.Pump.Connecting.Arm();
        f->Window.show();
        return f;
    }

    int HandsOver() const { return CountMatches(log(), QRegularExpression("hand \\d+ over")); }

    QTemporaryDir dir_;
    platform::ExitRecorder exits_;
    platform::MessageBoxRecorder boxes_;
    QWidget hallWindow_;
    MessageWindow hall_;
    ServerRun server_;
};

// Alice has her result; Bob takes a bot's seat before she continues. Her countdown (the server's
// deadline for her seat) runs on through the bot's quit and Bob's arrival, continues for her at
// its end, and she is dealt the next hand beside Bob.
TEST_F(SeatsEndToEnd, SomeoneJoiningBetweenHandsCostsTheSeatedPlayerNothing)
{
    std::unique_ptr<MainForm> alice = Seat("alice");
    ASSERT_TRUE(WaitFor([&] { return BetweenHands(*alice); }, 200000))
        << ReadAll(log()).toStdString();
    std::unique_ptr<MainForm> bob = Seat("bob");
    ASSERT_TRUE(WaitFor([&] { return SeesPlayer(*alice, "bob"); }, 20000));
    EXPECT_TRUE(alice->Window.Pump.ContinueCountdown.Flag);
    EXPECT_FALSE(alice->Window.Number->isHidden()) << "the clock of her deadline went away";

    ASSERT_TRUE(
        WaitFor([&] { return alice->Window.Table.InGame && bob->Window.Table.InGame; }, 60000))
        << ReadAll(log()).toStdString();
    EXPECT_EQ(CountMatches(log(), QRegularExpression("alice did not continue")), 0);
    EXPECT_EQ(exits_.Count(), 0);
}

// Bob leaves mid-hand: a bot plays his cards on, Alice is told what it cost him and gets no
// game-over box, her hand ends with its result and the table deals her the next.
TEST_F(SeatsEndToEnd, ARunawayLeavesTheOtherPlayingOn)
{
    std::unique_ptr<MainForm> alice = Seat("alice");
    ASSERT_TRUE(WaitFor([&] { return alice->Window.Table.SeatedActive; }, 20000));
    std::unique_ptr<MainForm> bob = Seat("bob");
    ASSERT_TRUE(
        WaitFor([&] { return bob->Window.Table.InGame && SeesPlayer(*bob, "alice"); }, 200000))
        << ReadAll(log()).toStdString();
    ASSERT_TRUE(alice->Window.Table.InGame);
    const int before = HandsOver();
    tolvane::lobby::LeaveTable(bob->Lobby, bob->Results, bob->Chat, bob->Window);

    ASSERT_TRUE(WaitFor([&] { return HandsOver() > before; }, 200000))
        << ReadAll(log()).toStdString();
    EXPECT_EQ(CountMatches(log(), QRegularExpression("bob ran away from seat \\d; a bot plays on, "
                                                     "charged 450")),
              1)
        << ReadAll(log()).toStdString();
    EXPECT_FALSE(alice->Lobby.frmOtherExit->isVisible())
        << "a game-over box for the one who stayed";
    ASSERT_TRUE(WaitFor([&] { return !SeesPlayer(*alice, "bob") && BetweenHands(*alice); }, 20000));
    ASSERT_TRUE(WaitFor([&] { return alice->Window.Table.InGame; }, 60000))
        << ReadAll(log()).toStdString();
    EXPECT_TRUE(alice->Window.Table.SeatedActive);
}

} // namespace
