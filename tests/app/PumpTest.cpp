#include "app/Pump.h"

#include "FoundationFixture.h"
#include "TestWait.h"
#include "lobby/Leaving.h"
#include "net/PacketTransport.h"
#include "platform/EventWait.h"
#include "platform/WindowMessages.h"
#include "platform/WindowOps.h"
#include "protocol/KeepAlive.h"
#include "results/ScoreWindow.h"
#include "table/PictureDisplay.h"
#include "table/PictureTables.h"
#include "table/PumpTimer.h"
#include "wire/ClientMessages.h"

using namespace tolvane::app;

namespace
{

// The fixture supplies exits_ and boxes_, which record exits and message boxes for the tests
// below.
class Pump : public FoundationTest
{
};

// Only the command code and byte 100 are set. Byte 100 works as a serial number to tell packets
// apart after they have moved through the transport.
wire::Packet Numbered(std::uint8_t command, std::uint8_t mark)
{
    wire::Packet p;
    p.SetCommandCode(command);
    p[100] = mark;
    return p;
}

// Appends the first bytes of p to the receive buffer as if the socket had delivered them. It then
// arms ReceivePending so the pump's receive step looks at them. A count below wire::PacketSize,
// such as 271 or 100, stands for a packet only partly arrived.
void Receive(MainForm& f, const wire::Packet& p, std::size_t bytes = wire::PacketSize)
{
    ASSERT_TRUE(f.Window.Transport.AppendReceived(p.Field(0, bytes)));
    f.Window.Pump.ReceivePending.Arm();
}

TEST_F(Pump, MovesOnePacketEachWayPerTick)
{
    LoopbackServer server;
    MainForm f;
    ASSERT_TRUE(ConnectTo(f, server));

    // Two packets queued for sending and three received all at once; each tick may move at most
    // one of each.
    for (std::uint8_t i = 1; i <= 2; ++i) {
        wire::Packet p = Numbered(24, i);
        f.Window.Transport.Queue(p);
    }
    for (std::uint8_t i = 1; i <= 3; ++i)
        Receive(f, Numbered(250, i));

    // Tick 1 sends the first queued packet (272 bytes reach the server) but reads nothing.
    // ReceivePending's threshold is 2, so the first read comes on tick 2.
    Ticks(f, 1);
    EXPECT_EQ(f.Window.Transport.UnreadBytes(), 3 * wire::PacketSize) << "a packet waits two ticks";
    ASSERT_TRUE(WaitFor([&] { return server.received().size() == 272; }));
    Ticks(f, 1);
    EXPECT_EQ(f.Window.Transport.UnreadBytes(), 2 * wire::PacketSize);
    EXPECT_EQ(f.Window.Transport.ReceivePacket[100], 1);
    // After a read that leaves bytes behind, the counter stays at 1, so the next tick reaches the
    // threshold of 2 at once. Ticks 3 and 4 each read one more packet.
    EXPECT_EQ(f.Window.Pump.ReceivePending.Ticks, 1) << "more waiting: the next tick goes on";
    ASSERT_TRUE(WaitFor([&] { return server.received().size() == 544; }));
    EXPECT_EQ(PacketOf(server.received(), 0)[100], 1);
    EXPECT_EQ(PacketOf(server.received(), 1)[100], 2);
    Ticks(f, 1);
    EXPECT_EQ(f.Window.Transport.UnreadBytes(), wire::PacketSize);
    // Both queued packets left on ticks 1 and 2. Tick 3 finds the queue empty and disarms
    // SendPending.
    EXPECT_FALSE(f.Window.Pump.SendPending.Flag) << "nothing left to send";
    Ticks(f, 1);
    EXPECT_EQ(f.Window.Transport.UnreadBytes(), 0u);
    EXPECT_EQ(f.Window.Transport.ReceivePacket[100], 3);
    // The counter drops back to 0 once the buffer is empty, so a new arrival again waits two
    // ticks.
    EXPECT_EQ(f.Window.Pump.ReceivePending.Ticks, 0);

    // 271 bytes are not a packet.
    Receive(f, Numbered(250, 4), 271);
    // Four ticks is twice the threshold, yet the 271 bytes stay: the receive step takes only whole
    // packets.
    Ticks(f, 4);
    EXPECT_EQ(f.Window.Transport.UnreadBytes(), 271u);

    // Sent while the socket is down: dropped.
    f.Window.Winsock1->Close();
    // With the socket closed, the next tick removes the queued packet from the queue without
    // sending it.
    wire::Packet lost = Numbered(24, 9);
    f.Window.Transport.Queue(lost);
    Ticks(f, 1);
    EXPECT_EQ(f.Window.Transport.QueuedBytes(), 0u);
}

// The countdown shows 10 down to 0 at 20 ticks a second. The pass is queued one second after 0, on
// tick 220, which is eleven seconds.
TEST_F(Pump, OwnTurnCountdownPassesAfterElevenSeconds)
{
    MainForm f;
    TableState& t = f.Window.Table;
    t.SeatedActive = true;
    t.OwnTurn = true;
    t.PlayPending = true;
    // SeatFlag 4 is the value the pass carries at byte 6.
    t.Seats[0].SeatFlag = 4;
    t.Countdown = 10;
    f.Window.Number->show();
    f.Window.Pump.PlayCountdown.Arm();

    Ticks(f, 20);
    EXPECT_EQ(f.Window.Number->Caption(), QStringLiteral("9"));
    EXPECT_EQ(f.Window.Number->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    // Tick 100 is five seconds in, so the caption shows 5, and by then its colour has turned from
    // green to red.
    Ticks(f, 80);
    EXPECT_EQ(f.Window.Number->Caption(), QStringLiteral("5"));
    EXPECT_EQ(f.Window.Number->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    Ticks(f, 100 + 19);
    EXPECT_EQ(f.Window.Number->Caption(), QStringLiteral("0"));
    EXPECT_EQ(f.Window.Transport.QueuedBytes(), 0u) << "still 1 tick before eleven seconds";
    Ticks(f, 1);
    ASSERT_EQ(f.Window.Transport.QueuedBytes(), wire::PacketSize);
    wire::Packet pass;
    f.Window.Transport.TakeQueued(pass);
    // Byte 3 holds the command code, as in the keep-alive test. Here that is 7, with the own
    // SeatFlag at byte 6 and 1 at byte 15.
    wire::Packet expected;
    expected[3] = 7;
    expected[6] = 4;
    expected[15] = 1;
    EXPECT_EQ(pass, expected);
    EXPECT_FALSE(t.PlayPending);
    EXPECT_FALSE(f.Window.Number->isVisible());
    EXPECT_FALSE(f.Window.Pump.PlayCountdown.Flag);
    // The timeout resets the countdown to its full length for the next turn and adds one to
    // TimeoutCount.
    EXPECT_EQ(t.Countdown, t.CountdownLength);
    EXPECT_EQ(t.TimeoutCount, 1);

    // Only while seated.
    t.SeatedActive = false;
    // Countdown 0 would pass after 20 ticks when seated; after 60 ticks unseated the schedule is
    // still armed, so nothing ran out.
    t.Countdown = 0;
    f.Window.Pump.PlayCountdown.Arm();
    Ticks(f, 60);
    EXPECT_TRUE(f.Window.Pump.PlayCountdown.Flag);
}

TEST_F(Pump, TimeoutsCountTowardTheLimitAndStillPlay)
{
    struct Case {
        int limit;
        bool hidden;
        int expectedCount;
    } cases[] = {{3, false, 3}, {0, false, 3}, {3, true, 0}};
    for (const Case& c : cases) {
        MainForm f;
        TableState& t = f.Window.Table;
        t.SeatedActive = true;
        t.OwnTurn = true;
        t.TimeoutLimit = std::uint8_t(c.limit);
        t.HiddenMode = c.hidden;
        // With length and Countdown both 0, each turn times out after a single second of 20 ticks.
        t.CountdownLength = 0;
        for (int turn = 0; turn < 3; ++turn) {
            t.Countdown = 0;
            f.Window.Pump.PlayCountdown.Arm();
            Ticks(f, 20);
            EXPECT_FALSE(f.Window.Pump.PlayCountdown.Flag)
                << "hidden mode answers after one second";
            EXPECT_EQ(f.Window.Transport.QueuedBytes(), wire::PacketSize)
                << "every timeout still passes";
            // Sending the pass empties the queue, so the next turn's check of exactly one packet
            // holds.
            Ticks(f, 1); // the pass leaves (dropped: not connected)
        }
        EXPECT_EQ(t.TimeoutCount, c.expectedCount) << c.limit << c.hidden;
    }
}

TEST_F(Pump, ContinueCountdownClearsTheTableAndSendsReady)
{
    MainForm f;
    TableState& t = f.Window.Table;
    t.SeatedActive = true;
    t.Seats[0].SeatFlag = 2;
    // Countdown 15 gives sixteen seconds, 320 ticks, before the ready message, in the same way 10
    // gave eleven for a pass.
    t.Countdown = 15;
    t.Seats[1].HandCount = 5;
    f.Window.cardImage1(3)->show();
    // A packet partly arrived must survive the clearing.
    Receive(f, Numbered(250, 7), 100);
    // Disarmed so that no receive step runs alongside the countdown; the 100 bytes must still be
    // in the buffer afterwards.
    f.Window.Pump.ReceivePending.Clear();
    f.Window.Pump.ContinueCountdown.Arm();
    f.Results.Score->show(); // the last hand's board

    Ticks(f, 16 * 20 - 1);
    EXPECT_EQ(f.Window.Transport.QueuedBytes(), 0u);
    Ticks(f, 1);
    ASSERT_EQ(f.Window.Transport.QueuedBytes(), wire::PacketSize);
    wire::Packet ready;
    f.Window.Transport.TakeQueued(ready);
    // Command 16 at byte 3, the own SeatFlag 2 at byte 6 and 1 at byte 15.
    EXPECT_EQ(ready[3], 16);
    EXPECT_EQ(ready[6], 2);
    EXPECT_EQ(ready[15], 1);
    EXPECT_TRUE(t.TableCleared);
    EXPECT_TRUE(t.ButtonLocked[2]);
    EXPECT_EQ(t.Seats[1].HandCount, 0);
    EXPECT_FALSE(f.Window.cardImage1(3)->isVisibleTo(&f.Window));
    EXPECT_EQ(f.Window.Transport.UnreadBytes(), 100u);
    EXPECT_FALSE(f.Results.Score->isVisible()) << "the board would cover the next hand";

    // Already cleared by the continue button: only the ready message.
    t.Countdown = 0;
    t.Seats[1].HandCount = 4;
    f.Window.Pump.ContinueCountdown.Arm();
    Ticks(f, 20);
    EXPECT_EQ(f.Window.Transport.QueuedBytes(), wire::PacketSize);
    EXPECT_EQ(t.Seats[1].HandCount, 4);
}

TEST_F(Pump, LeaveNoticeFromTheQueueSendsTheTableBackToTheHall)
{
    HallStandIn hall;
    LoopbackServer server;
    MainForm f;
    f.Window.show();
    ASSERT_TRUE(ConnectTo(f, server));
    wire::Packet ready = Numbered(16, 1);
    ready[15] = 1;
    // A ready packet goes out first, so the leave notice is the second packet the server sees.
    f.Window.Transport.Queue(ready);
    Ticks(f, 1);
    EXPECT_NE(platform::GetWindowState(&f.Window), platform::WindowState::Minimized);
    f.Window.Table.Seats[0].SeatFlag = 2;
    // QueueLeave puts the leave notice in the send queue. The window is minimised and the hall
    // told to restore only on the tick that sends it.
    QueueLeave(f.Lobby, f.Window);
    EXPECT_NE(platform::GetWindowState(&f.Window), platform::WindowState::Minimized)
        << "the table steps back once the notice has left";
    Ticks(f, 1);
    ASSERT_TRUE(
        WaitFor([&] { return server.received().size() == 544 && !hall.commands().empty(); }));
    // The notice carries the own SeatFlag 2.
    EXPECT_EQ(PacketOf(server.received(), 1), wire::EncodeLeave(2));
    EXPECT_EQ(platform::GetWindowState(&f.Window), platform::WindowState::Minimized);
    EXPECT_EQ(hall.commands(), std::vector<quint32>{SC_RESTORE});
}

TEST_F(Pump, ConnectionWatchOutsideAGameReturnsToTheHall)
{
    HallStandIn hall;
    LoopbackServer server;
    MainForm f;
    f.Window.show();
    ASSERT_TRUE(ConnectTo(f, server));
    f.Window.Table.LoggedIn = true;
    f.Window.Sysmsg(0)->AddItem(QStringLiteral("x"));
    f.Window.Pump.ConnectionWatch.Arm();
    // Four ticks run the watch at least once while connected, and it stays armed.
    Ticks(f, 4);
    EXPECT_TRUE(f.Window.Pump.ConnectionWatch.Flag) << "connected: the watch goes on";

    server.dropClient();
    ASSERT_TRUE(WaitFor([&] { return f.Window.Winsock1->State() == platform::Winsock::sckClosed; }))
        << "the peer's close closes our side";
    // After the socket closes, the watch disarms, logs out, clears the first system-message list,
    // minimises the table and sends SC_RESTORE to the hall. The client does not exit.
    Ticks(f, 2);
    EXPECT_FALSE(f.Window.Pump.ConnectionWatch.Flag);
    EXPECT_FALSE(f.Window.Table.LoggedIn);
    EXPECT_EQ(f.Window.Sysmsg(0)->ListCount(), 0);
    EXPECT_EQ(platform::GetWindowState(&f.Window), platform::WindowState::Minimized);
    ASSERT_TRUE(WaitFor([&] { return !hall.commands().empty(); }));
    EXPECT_EQ(hall.commands().front(), SC_RESTORE);
    EXPECT_FALSE(exits_.Exited());

    // During a seated game the reconnect takes over instead.
    f.Window.Table.InGame = true;
    f.Window.Table.SeatedActive = true;
    f.Window.Pump.ConnectionWatch.Arm();
    Ticks(f, 2);
    EXPECT_FALSE(f.Window.Table.SeatedActive);
    EXPECT_FALSE(f.Window.Pump.ConnectionWatch.Flag);
    EXPECT_TRUE(f.Window.TimerKeepAlive->isActive());

    // Without the hall the client ends.
    hall.close();
    f.Window.Table.InGame = false;
    f.Window.Pump.ConnectionWatch.Arm();
    Ticks(f, 2);
    EXPECT_TRUE(exits_.Exited());
    ASSERT_EQ(boxes_.Count(), 1);
    EXPECT_EQ(boxes_.Entries()[0].text, QStringLiteral("没有找到Vexo山庄！"));
}

TEST_F(Pump, ConnectStepLogsInOrGivesUpAfterItsBound)
{
    HallStandIn hall;
    {
        LoopbackServer server;
        MainForm f;
        // The login packet is sent unchanged, as shown by the later comparison with the server's
        // first 272 bytes.
        f.LoginPacket[3] = 18;
        f.LoginPacket[16] = 'a';
        f.Window.Winsock1->SetRemoteHost(QStringLiteral("127.0.0.1"));
        f.Window.Winsock1->SetRemotePort(server.port());
        f.Window.Winsock1->Connect();
        f.Window.Pump.Connecting.Arm();
        Ticks(f, 3);
        EXPECT_TRUE(hall.codes().empty()) << "four ticks after arming";
        Ticks(f, 1);
        // On the fourth tick the connect step sends the login packet, sets LoggedIn, disarms
        // itself, arms the connection watch and sends codes 22 then 771 to the hall.
        EXPECT_TRUE(f.Window.Table.LoggedIn);
        EXPECT_TRUE(f.Window.Pump.ConnectionWatch.Flag);
        EXPECT_FALSE(f.Window.Pump.Connecting.Flag);
        ASSERT_TRUE(
            WaitFor([&] { return server.received().size() == 272 && hall.codes().size() == 2; }));
        EXPECT_EQ(PacketOf(server.received(), 0), f.LoginPacket);
        EXPECT_EQ(hall.codes(), (std::vector<quint32>{22, 771}));
    }
    hall.clear();
    {
        // Nobody listens on the port the closed server had.
        quint16 deadPort = 0;
        {
            QTcpServer s;
            s.listen(QHostAddress::LocalHost, 0);
            deadPort = s.serverPort();
        }
        MainForm f;
        f.Window.show();
        // The connect step waits at most ConnectWaitMs, kept short here so the failed connect ends
        // within the four ticks.
        f.Window.Pump.ConnectWaitMs = 300;
        f.Window.Winsock1->SetRemoteHost(QStringLiteral("127.0.0.1"));
        f.Window.Winsock1->SetRemotePort(deadPort);
        f.Window.Winsock1->Connect();
        f.Window.Pump.Connecting.Arm();
        Ticks(f, 4);
        // On failure the hall gets only code 22, the socket is closed, one line is added to the
        // system messages and the table is minimised and handed back to the hall. The client keeps
        // running.
        EXPECT_FALSE(f.Window.Table.LoggedIn);
        EXPECT_FALSE(f.Window.Pump.Connecting.Flag);
        EXPECT_EQ(f.Window.Winsock1->State(), platform::Winsock::sckClosed);
        ASSERT_EQ(f.Window.Sysmsg(0)->ListCount(), 1);
        EXPECT_EQ(f.Window.Sysmsg(0)->List(0),
                  QStringLiteral("已经与服务器断开连接，请重新入座！"));
        EXPECT_EQ(platform::GetWindowState(&f.Window), platform::WindowState::Minimized);
        ASSERT_TRUE(WaitFor([&] { return !hall.commands().empty(); }));
        EXPECT_EQ(hall.codes(), std::vector<quint32>{22});
        EXPECT_EQ(hall.commands().front(), SC_RESTORE);
        EXPECT_FALSE(exits_.Exited());
    }
}

TEST_F(Pump, KeepAliveQueuesCommand24WithTheOwnSeat)
{
    MainForm f;
    f.Window.Table.Seats[0].SeatFlag = 8;
    // KeepAliveTick only queues the packet and arms SendPending; the next pump tick sends it.
    KeepAliveTick(f.Window);
    ASSERT_EQ(f.Window.Transport.QueuedBytes(), wire::PacketSize);
    wire::Packet p;
    f.Window.Transport.TakeQueued(p);
    wire::Packet expected;
    expected[3] = 24;
    expected[6] = 8;
    EXPECT_EQ(p, expected);
    EXPECT_TRUE(f.Window.Pump.SendPending.Flag);
}

TEST_F(Pump, HallRequestUnderAMessageBoxWaitsForTheTickToEnd)
{
    HallStandIn hall;
    LoopbackServer server;
    MainForm f;
    f.CommandLine = PlayerLine(server.port());
    // Form_Load connects and logs in; the wait sees the login packet at the server and both hall
    // codes.
    f.Form_Load();
    ASSERT_TRUE(
        WaitFor([&] { return server.received().size() == 272 && hall.codes().size() == 2; }));
    // The pump's timer stops, so from here only the test's own Ticks run the pump.
    StopPump(f.Window);
    hall.clear();

    // A player-info packet naming an account already at the table opens a message box.
    f.Window.Nid(1)->SetCaption(QStringLiteral("bob"));
    f.Window.Table.Seats[1].NameShown = true;
    f.Window.Table.Seats[1].Account = QStringLiteral("bob");
    // Command 20 with "bob" at bytes 168 to 170, the account seat 1 already shows.
    wire::Packet info;
    info.SetCommandCode(20);
    for (std::size_t i = 0; i < 3; ++i)
        info[168 + i] = std::uint8_t("bob"[i]);
    info[226] = 2;
    Receive(f, info);

    std::vector<quint32> codesUnderBox;
    int connectTicksUnderBox = -1;
    // Runs while the box is up, inside the tick that opened it; anything the pump did here would
    // be a tick nested in a tick.
    boxes_.SetWhileShown([&] {
        // The hall asks for a new connection while the box is up; the pump's timer restarts.
        PostMessageA(FindWindowA(QStringLiteral("Tolvane")), 22, 0, 0);
        ASSERT_TRUE(WaitFor([&] { return f.Window.Pump.Connecting.Flag; }));
        platform::PumpFor(400); // eight timer periods: a connect step would have run twice
        codesUnderBox = hall.codes();
        // A count of 0 after eight timer periods shows the armed connect step never ticked while
        // the box was up.
        connectTicksUnderBox = f.Window.Pump.Connecting.Ticks;
    });
    Ticks(f, 2);
    ASSERT_EQ(boxes_.Count(), 1);
    EXPECT_EQ(boxes_.Entries()[0].text, QStringLiteral("出现相同的seatid"));
    EXPECT_TRUE(codesUnderBox.empty()) << "no tick ran inside the tick that showed the box";
    EXPECT_EQ(connectTicksUnderBox, 0);
    // The packet that opened the box is still the last one received.
    EXPECT_EQ(f.Window.Transport.ReceivePacket, info);

    // Once the tick is over the request is carried out.
    Ticks(f, 4);
    ASSERT_TRUE(WaitFor([&] {
        return server.connections() == 2 && server.received(1).size() == 272 &&
               hall.codes().size() == 2;
    }));
    EXPECT_EQ(hall.codes(), (std::vector<quint32>{22, 771}));
}

} // namespace

// With the real timer: a pump with nothing to do sleeps instead of ticking, and whatever gives
// it work wakes it.
TEST_F(Pump, SleepsWithNothingToDoAndWakesForWork)
{
    HallStandIn hall;
    LoopbackServer server;
    MainForm f;
    f.Window.show();
    f.Window.Transport.SetPacketMode(true);
    ASSERT_TRUE(ConnectTo(f, server));
    f.Window.Table.LoggedIn = true;
    f.Window.Pump.ConnectionWatch.Arm();
    StartPump(f.Window);
    // Asleep means the pump's flag is set and TimerBong is stopped while the pump still counts as
    // running; a stopped pump fails this test.
    const auto asleep = [&] {
        return f.Window.Pump.Asleep && !f.Window.TimerBong->isActive() && PumpRunning(f.Window);
    };
    ASSERT_TRUE(WaitFor(asleep)) << "connected, nothing queued or received";

    wire::Packet out = Numbered(24, 1);
    f.Window.Transport.Queue(out);
    // Checked without waiting: Queue restarts the timer before it returns.
    EXPECT_TRUE(f.Window.TimerBong->isActive()) << "a queued packet wakes the pump";
    ASSERT_TRUE(WaitFor([&] { return server.received().size() == 272; }));
    ASSERT_TRUE(WaitFor(asleep));

    const wire::Packet in = Numbered(250, 7);
    // The server writes one whole packet in raw bytes; their arrival alone has to wake the pump.
    server.send(0, QByteArray(reinterpret_cast<const char*>(in.data()), wire::PacketSize));
    ASSERT_TRUE(WaitFor([&] { return f.Window.Transport.ReceivePacket[100] == 7; }))
        << "arriving bytes wake it";
    ASSERT_TRUE(WaitFor(asleep));

    // A game whose silence is counted dozes until the watchdog's limit; work wakes it.
    f.Window.Table.InGame = true;
    f.Window.Transport.Queue(out);
    ASSERT_TRUE(WaitFor([&] { return server.received().size() == 544; }));
    ASSERT_TRUE(WaitFor([&] { return f.Window.Pump.DozeTicks > 1; }));
    EXPECT_FALSE(f.Window.Pump.Asleep);
    EXPECT_TRUE(f.Window.TimerBong->isActive());
    // Out of a game again, a queued packet wakes it once and it then falls fully asleep.
    f.Window.Table.InGame = false;
    f.Window.Transport.Queue(out);
    ASSERT_TRUE(WaitFor(asleep));

    // A connection that goes down while it sleeps is still seen: back to the hall.
    server.dropClient();
    ASSERT_TRUE(WaitFor([&] { return !hall.commands().empty(); }));
    EXPECT_EQ(hall.commands().front(), SC_RESTORE);
    EXPECT_FALSE(f.Window.Table.LoggedIn);

    // A stopped pump stays stopped.
    StopPump(f.Window);
    f.Window.Transport.Queue(out);
    EXPECT_FALSE(PumpRunning(f.Window));
}

// A pump with a countdown in a game wakes once a second for it and dozes in between, and the
// ticks it dozed through count toward the silence watchdog as ticks that ran.
TEST_F(Pump, DozesBetweenTheCountdownsSecondsAndKeepsTheWatchdogsTicks)
{
    HallStandIn hall;
    LoopbackServer server;
    MainForm f;
    f.Window.Transport.SetPacketMode(true);
    ASSERT_TRUE(ConnectTo(f, server));
    TableState& t = f.Window.Table;
    t.LoggedIn = true;
    t.InGame = true;
    t.SeatedActive = true;
    // Two seconds on the clock and OwnTurn not set: the countdown runs down but ends without
    // sending a pass.
    t.Countdown = 2;
    f.Window.Pump.ConnectionWatch.Arm();
    f.Window.Pump.ReceivePending.Arm();
    f.Window.Pump.PlayCountdown.Arm(); // another seat's turn: the clock runs, nothing is sent
    int ticks = 0;
    // Counts timer firings, so ticks holds the ticks that actually ran, not the ones dozed
    // through.
    QObject::connect(f.Window.TimerBong, &QTimer::timeout, &f, [&] { ++ticks; });
    StartPump(f.Window);

    // The first tick, then two seconds down and one more to the end: 60 ticks, four of them run.
    ASSERT_TRUE(WaitFor([&] { return !f.Window.Pump.PlayCountdown.Flag; }));
    // The run ticks are the first tick, one for each countdown second and one for the end. They
    // cover 60 ticks in all.
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(t.Countdown, t.CountdownLength);
    // A receive step every second tick over 60 ticks gives 30 steps of silence, dozed ticks
    // included.
    EXPECT_EQ(t.SilenceTicks, 30) << "a receive step every second tick";

    // Then the doze lasts until the receive step that finds 5000 steps of silence.
    const auto deadlineKept = [&] {
        const PumpState& p = f.Window.Pump;
        // Each silence step is two ticks, so the doze ends exactly where the silence count would
        // reach 5000 steps, 10,000 ticks.
        return p.DozeTicks > 1 &&
               t.SilenceTicks * 2 + p.ReceivePending.Ticks + p.DozeTicks == 5000 * 2;
    };
    ASSERT_TRUE(WaitFor([&] { return f.Window.Pump.DozeTicks > 1; }));
    EXPECT_TRUE(deadlineKept());
    // One doze is a single timer period of DozeTicks ticks at 50 ms each.
    EXPECT_EQ(f.Window.TimerBong->interval(), f.Window.Pump.DozeTicks * 50);
    // Woken for a packet to send, wherever in a tick: the limit stays where it was.
    wire::Packet out = Numbered(24, 2);
    f.Window.Transport.Queue(out);
    ASSERT_TRUE(WaitFor([&] { return server.received().size() == 272; }));
    // After the wake for the send, the pump dozes again to the same point of 5000 steps, and
    // nothing has reached the hall.
    ASSERT_TRUE(WaitFor(deadlineKept));
    EXPECT_TRUE(hall.commands().empty());
}

// Dozed-through ticks are counted exactly as that many ticks without work would count them.
TEST_F(Pump, SkippedTicksCountAsTicksThatRan)
{
    struct Case {
        bool inGame;
        int receiveTicks; // the receive schedule's counter before
        int countdownTicks;
        int chatBlinkTicks; // -1: not armed
        int ticks;
    } cases[] = {{true, 0, 0, -1, 19},
                 {true, 1, 5, -1, 14},
                 {false, 1, 0, 2, 5},
                 {true, 0, 19, -1, 0},
                 {true, 1, 0, 0, 7}};
    for (const Case& c : cases) {
        const auto prepare = [&c](MainForm& f) {
            PumpState& p = f.Window.Pump;
            f.Window.Table.InGame = c.inGame;
            // Silence starts at 40 so both forms count up from the same value during the game
            // cases.
            f.Window.Table.SilenceTicks = 40;
            p.ReceivePending.Arm();
            p.ReceivePending.Ticks = c.receiveTicks;
            p.PlayCountdown.Arm();
            p.PlayCountdown.Ticks = c.countdownTicks;
            if (c.chatBlinkTicks >= 0) {
                p.ChatBlink.Arm();
                p.ChatBlink.Ticks = c.chatBlinkTicks;
                f.Window.Pump.ChatBlinkCount = 8;
            }
            p.Connecting.Ticks = 3; // not armed: its counter only goes round
        };
        MainForm ran, skipped;
        prepare(ran);
        prepare(skipped);
        Ticks(ran, c.ticks);
        SkipTicks(skipped.Window, c.ticks);
        // All() lists the schedules in the same order for both forms, so equal index means the
        // same schedule.
        const auto a = ran.Window.Pump.All(), b = skipped.Window.Pump.All();
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i]->Flag, b[i]->Flag) << i << " after " << c.ticks;
            EXPECT_EQ(a[i]->Ticks, b[i]->Ticks) << i << " after " << c.ticks;
        }
        EXPECT_EQ(ran.Window.Table.SilenceTicks, skipped.Window.Table.SilenceTicks) << c.ticks;
        EXPECT_EQ(ran.Window.Table.Countdown, skipped.Window.Table.Countdown);
    }
}

// The watchdog: 5000 receive steps without a packet during a game, 10,000 ticks; a packet
// starts the count again.
TEST_F(Pump, SilenceOfFiveThousandReceiveStepsEndsTheGame)
{
    HallStandIn hall;
    MainForm f;
    f.Window.show();
    f.Window.Table.InGame = true;
    Receive(f, Numbered(250, 1));
    // Two ticks run the first receive step, which takes the packet and starts the silence count.
    Ticks(f, 2);
    ASSERT_EQ(f.Window.Transport.ReceivePacket[100], 1);
    Ticks(f, 9000);
    // 9000 ticks at one receive step per two ticks is 4500 steps.
    EXPECT_EQ(f.Window.Table.SilenceTicks, 4500);
    Receive(f, Numbered(250, 2));
    Ticks(f, 2);
    EXPECT_EQ(f.Window.Table.SilenceTicks, 0) << "a packet";
    // 9999 ticks leave the count one step short, and the next tick is the receive step that
    // reaches 5000.
    Ticks(f, 10000 - 1);
    EXPECT_EQ(f.Window.Table.SilenceTicks, 4999);
    EXPECT_TRUE(f.Window.Table.InGame);
    EXPECT_EQ(f.Window.Sysmsg(0)->ListCount(), 0);
    Ticks(f, 1);
    // At 5000 the game ends with the disconnect message in the first system list and the table
    // handed back to the hall.
    EXPECT_FALSE(f.Window.Table.InGame);
    ASSERT_EQ(f.Window.Sysmsg(0)->ListCount(), 1);
    EXPECT_EQ(f.Window.Sysmsg(0)->List(0), QStringLiteral("已经与服务器断开连接，请重新入座！"));
    ASSERT_TRUE(WaitFor([&] { return !hall.commands().empty(); }));
    EXPECT_EQ(hall.commands().front(), SC_RESTORE);
}

namespace
{

TEST_F(Pump, TheChatButtonBlinksEightTimes400msApartAndEndsOnItsNormalPicture)
{
    MainForm f;
    // The picture tables must exist at scale 1.0 for the button to show picture ids.
    BuildPictureTables(f.Window.Pictures, 1.0);
    f.Window.Pump.ChatBlinkCount = 8;
    f.Window.Pump.ChatBlink.Arm();
    std::vector<int> changes; // the ticks at which the picture changed
    // The starting picture id, against which the first change is measured.
    int shown = f.Window.AnNiu(1)->property(ShownPictureProperty).toInt();
    int ended = 0;
    // The loop ends on the first tick the blink is disarmed, or after 100 ticks if it never ends.
    for (int tick = 1; tick <= 100 && ended == 0; ++tick) {
        Ticks(f, 1);
        const int id = f.Window.AnNiu(1)->property(ShownPictureProperty).toInt();
        if (id != shown)
            changes.push_back(tick);
        shown = id;
        if (!f.Window.Pump.ChatBlink.Flag)
            ended = tick;
    }
    // One change every 8 ticks, 400 ms at 50 ms a tick, for the eight blinks; the schedule ends 8
    // ticks after the last change.
    EXPECT_EQ(changes, (std::vector<int>{8, 16, 24, 32, 40, 48, 56, 64}));
    EXPECT_EQ(ended, 72);
    EXPECT_EQ(shown, 152) << "聊天, not its lit look";
}

} // namespace
