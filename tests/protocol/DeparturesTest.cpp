/*
 * Feeds departure, player-quit and game-over packets to a seated table through Deliver and checks
 * what each one leaves behind. It looks at the system message line, the seat and profile records,
 * the other-exit window, the hero window, the countdowns and the socket. The exit and message-box
 * recorders show whether the client ends or shows a notice. A departure packet carries a sub type
 * and a mask of seat flags: the comments here read the mask as the seats still present, and in the
 * coin case as the seats with enough coins.
 */
#include "ResultsFixture.h"
#include "lobby/LobbyLink.h"
#include "lobby/OtherExitWindow.h"
#include "platform/MessageWindow.h"
#include "results/HeroWindow.h"
#include "tests/common/TestWait.h"

#include <QRegularExpression>

using namespace tolvane::lobby;

namespace
{

// Matches the space and the hh:mm:ss time that end a system line.
const QRegularExpression TimeAtEnd(QStringLiteral(" \\d\\d:\\d\\d:\\d\\d$"));

} // namespace

TEST_F(ResultsTable, RunAwayClearsTheMissingSeat)
{
    // Armed first, so the test can see the departure disarm it.
    f->Window.Pump.ContinueCountdown.Arm();
    Deliver(DeparturePacket(1, 13)); // flag 2 missing, own flag 1: position 1

    const QString line = f->Window.Sysmsg(0)->List(0);
    EXPECT_EQ(f->Window.Sysmsg(0)->ListCount(), 1);
    EXPECT_TRUE(line.startsWith("乙退出了游戏！ ")) << qPrintable(line);
    EXPECT_TRUE(TimeAtEnd.match(line).hasMatch()) << qPrintable(line);
    // Only position 1 is emptied. Its account, nickname and caption clear, while position 2's
    // profile stays, and the seated count falls from 4 to 3.
    EXPECT_TRUE(f->Window.Table.Seats[1].Account.isEmpty());
    EXPECT_TRUE(f->Window.Table.Profiles[1].Nickname.isEmpty());
    EXPECT_TRUE(f->Window.Nid(1)->Caption().isEmpty());
    EXPECT_EQ(f->Window.Table.Profiles[2].Nickname, "丙");
    EXPECT_EQ(f->Window.Table.SeatedCount, 3);
    EXPECT_FALSE(f->Window.Table.InGame);
    EXPECT_FALSE(f->Window.Pump.ContinueCountdown.Flag);
    EXPECT_TRUE(f->Results.Hero->isVisible());
    EXPECT_TRUE(f->Lobby.frmOtherExit->isVisible());
    EXPECT_EQ(f->Lobby.frmOtherExit->Label1->Caption(), "玩家乙退出了游戏！游戏结束！");
    EXPECT_FALSE(exits.Exited());
    EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(ResultsTable, RunAwayMaskMapsThroughTheOwnSeat)
{
    SeatPlayers(4); // flag 8 sits left, 1 across, 2 right
    const struct {
        int mask;
        int position;
    } cases[] = {{15 - 8, 1}, {15 - 1, 2}, {15 - 2, 3}};
    for (const auto& c : cases) {
        // Each case reseats everyone, because the departure before it emptied a seat.
        SeatPlayers(4);
        const QString name = f->Window.Table.Profiles[std::size_t(c.position)].Nickname;
        Deliver(DeparturePacket(1, c.mask));
        EXPECT_TRUE(f->Window.Table.Profiles[std::size_t(c.position)].Nickname.isEmpty()) << c.mask;
        EXPECT_EQ(f->Lobby.frmOtherExit->Label1->Caption(),
                  "玩家" + name + "退出了游戏！游戏结束！");
    }
}

TEST_F(ResultsTable, DeparturesThatChangeNothing)
{
    // Sub 1 with the full mask 15 has no one missing, sub types 0 and 2 are ignored, and an empty
    // mask with sub 0 does nothing either.
    for (const auto& [sub, mask] : {std::pair{1, 15}, {0, 3}, {2, 3}, {0, 0}}) {
        Deliver(DeparturePacket(sub, mask));
        EXPECT_TRUE(f->Window.Table.InGame) << sub << " " << mask;
        EXPECT_EQ(f->Window.Table.SeatedCount, 4);
        EXPECT_FALSE(f->Lobby.frmOtherExit->isVisible());
        EXPECT_EQ(f->Window.Sysmsg(0)->ListCount(), 0);
    }
}

TEST_F(ResultsTable, OwnSeatDroppedEndsTheClient)
{
    // The mask is 14, which is 15 minus the own flag 1. The client ends itself instead of showing
    // the other-exit window, and it keeps the own profile.
    Deliver(DeparturePacket(1, 14)); // own flag 1 missing
    EXPECT_TRUE(exits.Exited());
    EXPECT_FALSE(f->Lobby.frmOtherExit->isVisible());
    EXPECT_EQ(f->Window.Table.Profiles[0].Nickname, "甲");
    EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(ResultsTable, CoinShortageTexts)
{
    // The flags missing from the enough mask are named, with the user's own flag 1 read as 您. For
    // example, 5 has flags 1 and 4, so flags 2 and 8 (乙 and 丁) are short. The mask 4 lacks flags
    // 1, 2 and 8, which gives 乙，丁以及您.
    const struct {
        int enough;
        const char* notice;
    } cases[] = {
        {5, "乙，丁的金币不够，退出游戏！游戏结束！"},
        {14, "您的金币不够，退出游戏！游戏结束！"},
        {4, "乙，丁以及您的金币不够，退出游戏！游戏结束！"},
        {11, "丙的金币不够，退出游戏！游戏结束！"},
    };
    // The shortage ends by restoring the hall, so there must be one.
    MessageWindow hall;
    // The listener must start, or the hall restore that ends the shortage has no window to reach.
    ASSERT_TRUE(hall.listen(QStringLiteral("Vexo山庄"), nullptr));
    for (const auto& c : cases) {
        SeatPlayers(1);
        f->Window.Pump.ContinueCountdown.Arm();
        Deliver(DeparturePacket(3, c.enough));
        // The table reset that ends the shortage clears the system line and every seat again.
        EXPECT_TRUE(Lines(f->Window.Sysmsg(0)).isEmpty()) << c.enough;
        EXPECT_EQ(f->Lobby.frmOtherExit->Label1->Caption(), QString::fromUtf8(c.notice))
            << c.enough;
        EXPECT_TRUE(f->Lobby.frmOtherExit->isVisible());
        EXPECT_FALSE(f->Window.Table.InGame);
        EXPECT_FALSE(f->Window.Pump.ContinueCountdown.Flag);
        for (const auto& profile : f->Window.Table.Profiles)
            EXPECT_TRUE(profile.Nickname.isEmpty()) << c.enough;
        // The shortage also closes the table socket.
        EXPECT_EQ(f->Window.Winsock1->State(), platform::Winsock::sckClosed);
        // Hiding the window and clearing the line lets the next case's checks see only their own
        // results.
        f->Lobby.frmOtherExit->hide();
        f->Window.Sysmsg(0)->Clear();
    }
    EXPECT_FALSE(exits.Exited());
}

TEST_F(ResultsTable, PlayerQuitFreesTheSeat)
{
    f->Window.Pump.ContinueCountdown.Arm();
    // The account a2 is seated at position 2, 丙. A quit frees that seat without ending the game.
    Deliver(PlayerQuitPacket("a2"));
    const QString line = f->Window.Sysmsg(0)->List(0);
    EXPECT_TRUE(line.startsWith("丙退出了游戏 ")) << qPrintable(line);
    EXPECT_TRUE(TimeAtEnd.match(line).hasMatch());
    EXPECT_TRUE(f->Window.Table.Seats[2].Account.isEmpty());
    EXPECT_EQ(f->Window.Table.SeatedCount, 3);
    EXPECT_TRUE(f->Window.Pump.ContinueCountdown.Flag) << "the own deadline does not move";
    EXPECT_FALSE(f->Lobby.frmOtherExit->isVisible());

    // Unknown or empty accounts free nothing; an empty one never matches a free seat.
    Deliver(PlayerQuitPacket("nobody"));
    Deliver(PlayerQuitPacket(""));
    EXPECT_EQ(f->Window.Table.SeatedCount, 3);
    EXPECT_FALSE(exits.Exited());

    // A quit naming the own account a0 ends the client, and the own profile stays as it was.
    Deliver(PlayerQuitPacket("a0"));
    EXPECT_TRUE(exits.Exited());
    EXPECT_EQ(f->Window.Table.Profiles[0].Nickname, "甲");
}

// A table reset empties the own account too; a quit naming nobody must not then read as the
// user's own and end the client waiting for the hall.
TEST_F(ResultsTable, AQuitNamingNobodyNeverEndsTheClientEvenAfterAReset)
{
    ResetTable(f->Lobby, f->Results, f->Chat, f->Window);
    ASSERT_TRUE(f->Window.Table.Seats[0].Account.isEmpty());
    Deliver(PlayerQuitPacket(""));
    EXPECT_FALSE(exits.Exited());
}

TEST_F(ResultsTable, GameOverNoticeShowsTheServersText)
{
    // Between hands, as a server stopping leaves it: the next hand's call must not stay beside
    // the notice, nor its countdown run on.
    f->Window.Pump.ContinueCountdown.Arm();
    f->Window.Sysmsg(1)->AddItem(QStringLiteral("游戏将在15秒内开始"));
    f->Window.Number->show();
    Deliver(GameOverPacket("服务器维护，游戏结束！"));
    EXPECT_FALSE(f->Window.Pump.ContinueCountdown.Flag);
    EXPECT_EQ(f->Window.Sysmsg(1)->ListCount(), 0);
    EXPECT_TRUE(f->Window.Number->isHidden());
    EXPECT_FALSE(f->Window.Table.InGame);
    EXPECT_TRUE(f->Results.Hero->isVisible());
    EXPECT_TRUE(f->Lobby.frmOtherExit->isVisible());
    EXPECT_EQ(f->Lobby.frmOtherExit->Label1->Caption(), "服务器维护，游戏结束！");
    // Plain text makes the server's notice show literally. The markup case below relies on this,
    // and in hidden mode the hero window stays closed.
    EXPECT_EQ(f->Lobby.frmOtherExit->Label1->textFormat(), Qt::PlainText);
    EXPECT_FALSE(exits.Exited());

    f->Results.Hero->hide();
    f->Window.Table.HiddenMode = true;
    Deliver(GameOverPacket("<i>x</i>"));
    EXPECT_FALSE(f->Results.Hero->isVisible());
    EXPECT_EQ(f->Lobby.frmOtherExit->Label1->Caption(), "<i>x</i>");
}

TEST_F(ResultsTable, SpectatorsLeaveWhenTheTableEndsAndStayThroughAQuit)
{
    const QString left = QStringLiteral("有用户退出，旁观结束！");
    const struct {
        wire::Packet packet;
        QString notice;
    } cases[] = {
        {DeparturePacket(1, 13), left},
        {DeparturePacket(3, 13), left},
        {GameOverPacket("服务器停机维护，旁观结束！"),
         QStringLiteral("服务器停机维护，旁观结束！")},
        {GameOverPacket("牌桌已散，旁观结束！"), QStringLiteral("牌桌已散，旁观结束！")},
    };
    for (const auto& c : cases) {
        const wire::Packet& p = c.packet;
        // New recorders for each case, so the counts belong to that packet alone.
        platform::ExitRecorder exit;
        platform::MessageBoxRecorder box;
        SeatPlayers(1);
        f->Window.Table.SpectatorMode = true;
        f->Window.Pump.ConnectionWatch.Arm();
        f->Lobby.frmOtherExit->hide();
        Deliver(p);
        ASSERT_EQ(box.Count(), 1) << int(p.CommandCode());
        EXPECT_EQ(box.Entries()[0].text, c.notice);
        EXPECT_TRUE(exit.Exited());
        // Nothing behind the notice takes the window back to a hall's table meanwhile.
        EXPECT_FALSE(f->Window.Pump.ConnectionWatch.Flag);
        if (p.CommandCode() == 22)
            EXPECT_FALSE(f->Lobby.frmOtherExit->isVisible()) << "the players' game-over window";
    }

    // Someone leaving between hands frees a seat that is taken again: the watching goes on.
    platform::ExitRecorder exit;
    platform::MessageBoxRecorder box;
    SeatPlayers(1);
    f->Window.Table.SpectatorMode = true;
    // In spectator mode, a quit between hands only frees the seat: no box is shown and the client
    // does not exit.
    Deliver(PlayerQuitPacket("a1"));
    EXPECT_TRUE(f->Window.Table.Seats[1].Account.isEmpty());
    EXPECT_EQ(box.Count(), 0);
    EXPECT_FALSE(exit.Exited());
}

TEST_F(ResultsTable, PauseRunsNoPumpTick)
{
    // The pause after a game-over notice blocks the pump timer. TimerBong stays active with no
    // timeout until the 300 ms pause is over, and then its ticks arrive.
    DeparturePauseMs = 300;
    int ticks = 0;
    QObject::connect(f->Window.TimerBong, &QTimer::timeout, f.get(), [&] { ++ticks; });
    f->Window.TimerBong->start();
    Deliver(GameOverPacket("结束"));
    EXPECT_EQ(ticks, 0);
    EXPECT_TRUE(f->Lobby.frmOtherExit->isVisible());
    EXPECT_TRUE(f->Window.TimerBong->isActive());
    ASSERT_TRUE(WaitFor([&] { return ticks > 0; }));
}
