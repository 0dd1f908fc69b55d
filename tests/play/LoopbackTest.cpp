// The life of a hand over a real loopback connection: a scripted server in the test talks to
// the table window through its socket and pump, and checks every packet the client sends.
#include "PlayFixture.h"
#include "TestWait.h"
#include "net/PacketTransport.h"
#include "platform/MessageWindow.h"
#include "play/TurnButtons.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace tolvane::play;

using namespace rules;

namespace
{

// Plays the server's side over one accepted connection: it adds the session token to every packet
// it sends and reads the client's packets one fixed-size block at a time.
class ScriptedServer
{
public:
    ScriptedServer() { EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0)); }
    std::uint16_t Port() const { return server_.serverPort(); }

    bool Accept()
    {
        // WaitFor keeps the event loop running, so the client's connect can complete while the
        // server waits for it.
        if (!WaitFor([&] { return server_.hasPendingConnections(); }))
            return false;
        peer_ = server_.nextPendingConnection();
        return peer_ != nullptr;
    }
    void Send(const wire::Packet& p)
    {
        wire::Packet out = p;
        out[260] = 0x21; // the session token
        out[261] = 0x43;
        peer_->write(reinterpret_cast<const char*>(out.data()), qint64(out.size()));
    }
    // The next packet the client sends; false when none arrives in time.
    bool Receive(wire::Packet& p)
    {
        // Waits until a whole packet is buffered, so a packet split across reads is never copied
        // half done.
        if (!WaitFor([&] { return peer_->bytesAvailable() >= qint64(wire::PacketSize); }))
            return false;
        const QByteArray bytes = peer_->read(qint64(wire::PacketSize));
        std::copy(bytes.begin(), bytes.end(), p.bytes.begin());
        return true;
    }
    bool Silent() const { return peer_->bytesAvailable() == 0; }

private:
    QTcpServer server_;
    QTcpSocket* peer_ = nullptr;
};

// Builds the packet the client is expected to send: the command code plus single bytes at the
// given offsets, every other byte left as a default Packet has it.
wire::Packet Expected(std::uint8_t code, std::initializer_list<std::pair<int, int>> fields)
{
    wire::Packet p;
    p.SetCommandCode(code);
    for (auto [offset, value] : fields)
        p[std::size_t(offset)] = std::uint8_t(value);
    return p;
}

} // namespace

TEST_F(PlayTable, AHandOverALoopbackConnection)
{
    QWidget hallWindow;
    MessageWindow hall;
    // A named message window that records each message the table sends it; the last checks look
    // for two of them.
    ASSERT_TRUE(hall.listen(QStringLiteral("Vexo山庄"), &hallWindow));
    std::vector<quint32> hallMessages;
    QObject::connect(&hall, &MessageWindow::messageReceived,
                     [&](quint32 msg, quint32, quint32) { hallMessages.push_back(msg); });

    ScriptedServer server;
    // The client sends this packet first once connected, and the server's first Receive must get
    // exactly these bytes.
    f.LoginPacket.SetCommandCode(18);
    f.LoginPacket[16] = 'a';
    f.LoginPacket[17] = 'l';
    f.LoginPacket[32] = 'x';
    f.Window.Transport.SetPacketMode(true);
    f.Window.Winsock1->SetRemoteHost(QStringLiteral("127.0.0.1"));
    f.Window.Winsock1->SetRemotePort(server.Port());
    ASSERT_TRUE(f.Window.Winsock1->Connect());
    f.Window.TimerBong->start();
    // Starting TimerBong and arming the pump's Connecting step lets the window send the login on
    // its own once the socket is up.
    f.Window.Pump.Connecting.Arm();
    ASSERT_TRUE(server.Accept());

    wire::Packet got;
    ASSERT_TRUE(server.Receive(got));
    EXPECT_EQ(got, f.LoginPacket);

    server.Send(LoginResultPacket(1, 20));
    const char* names[] = {"alice", "bob", "carol", "dave"};
    for (int i = 0; i < 4; ++i) {
        SeatedPlayer s;
        // Seat flags 1, 2, 4 and 8, one bit per player.
        s.flag = 1 << i;
        s.account = names[i];
        s.nickname = names[i];
        server.Send(PlayerInfoPacket(1, s));
    }
    const std::vector<CardWord> hand = {MakeCard(Spades, 9, 44), MakeCard(Clubs, 9, 18),
                                        MakeCard(Hearts, 12, 36), MakeCard(Diamonds, 6, 2),
                                        MakeCard(Hearts, 4, 26)};
    server.Send(HandStartPacket(1, hand, {2, 4, 8}, {5, 5, 5}));
    server.Send(TurnPacket(1, 1, 1, {}, 0, 0, 0, 1)); // the user leads
    ASSERT_TRUE(WaitFor([&] { return f.Window.Table.OwnTurn && f.Window.Table.PlayPending; }));
    EXPECT_TRUE(f.Window.Table.SeatedActive);
    EXPECT_EQ(f.Window.Transport.SessionToken[0], 0x21);
    EXPECT_EQ(f.Window.Table.Seats[3].Account, QStringLiteral("dave"));
    EXPECT_TRUE(f.Window.Table.MustLead);

    // The pair of nines, slots 1 and 2 after the sort (Q♥, 9♠, 9♣, 6♦, 4♥).
    ASSERT_EQ(RankOf(f.Window.Table.Seats[0].Hand[1]), 9);
    QTest::mouseClick(Card(1), Qt::LeftButton);
    QTest::mouseClick(Card(2), Qt::LeftButton);
    QTest::mousePress(Card(1), Qt::RightButton);
    ASSERT_TRUE(server.Receive(got));
    // Command 7 with byte 17 as the number of cards, byte 18 as their type and, from byte 20, the
    // card ids 44 and 18 of the two nines dealt above.
    EXPECT_EQ(got, Expected(7, {{6, 1}, {15, 2}, {17, 2}, {18, Pair}, {20, 44}, {21, 18}}));
    // Five cards dealt and two played leave three.
    EXPECT_EQ(f.Window.Table.Seats[0].HandCount, 3);

    // The echo, two plays and a pass; the turn comes back to the user.
    server.Send(TurnPacket(1, 2, 0, {MakeCard(Spades, 9, 44), MakeCard(Clubs, 9, 18)}, Pair));
    server.Send(
        TurnPacket(2, 4, 0, {MakeCard(Spades, 10, 47), MakeCard(Hearts, 10, 34)}, Pair, 20));
    server.Send(TurnPacket(4, 8, 0));
    server.Send(
        TurnPacket(8, 1, 0, {MakeCard(Spades, 16, 51), MakeCard(Hearts, 16, 38)}, Pair, 20));
    ASSERT_TRUE(
        WaitFor([&] { return f.Window.Table.OwnTurn && f.Window.Operation(2)->isVisible(); }));
    EXPECT_EQ(f.Window.Table.LastPlayType, Pair);
    // The seat holding flag 8 played two of its five cards.
    EXPECT_EQ(f.Window.Table.Seats[3].HandCount, 3);
    EXPECT_EQ(f.Window.lab_fenshu->Caption(), QStringLiteral("20"));

    QTest::mouseClick(f.Window.Operation(PassButton), Qt::LeftButton);
    ASSERT_TRUE(server.Receive(got));
    // Byte 15 set to 1 with no cards marks a pass.
    EXPECT_EQ(got, Expected(7, {{6, 1}, {15, 1}}));

    // Nothing else leaves: no keep-alive during the hand, no second answer.
    server.Send(TurnPacket(1, 2, 0));
    // This turn packet moves the turn from the user's flag 1 to flag 2.
    ASSERT_TRUE(WaitFor([&] { return !f.Window.Table.OwnTurn; }));
    // The send step drops its flag a tick after the last packet left.
    ASSERT_TRUE(WaitFor([&] {
        return f.Window.Transport.QueuedBytes() == 0 && !f.Window.Pump.SendPending.Flag &&
               server.Silent();
    }));
    EXPECT_TRUE(server.Silent());
    EXPECT_NE(std::find(hallMessages.begin(), hallMessages.end(), 1127u), hallMessages.end());
    EXPECT_NE(std::find(hallMessages.begin(), hallMessages.end(), 0x303u), hallMessages.end());
}
