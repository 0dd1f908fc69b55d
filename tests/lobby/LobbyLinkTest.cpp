/*
 * Tests how the table client answers the hall and tears itself down: the codes the hall posts to
 * the window, the table reset, the clearing of hands and packet queues, the exit and notice
 * windows, the title bar close button, and hidden mode. Most tests build a MainForm. The connected
 * ones then call Form_Load with a LoopbackServer port, so the client logs in over a real socket
 * while a HallStandIn records the codes and commands the client sends back. Every check after a
 * Post waits with WaitFor rather than reading the state at once. FoundationTest supplies the
 * temporary folder dir_ and the exit recorder exits_.
 */
#include "lobby/LobbyLink.h"

#include "FoundationFixture.h"
#include "TestWait.h"
#include "chat/TalkWindow.h"
#include "lobby/ButtonRowClicks.h"
#include "lobby/ExitWindow.h"
#include "lobby/Leaving.h"
#include "lobby/OtherExitWindow.h"
#include "lobby/TableClear.h"
#include "net/PacketTransport.h"
#include "platform/WindowMessages.h"
#include "platform/WindowOps.h"
#include "results/HeroWindow.h"
#include "results/InformationWindow.h"
#include "results/ScoreWindow.h"
#include "table/ButtonRow.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <functional>

using namespace tolvane::lobby;

namespace
{

// Adds nothing to FoundationTest; it exists so these tests share one suite name and the fixture's
// dir_ and exits_.
class LobbyLink : public FoundationTest
{
};

// Compares whole packets, so every byte besides 3, 6 and 14 must equal a default-constructed
// wire::Packet; a notice carrying any other field fails.
bool IsLeaveNotice(const wire::Packet& p, std::uint8_t seatFlag)
{
    wire::Packet expected;
    expected[3] = 16;
    expected[6] = seatFlag;
    expected[14] = 1;
    return p == expected;
}

void Post(quint32 code)
{
    // Addresses the window by its title "Tolvane" through the platform layer, so the test reaches
    // the client's real message handling; callers wait for the result instead of checking right
    // after.
    PostMessageA(FindWindowA(QStringLiteral("Tolvane")), code, 0, 0);
}

TEST_F(LobbyLink, AnswersTheHallsFourCodes)
{
    HallStandIn hall;
    LoopbackServer server;
    MainForm f;
    f.CommandLine = PlayerLine(server.port());
    f.Form_Load();
    // 272 bytes is the login packet; the two hall codes are what the client reports on start,
    // cleared below so later counts start from zero.
    ASSERT_TRUE(
        WaitFor([&] { return server.received().size() == 272 && hall.codes().size() == 2; }));
    // Kept to prove that the reconnection further down sends identical login bytes.
    const wire::Packet login = PacketOf(server.received(), 0);
    // Seat 0's flag is what the leave notice must carry, checked by IsLeaveNotice with 2.
    f.Window.Table.Seats[0].SeatFlag = 2;
    hall.clear();

    // The login result has not come: a leave request is put off.
    Post(771);
    ASSERT_TRUE(WaitFor([&] { return hall.codes().size() == 1; }));
    EXPECT_EQ(hall.codes().back(), 1126u);

    f.Window.Table.LoggedIn = false;
    Post(1125);
    ASSERT_TRUE(WaitFor([&] { return hall.codes().size() == 2; }));
    // Not logged in and no game running: the hall gets 1024 back.
    EXPECT_EQ(hall.codes().back(), 1024u) << "no game";
    f.Window.Table.InGame = true;
    Post(1125);
    ASSERT_TRUE(WaitFor([&] { return hall.codes().size() == 3; }));
    EXPECT_EQ(hall.codes().back(), 1125u);
    Post(771);
    ASSERT_TRUE(WaitFor([&] { return hall.codes().size() == 4; }));
    EXPECT_EQ(hall.codes().back(), 1125u) << "a game runs: the client stays";
    // Still only the login: none of the answers so far sent anything to the server.
    EXPECT_EQ(server.received().size(), 272);

    // Idle at the table: the leave notice, the reset, then the answer.
    f.Window.Table.InGame = false;
    Post(771);
    ASSERT_TRUE(WaitFor([&] { return hall.codes().size() == 5 && server.closed(0); }));
    EXPECT_EQ(hall.codes().back(), 1024u);
    // 544 is 2 × 272: the login plus one more packet, read back at index 1 as the notice, all
    // before the socket closed.
    ASSERT_EQ(server.bytesAtClose(0), 544) << "the notice arrives before the close";
    EXPECT_TRUE(IsLeaveNotice(PacketOf(server.received(0), 1), 2));
    // After the leave the socket is closed, the table minimised and the TimerBong timer stopped,
    // which is the reset ResetTable below checks in full.
    EXPECT_EQ(f.Window.Winsock1->State(), platform::Winsock::sckClosed);
    EXPECT_EQ(platform::GetWindowState(&f.Window), platform::WindowState::Minimized);
    EXPECT_FALSE(f.Window.TimerBong->isActive());

    // Connect again: the same login on a new connection.
    hall.clear();
    Post(22);
    ASSERT_TRUE(
        WaitFor([&] { return server.connections() == 2 && server.received(1).size() == 272; }));
    // A second server connection, so connections() is 2 and received(1) holds its bytes.
    EXPECT_EQ(PacketOf(server.received(1), 0), login);
    ASSERT_TRUE(WaitFor([&] { return hall.codes().size() == 2; }));
    // The reconnection reports 22 and then 771 to the hall, in that order.
    EXPECT_EQ(hall.codes(), (std::vector<quint32>{22, 771}));
    EXPECT_TRUE(f.Window.Transport.PacketMode());
    // Unlocked after a fresh login, whereas ResetTable leaves it locked.
    EXPECT_FALSE(f.Window.Table.ButtonLocked[2]);

    // Leave unconditionally; not acknowledged.
    f.Window.Table.LoggedIn = false;
    // Flag 8 on purpose, so the notice is told apart from the earlier one with flag 2.
    f.Window.Table.Seats[0].SeatFlag = 8;
    hall.clear();
    Post(1024);
    ASSERT_TRUE(WaitFor([&] { return server.closed(1); }));
    ASSERT_EQ(server.bytesAtClose(1), 544);
    EXPECT_TRUE(IsLeaveNotice(PacketOf(server.received(1), 1), 8));
    // An unconditional leave sends nothing back to the hall.
    EXPECT_TRUE(hall.codes().empty());

    // Disconnected: the reset happens, no notice goes anywhere.
    f.Window.Sysmsg(0)->AddItem(QStringLiteral("x"));
    Post(5000); // not ours: the earlier procedure drops it
    Post(1024);
    ASSERT_TRUE(WaitFor([&] { return f.Window.Sysmsg(0)->ListCount() == 0; }));
    // No new connection was made and no notice was sent, and the client did not exit.
    EXPECT_EQ(server.connections(), 2);
    EXPECT_TRUE(hall.codes().empty());
    EXPECT_FALSE(exits_.Exited());
}

TEST_F(LobbyLink, ResetTableEmptiesTheTable)
{
    // Every piece of state ResetTable is expected to clear is filled first, so each check below
    // fails if that piece is skipped.
    MainForm f;
    f.Window.show();
    TableState& t = f.Window.Table;
    for (int p = 0; p < 4; ++p) {
        t.Seats[std::size_t(p)].Account = QStringLiteral("p%1").arg(p);
        // 1 << p gives seats 0..3 the distinct flags 1, 2, 4, 8.
        t.Seats[std::size_t(p)].SeatFlag = std::uint8_t(1 << p);
        t.Profiles[std::size_t(p)].Coins = 100;
        f.Window.Tou(p)->SetPicture(QPixmap(4, 4));
        f.Window.Nid(p)->SetCaption(QStringLiteral("n"));
        f.Window.Cash(p)->SetCaption(QStringLiteral("c"));
        f.Window.Level(p)->SetCaption(QStringLiteral("l"));
        f.Window.Speak(p)->show();
        f.Window.OK(p)->show();
        f.Results.Hero->Grade(p)->AddItem(QStringLiteral("+10"));
        f.Results.Hero->sunScore(p)->SetCaption(QStringLiteral("10"));
        f.Results.Hero->ID(p)->SetCaption(QStringLiteral("id"));
        f.Results.Score->State(p)->AddItem(QStringLiteral("x"));
        f.Results.Score->State(p + 4)->AddItem(QStringLiteral("y"));
        f.Results.Score->ID(p)->SetCaption(QStringLiteral("id"));
    }
    f.Results.Hero->Num->AddItem(QStringLiteral("1"));
    f.Results.Hero->show();
    f.Results.Score->show();
    f.Chat.Talk->Text1->AddItem(QStringLiteral("hello"));
    f.Window.Sysmsg(0)->AddItem(QStringLiteral("a"));
    f.Window.Sysmsg(1)->AddItem(QStringLiteral("b"));
    // An empty info.lz in the test folder; the reset must delete it.
    QFile record(dir_.filePath(QStringLiteral("info.lz")));
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    record.close();
    wire::Packet p;
    f.Window.Transport.Queue(p);
    // 300 % 272 = 28 bytes, a partial packet left unread in the receive buffer alongside one
    // queued packet, so both counts start nonzero.
    ASSERT_TRUE(f.Window.Transport.AppendReceived(p.Field(0, 300 % 272)));
    t.InGame = true;
    t.LoggedIn = true;
    t.HiddenMode = true;
    t.TimeoutCount = 2;
    t.HandsPlayed = 5;
    f.Window.ButtonRow.PhraseHover1 = true;
    f.Window.ButtonRow.StartLook = false;
    f.Window.Pump.PlayCountdown.Arm();
    f.Window.Pump.ConnectionWatch.Arm();
    f.Window.TimerBong->start();
    f.Window.TimerKeepAlive->start();
    f.Lobby.frmExit->show();
    f.Lobby.frmOtherExit->show();

    ResetTable(f.Lobby, f.Results, f.Chat, f.Window);

    EXPECT_FALSE(t.InGame);
    EXPECT_FALSE(t.LoggedIn);
    EXPECT_TRUE(t.ButtonLocked[2]);
    // Each pump schedule must end unflagged with Ticks at 0, including PlayCountdown and
    // ConnectionWatch armed above.
    for (PumpSchedule* s : f.Window.Pump.All())
        EXPECT_TRUE(!s->Flag && s->Ticks == 0);
    EXPECT_FALSE(f.Window.TimerBong->isActive());
    EXPECT_FALSE(f.Window.TimerKeepAlive->isActive());
    EXPECT_EQ(f.Window.Sysmsg(0)->ListCount() + f.Window.Sysmsg(1)->ListCount(), 0);
    for (int p = 0; p < 4; ++p) {
        EXPECT_TRUE(t.Seats[std::size_t(p)].Account.isEmpty());
        EXPECT_EQ(t.Seats[std::size_t(p)].SeatFlag, 0);
        EXPECT_EQ(t.Profiles[std::size_t(p)].Coins, 0);
        EXPECT_TRUE(f.Window.Tou(p)->Picture().isNull());
        EXPECT_TRUE(f.Window.Nid(p)->Caption().isEmpty() && f.Window.Cash(p)->Caption().isEmpty() &&
                    f.Window.Level(p)->Caption().isEmpty());
        EXPECT_FALSE(f.Window.Speak(p)->isVisible());
        EXPECT_FALSE(f.Window.OK(p)->isVisible());
        EXPECT_EQ(f.Results.Hero->Grade(p)->ListCount(), 0);
        EXPECT_TRUE(f.Results.Hero->sunScore(p)->Caption().isEmpty());
        EXPECT_TRUE(f.Results.Hero->ID(p)->Caption().isEmpty());
        EXPECT_EQ(
            f.Results.Score->State(p)->ListCount() + f.Results.Score->State(p + 4)->ListCount(), 0);
        EXPECT_TRUE(f.Results.Score->ID(p)->Caption().isEmpty());
    }
    EXPECT_EQ(f.Results.Hero->Num->ListCount(), 0);
    EXPECT_FALSE(f.Results.Hero->isVisible());
    EXPECT_FALSE(f.Results.Score->isVisible());
    EXPECT_EQ(f.Chat.Talk->Text1->ListCount(), 0);
    EXPECT_FALSE(QFile::exists(record.fileName()));
    // Both the unread partial and the queued packet are dropped, unlike ClearHandsAndQueues, which
    // keeps a partial.
    EXPECT_EQ(f.Window.Transport.UnreadBytes() + f.Window.Transport.QueuedBytes(), 0u);
    EXPECT_EQ(t.HandsPlayed, 0);
    EXPECT_EQ(platform::GetWindowState(&f.Window), platform::WindowState::Minimized);
    EXPECT_EQ(t.TimeoutCount, 0);
    EXPECT_FALSE(t.HiddenMode);
    EXPECT_FALSE(f.Window.ButtonRow.PhraseHover1);
    EXPECT_TRUE(f.Window.ButtonRow.StartLook);
    EXPECT_FALSE(f.Lobby.frmExit->isVisible());
    EXPECT_FALSE(f.Lobby.frmOtherExit->isVisible());
}

TEST_F(LobbyLink, ClearHandsAndQueuesKeepsAPacketStillArriving)
{
    MainForm f;
    f.Window.Table.InGame = true;
    f.Window.Table.Seats[2].HandCount = 7;
    f.Window.Table.Seats[2].HandPicture[3] = 12;
    wire::Packet whole;
    whole[3] = 6;
    wire::Packet arriving;
    // i * 7 + 1 makes neighbouring bytes differ, so a packet reassembled from a shifted cut would
    // not compare equal.
    for (std::size_t i = 0; i < wire::PacketSize; ++i)
        arriving[i] = std::uint8_t(i * 7 + 1);
    // Put the read position away from the ring's start first.
    for (int i = 0; i < 127; ++i) {
        ASSERT_TRUE(f.Window.Transport.AppendReceived(whole.Field(0, wire::PacketSize)));
        wire::Packet out;
        ASSERT_TRUE(f.Window.Transport.TakeReceived(out));
    }
    // Two whole packets unread, then the first 100 bytes of a third, plus one packet queued to
    // send.
    ASSERT_TRUE(f.Window.Transport.AppendReceived(whole.Field(0, wire::PacketSize)));
    ASSERT_TRUE(f.Window.Transport.AppendReceived(whole.Field(0, wire::PacketSize)));
    ASSERT_TRUE(f.Window.Transport.AppendReceived(arriving.Field(0, 100)));
    f.Window.Transport.Queue(whole);

    ClearHandsAndQueues(f.Results, f.Window);
    EXPECT_FALSE(f.Window.Table.InGame);
    EXPECT_EQ(f.Window.Table.Seats[2].HandCount, 0);
    EXPECT_EQ(f.Window.Table.Seats[2].HandPicture[3], -1);
    EXPECT_EQ(f.Window.Transport.QueuedBytes(), 0u);
    // The two whole packets are dropped; the 100 bytes of the packet still arriving are kept.
    EXPECT_EQ(f.Window.Transport.UnreadBytes(), 100u);

    // The other PacketSize - 100 bytes complete it, and one TakeReceived gives back exactly the
    // arriving packet.
    ASSERT_TRUE(f.Window.Transport.AppendReceived(arriving.Field(100, wire::PacketSize - 100)));
    wire::Packet out;
    ASSERT_TRUE(f.Window.Transport.TakeReceived(out));
    EXPECT_EQ(out, arriving) << "the stream stays cut at packet boundaries";
    EXPECT_EQ(f.Window.Transport.UnreadBytes(), 0u);
}

TEST_F(LobbyLink, ExitWindowAndTitleBar)
{
    HallStandIn hall;
    LoopbackServer server;
    MainForm f;
    f.CommandLine = PlayerLine(server.port());
    f.Form_Load();
    ASSERT_TRUE(WaitFor([&] { return server.received().size() == 272; }));
    // Seat 0 flag 1, matched later by IsLeaveNotice with 1.
    f.Window.Table.Seats[0].SeatFlag = 1;

    const struct {
        bool inGame;
        bool spectator;
        bool warning;
    } looks[] = {{false, false, false}, {true, false, true}, {true, true, false}};
    for (const auto& l : looks) {
        f.Window.Table.InGame = l.inGame;
        f.Window.Table.SpectatorMode = l.spectator;
        ToggleExitWindow(f.Lobby, f.Window);
        EXPECT_TRUE(f.Lobby.frmExit->isVisible());
        EXPECT_EQ(f.Lobby.frmExit->Label2->isVisible(), l.warning);
        // A second call hides the window again, so each case starts and ends hidden.
        ToggleExitWindow(f.Lobby, f.Window);
        EXPECT_FALSE(f.Lobby.frmExit->isVisible());
    }
    f.Window.Table.SpectatorMode = false;

    // Title bar: pressed, hover, and normal again when the mouse moves on.
    platform::ImageControl* close = f.Window.ImgClose(0);
    // ImgClose(1), (2) and (3) hold the normal, hover and pressed pictures; ImgClose(0) is the one
    // on screen and is compared with them.
    const QImage normal = f.Window.ImgClose(1)->Picture().toImage();
    ASSERT_FALSE(normal.isNull());
    EXPECT_EQ(close->Picture().toImage(), normal);
    emit close->MouseMove(Qt::NoButton, {}, {});
    EXPECT_EQ(close->Picture().toImage(), f.Window.ImgClose(2)->Picture().toImage());
    emit close->MouseDown(Qt::LeftButton, {}, {});
    EXPECT_EQ(close->Picture().toImage(), f.Window.ImgClose(3)->Picture().toImage());
    emit close->MouseUp(Qt::LeftButton, {}, {});
    // Releasing the button over the control goes back to hover, not to normal.
    EXPECT_EQ(close->Picture().toImage(), f.Window.ImgClose(2)->Picture().toImage());
    // A move over the window itself, off the button, restores the normal picture and sets
    // TitleBarNormal.
    emit f.Window.MouseMove(Qt::NoButton, {}, {});
    EXPECT_EQ(close->Picture().toImage(), normal);
    EXPECT_TRUE(f.Window.TitleBarNormal);
    emit close->Click();
    EXPECT_TRUE(f.Lobby.frmExit->isVisible());

    // Leave while connected: the notice, then the reset and the hall comes back.
    hall.clear();
    f.Window.Table.InGame = true;
    emit f.Lobby.frmExit->pbCloseMe->Click();
    // Waits for both the close and a hall command, since the notice goes out first and the hall is
    // restored afterwards.
    ASSERT_TRUE(WaitFor([&] { return server.closed(0) && !hall.commands().empty(); }));
    ASSERT_EQ(server.bytesAtClose(0), 544);
    EXPECT_TRUE(IsLeaveNotice(PacketOf(server.received(0), 1), 1));
    EXPECT_FALSE(f.Window.Table.InGame);
    EXPECT_FALSE(f.Lobby.frmExit->isVisible());
    EXPECT_EQ(platform::GetWindowState(&f.Window), platform::WindowState::Minimized);
    // Leaving minimises the table and restores the hall.
    EXPECT_EQ(hall.commands().back(), SC_RESTORE);

    // The notice window: either button ends the stay; disconnected, nothing is sent.
    for (platform::ImageControl* button :
         {f.Lobby.frmOtherExit->imgOK, f.Lobby.frmOtherExit->imgCancel}) {
        // Run once for each button: either click hides the notice and ends the game state.
        ShowOtherExitNotice(f.Lobby, f.Window, QStringLiteral("网络已断开,请退出大厅重新登陆游戏"));
        EXPECT_TRUE(f.Lobby.frmOtherExit->isVisible());
        EXPECT_EQ(f.Lobby.frmOtherExit->Label1->Caption(),
                  QStringLiteral("网络已断开,请退出大厅重新登陆游戏"));
        f.Window.Table.InGame = true;
        emit button->Click();
        EXPECT_FALSE(f.Lobby.frmOtherExit->isVisible());
        EXPECT_FALSE(f.Window.Table.InGame);
    }
    // Still one connection: with the socket already closed by the leave above, the notice window
    // sent and opened nothing.
    EXPECT_EQ(server.connections(), 1);
    EXPECT_FALSE(exits_.Exited());
}

} // namespace

namespace
{

TEST_F(LobbyLink, RestoringTheTableStepsTheHallBackAndLeavesHiddenMode)
{
    HallStandIn hall;
    MainForm f;
    f.CommandLine = QStringLiteral("a$b$127.0.0.1$1$room$7$$0$$$"); // nothing connects
    f.Form_Load();
    ASSERT_TRUE(WaitFor([&] {
        return !hall.commands().empty() && hall.commands().back() == SC_MINIMIZE;
    })) << "showing the table minimises the hall";
    hall.clear();
    f.Window.Table.HiddenMode = true;
    f.Window.Table.TurnLength = 4; // a 4 s room, as its login result said
    // Countdown and timeout count set apart from what restoring should produce, so the checks
    // below see them change.
    f.Window.Table.CountdownLength = 0;
    f.Window.Table.TimeoutCount = 2;
    platform::SetWindowState(&f.Window, platform::WindowState::Minimized);
    // Minimising the table does not end hidden mode; only returning to Normal does.
    EXPECT_TRUE(f.Window.Table.HiddenMode) << "minimising leaves it alone";
    platform::SetWindowState(&f.Window, platform::WindowState::Normal);
    EXPECT_FALSE(f.Window.Table.HiddenMode);
    EXPECT_EQ(f.Window.Table.CountdownLength, 4) << "the room's turn length, not a fixed one";
    EXPECT_EQ(f.Window.Table.TimeoutCount, 0);
    ASSERT_TRUE(WaitFor([&] { return !hall.commands().empty(); }));
    // Exactly one command: restoring the table sends the hall a single SC_MINIMIZE.
    EXPECT_EQ(hall.commands(), std::vector<quint32>{SC_MINIMIZE});
}

// Where nothing minimises the window (no window manager, some kiosks) the table stays on
// screen after F1; the user clicking into it or activating it ends hidden mode.
TEST_F(LobbyLink, HiddenModeEndsWhenTheTableStillOnScreenIsUsed)
{
    HallStandIn hall;
    MainForm f;
    f.CommandLine = QStringLiteral("a$b$127.0.0.1$1$room$7$$0$$$"); // nothing connects
    f.Form_Load();
    ASSERT_TRUE(WaitFor([&] { return f.Window.isVisible(); }));
    // Two kinds of use are tried: a mouse press on AnNiu(6) and a window activation.
    const std::function<void()> uses[] = {
        [&] {
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(f.Window.AnNiu(6), &press);
        },
        [&] {
            QEvent activate(QEvent::WindowActivate);
            QApplication::sendEvent(&f.Window, &activate);
        },
    };
    for (const auto& use : uses) {
        // Shown first so the check below sees F1 hide it.
        f.Results.Information->show();
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(&f.Window, &f1);
        ASSERT_TRUE(f.Window.Table.HiddenMode);
        // F1 sets both hide flags and stops the countdown.
        EXPECT_EQ(f.Window.Table.HideKeyFlags, (std::array<bool, 2>{true, true}));
        EXPECT_EQ(f.Window.Table.CountdownLength, 0);
        EXPECT_FALSE(f.Results.Information->isVisible());
        ASSERT_TRUE(WaitFor([&] { return !hall.commands().empty(); })) << "F1 minimises the hall";
        hall.clear();

        use();
        EXPECT_FALSE(f.Window.Table.HiddenMode);
        EXPECT_EQ(f.Window.Table.HideKeyFlags, (std::array<bool, 2>{false, false}));
        // Using the table ends hidden mode, clears both flags and sets the countdown to 10 here,
        // where no turn length was set.
        EXPECT_EQ(f.Window.Table.CountdownLength, 10);
        EXPECT_NE(platform::GetWindowState(&f.Window), platform::WindowState::Minimized);
        ASSERT_TRUE(WaitFor([&] { return !hall.commands().empty(); }));
        EXPECT_EQ(hall.commands().back(), SC_MINIMIZE) << "the hall steps back again";
    }
}

} // namespace
