/*
 * Tests the transport's two rings. Received bytes are appended in any size of piece but are taken
 * back only as whole packets. Queued packets come back in order, each with the callback, if any,
 * that was given when it was queued. The Rings fixture connects the PacketQueued signal to a pump
 * schedule, so a test can see queueing arm the send side. Further tests cover the packet log
 * hiding a login's credential bytes, a 1,000-packet burst through a real loopback socket drained
 * one packet per pump tick, and what Connect keeps or drops from each ring.
 */
#include "net/PacketTransport.h"

#include "TestWait.h"
#include "app/MainForm.h"
#include "app/Pump.h"
#include "net/PacketLog.h"
#include "platform/ExitRecorder.h"
#include "table/PumpTimer.h"
#include "wire/ClientMessages.h"
#include "wire/Commands.h"
#include "wire/Text.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace tolvane::app;

namespace
{

// Puts the same mark at byte 100 and at byte 271, the byte the split tests deliver last, so
// packets with different marks differ and a packet cut short before its end lacks its final mark.
wire::Packet Numbered(std::uint8_t command, std::uint8_t mark)
{
    wire::Packet p;
    p.SetCommandCode(command);
    p.SetU8(100, mark);
    p.SetU8(271, mark);
    return p;
}

// Views bytes [from, to) of the packet; the default range is the whole packet, so Span(p, 271) is
// just its last byte.
std::span<const std::uint8_t> Span(const wire::Packet& p, std::size_t from = 0,
                                   std::size_t to = wire::PacketSize)
{
    return {p.data() + from, to - from};
}

struct Rings : ::testing::Test {
    Rings()
    {
        // Queue emits PacketQueued, and this slot arms the schedule; the tests see that as Flag
        // set and Ticks zeroed.
        QObject::connect(t.get(), &PacketTransport::PacketQueued, [this] { send.Arm(); });
    }
    std::unique_ptr<PacketTransport> t = std::make_unique<PacketTransport>();
    // Starts unarmed with zero ticks, so a set Flag can only come from Arm.
    PumpSchedule send{false, 0, 1};
};

} // namespace

TEST_F(Rings, PacketSplitOverArrivalsIsTakenWhenComplete)
{
    const wire::Packet in = Numbered(6, 1);
    wire::Packet out;
    // Offsets 0 to 99, then 100 to 270: 271 bytes in the ring, one short of a packet, so
    // TakeReceived must refuse until the final byte arrives.
    ASSERT_TRUE(t->AppendReceived(Span(in, 0, 100)));
    ASSERT_TRUE(t->AppendReceived(Span(in, 100, 271)));
    EXPECT_FALSE(t->TakeReceived(out)) << "271 bytes are not a packet";
    ASSERT_TRUE(t->AppendReceived(Span(in, 271)));
    ASSERT_TRUE(t->TakeReceived(out));
    EXPECT_EQ(out, in);
    // Taking the packet consumes all its bytes, leaving nothing unread.
    EXPECT_EQ(t->UnreadBytes(), 0u);
}

TEST_F(Rings, ThreePacketsInOneArrivalAreReadAsThree)
{
    // Three packets joined into one append must come back as three, in order, and then none.
    std::vector<std::uint8_t> burst;
    for (std::uint8_t m = 1; m <= 3; ++m) {
        const wire::Packet p = Numbered(6, m);
        burst.insert(burst.end(), p.bytes.begin(), p.bytes.end());
    }
    ASSERT_TRUE(t->AppendReceived(burst));
    for (std::uint8_t m = 1; m <= 3; ++m) {
        wire::Packet out;
        ASSERT_TRUE(t->TakeReceived(out));
        EXPECT_EQ(out, Numbered(6, m));
    }
    wire::Packet out;
    EXPECT_FALSE(t->TakeReceived(out));
}

TEST_F(Rings, PacketsWrapAroundBothRings)
{
    // Run 127 packets through, then a packet that ends exactly at the wrap and two after it.
    for (int round = 0; round < 130; ++round) {
        // Each round appends in a 5-byte piece and then the rest, so one append can straddle the
        // wrap, and also queues and takes, so the read and write positions of both rings advance
        // one packet per round and pass the ring's end.
        wire::Packet p = Numbered(6, std::uint8_t(round));
        ASSERT_TRUE(t->AppendReceived(Span(p, 0, 5)));
        ASSERT_TRUE(t->AppendReceived(Span(p, 5)));
        wire::Packet got;
        ASSERT_TRUE(t->TakeReceived(got));
        EXPECT_EQ(got, p) << round;
        t->Queue(p);
        wire::Packet sent;
        ASSERT_TRUE(t->TakeQueued(sent));
        EXPECT_EQ(sent, p) << round;
    }
    // Every round drained both rings, so nothing is left in either.
    EXPECT_EQ(t->UnreadBytes(), 0u);
    EXPECT_EQ(t->QueuedBytes(), 0u);
}

TEST_F(Rings, ReceiveRingFullIsReported)
{
    // RingSize - 1 bytes fit, but one more byte is then refused, so the ring holds at most
    // RingSize - 1 bytes.
    const std::vector<std::uint8_t> almost(RingSize - 1, 0xAB);
    ASSERT_TRUE(t->AppendReceived(almost));
    EXPECT_EQ(t->UnreadBytes(), RingSize - 1);
    const std::uint8_t one = 1;
    EXPECT_FALSE(t->AppendReceived({&one, 1}));
}

TEST_F(Rings, PacketsLeaveAsQueuedWithWhatTheirSenderWantsDoneAfter)
{
    // The transport reads no message: a chat packet goes out byte for byte, text or none.
    wire::Packet chat;
    // Filling everything from TextOffset to the end with 0xEE means any reading or trimming of the
    // text would change the bytes sent.
    for (std::size_t i = wire::TextOffset; i < wire::PacketSize; ++i)
        chat[i] = 0xEE;
    chat.SetCommandCode(wire::CmdChat);
    wire::Packet empty;
    empty.SetCommandCode(wire::CmdChat);
    // Ticks is set to 5 before Queue so the check below shows that queueing resets it through Arm.
    send.Ticks = 5;
    t->Queue(chat);
    EXPECT_TRUE(send.Flag);
    EXPECT_EQ(send.Ticks, 0);
    int ran = 0;
    // The callback counts its calls and returns true; two packets are now queued, 2 × PacketSize
    // bytes.
    t->Queue(empty, [&ran] { return ++ran > 0; });
    EXPECT_EQ(t->QueuedBytes(), 2 * wire::PacketSize);

    wire::Packet sent;
    PacketTransport::AfterWritten then;
    // TakeQueued hands back the callback stored with the packet; a packet queued without one gives
    // an empty callback.
    ASSERT_TRUE(t->TakeQueued(sent, &then));
    EXPECT_EQ(sent, chat);
    EXPECT_FALSE(then) << "nothing asked for";
    ASSERT_TRUE(t->TakeQueued(sent, &then));
    EXPECT_EQ(sent, empty);
    ASSERT_TRUE(then);
    EXPECT_EQ(ran, 0) << "taken is not written: the pump runs it";
    EXPECT_TRUE(then());
    EXPECT_EQ(ran, 1);

    // A send ring emptied unwritten drops what was to follow its packets.
    t->Queue(empty, [&ran] { return ++ran > 0; });
    // Restart empties the send ring while the packet and its callback are unsent; the next take
    // yields only the chat packet with no callback, and ran stays 1.
    t->Restart();
    t->Queue(chat);
    ASSERT_TRUE(t->TakeQueued(sent, &then));
    EXPECT_FALSE(then);
    EXPECT_EQ(ran, 1);
}

TEST(PacketLog, LineFormatAndNoCredential)
{
    wire::Packet login;
    login.SetCommandCode(18);
    login.SetU8(16, 'u');
    login.SetU8(32, 's');
    login.SetU8(47, 'x');
    // Command 18 carries 'u' (117) at offset 16 and 's' (115) at offset 32; the logged line must
    // show the first byte and not the second.
    const QByteArray line = PacketLogLine(login, PacketDirection::Sent);
    EXPECT_TRUE(line.startsWith(wire::EncodeAnsi(QStringLiteral("发送指令：")) + "0 0 0 18 "));
    // 272 spaces, as many as a packet has bytes.
    EXPECT_EQ(line.count(' '), 272);
    EXPECT_FALSE(line.contains(" 115 ")) << "the credential byte must not be logged";
    EXPECT_TRUE(line.contains(" 117 ")) << "the account stays";

    // A credential of the longest kind a login can carry runs on to the packet's end.
    const std::optional<wire::Packet> longest =
        wire::EncodeLogin({"u", QByteArray(int(wire::PacketSize - 32), 's'), false, {}});
    // This credential fills every byte from offset 32 to the end, so every logged value from 32 on
    // must be 0.
    ASSERT_TRUE(longest);
    // Splitting on spaces gives one entry per byte, with offset i at index i, because the prefix
    // is glued to the first value.
    const QList<QByteArray> bytes = PacketLogLine(*longest, PacketDirection::Sent).split(' ');
    for (std::size_t i = 32; i < wire::PacketSize; ++i)
        EXPECT_EQ(bytes[qsizetype(i)], "0") << "offset " << i; // [0] holds the prefix too

    // The same 115 at offset 32 in a command 6 packet is logged, so the hiding depends on the
    // command.
    wire::Packet turn;
    turn.SetCommandCode(6);
    turn.SetU8(32, 115);
    EXPECT_TRUE(PacketLogLine(turn, PacketDirection::Received).contains(" 115 "));
}

TEST(DataArrival, ABurstBeyondTheRingIsDispatchedInOrderOnePacketPerTick)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    MainForm f;
    f.Window.Transport.SetPacketMode(true);
    f.Window.Winsock1->SetRemoteHost(QStringLiteral("127.0.0.1"));
    f.Window.Winsock1->SetRemotePort(server.serverPort());
    ASSERT_TRUE(f.Window.Winsock1->Connect());
    ASSERT_TRUE(server.waitForNewConnection(5000));
    std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());
    // Waits until the socket reports connected, so the burst is written to a live connection.
    ASSERT_TRUE(WaitFor(
        [&] { return f.Window.Winsock1->State() == int(platform::Winsock::sckConnected); }));

    // 1,000 numbered packets of a command the dispatcher ignores, in one write.
    constexpr int Count = 1000;
    // Each packet carries its index low byte first in bytes 100 and 101; for example, packet 300
    // has 44 and 1.
    QByteArray burst;
    for (int i = 0; i < Count; ++i) {
        wire::Packet p;
        p.SetCommandCode(250);
        p.SetU8(100, std::uint8_t(i & 0xFF));
        p.SetU8(101, std::uint8_t(i >> 8));
        // The whole burst goes out in one write, far more than the ring holds, so the client must
        // take it in pieces.
        burst.append(reinterpret_cast<const char*>(p.data()), qsizetype(p.size()));
    }
    // Created before the write, so an exit while draining ends the wait and fails the check below.
    platform::ExitRecorder exits;
    peer->write(burst);

    std::vector<int> dispatched;
    wire::Packet last;
    // One pump tick per call; a changed ReceivePacket means a new packet was dispatched, and this
    // works because consecutive indexes always differ in byte 100.
    const auto tick = [&] {
        PumpTick(f);
        StopPump(f.Window); // ticks are driven here
        if (f.Window.Transport.ReceivePacket != last) {
            last = f.Window.Transport.ReceivePacket;
            dispatched.push_back(last.U8(100) | last.U8(101) << 8);
        }
        // Checked on every tick: unread bytes stay below RingSize, so the receive ring never fills
        // during the burst.
        EXPECT_LT(f.Window.Transport.UnreadBytes(), RingSize);
        return int(dispatched.size()) == Count || exits.Exited();
    };
    ASSERT_TRUE(WaitFor(tick, 120000)) << dispatched.size() << " of " << Count;
    EXPECT_FALSE(exits.Exited());
    // Every packet was dispatched once, in the order it was sent.
    for (int i = 0; i < Count; ++i)
        ASSERT_EQ(dispatched[std::size_t(i)], i);
    EXPECT_EQ(f.Window.Transport.UnreadBytes(), 0u);
}

TEST_F(Rings, ANewConnectionStartsWithNothingQueuedAndNoPartialPacket)
{
    struct Case {
        const char* what;
        std::size_t inRing;
        bool resume;
        std::uint32_t unreadAfter;
    };
    // Each case leaves inRing bytes of 7s unread. A fresh start drops them all, while a resumed
    // connection keeps whole packets and drops a partial tail: 2 × 272 + 100 bytes becomes 544.
    const Case cases[] = {
        {"a fresh start empties the ring", 2 * wire::PacketSize + 100, false, 0},
        {"a reconnect keeps whole packets", 2 * wire::PacketSize, true, 2 * wire::PacketSize},
        {"a reconnect drops the partial tail", 2 * wire::PacketSize + 100, true,
         2 * wire::PacketSize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new transport for each case keeps ring positions from the previous case out.
        t = std::make_unique<PacketTransport>();
        // Wrap around the end of the ring first, so the cut wraps too.
        for (int i = 0; i < 127; ++i) {
            wire::Packet out;
            ASSERT_TRUE(t->AppendReceived(Span(Numbered(6, 1))));
            ASSERT_TRUE(t->TakeReceived(out));
        }
        ASSERT_TRUE(t->AppendReceived(std::vector<std::uint8_t>(c.inRing, 7)));
        wire::Packet queued = Numbered(24, 1);
        // A packet queued before Connect must be gone after it, in every case.
        t->Queue(queued);

        t->Connect(QStringLiteral("127.0.0.1"), 9, c.resume);
        EXPECT_EQ(t->UnreadBytes(), c.unreadAfter);
        EXPECT_EQ(t->QueuedBytes(), 0u) << "nothing queued before goes ahead of the login";
        // Connect leaves a login pending whether or not it resumes.
        EXPECT_TRUE(t->LoginPending());
        t->Close();
    }
}
