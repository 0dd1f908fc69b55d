// Start-up through a scripted SOCKS 5 peer (exact bytes), and the fields that cannot be sent.
#include "FoundationFixture.h"
#include "TestWait.h"
#include "app/Pump.h"
#include "wire/Commands.h"

using namespace tolvane::app;

namespace
{

// Builds a byte string from small integers, so wire bytes can be written out literally.
QByteArray Raw(std::initializer_list<int> bytes)
{
    QByteArray out;
    for (int b : bytes)
        out.append(char(b));
    return out;
}

class Proxy : public FoundationTest
{
protected:
    // A $-separated launch line; server fills the third field, and proxyPort, user and password
    // fill the last three, with the proxy host fixed at 127.0.0.1.
    QString ProxyLine(quint16 proxyPort, const QString& server, const QString& user,
                      const QString& password) const
    {
        return QStringLiteral("alice$s3cret$%1$6000$一号房间$5$127.0.0.1$%2$%3$%4$")
            .arg(server)
            .arg(proxyPort)
            .arg(user, password);
    }
};

TEST_F(Proxy, HandshakeInPiecesThenTheLoginAndTheFirstPacketOfTheSameRead)
{
    HallStandIn hall;
    LoopbackServer proxy;
    MainForm f;
    f.CommandLine = ProxyLine(proxy.port(), "10.1.2.3", "ab", "xyz");
    f.Form_Load();
    ASSERT_FALSE(exits_.Exited());
    EXPECT_TRUE(f.Lobby.Launch.ProxyPassword.isEmpty()) << "the password lives on in the transport";

    // The greeting offers methods 0 and 2, four bytes in all.
    ASSERT_TRUE(WaitFor([&] { return proxy.received().size() == 4; }));
    EXPECT_EQ(proxy.received(), Raw({5, 2, 0, 2}));
    // Nothing queued goes into the handshake.
    wire::Packet early;
    // A keep-alive queued mid-handshake; the exact byte counts checked below show it is not sent
    // among the handshake bytes.
    early.SetCommandCode(wire::CmdKeepAlive);
    f.Window.Transport.Queue(early);
    Ticks(f, 3);
    // The method choice one byte at a time: nothing is judged on the first.
    proxy.send(0, Raw({5}));
    // With only one byte of the two-byte choice, the stage stays at GreetingSent.
    ASSERT_TRUE(WaitFor([&] { return f.Window.Transport.ProxyStage() == ProxyGreetingSent; }));
    proxy.send(0, Raw({2}));
    // Method 2 was chosen, so the 8-byte user and password request follows: 4 + 8 bytes received.
    ASSERT_TRUE(WaitFor([&] { return proxy.received().size() == 4 + 8; }));
    EXPECT_EQ(proxy.received().mid(4), Raw({1, 2, 'a', 'b', 3, 'x', 'y', 'z'}));
    proxy.send(0, Raw({1, 0}));
    ASSERT_TRUE(WaitFor([&] { return proxy.received().size() == 12 + 10; }));
    EXPECT_EQ(proxy.received().mid(12), Raw({5, 1, 0, 1, 10, 1, 2, 3, 23, 112}));

    // The connect reply and the server's first packet arrive together.
    wire::Packet result;
    // Byte 11 is set to 20, which is read back below as the countdown length.
    result.SetCommandCode(wire::CmdLoginResult);
    result.SetU8(11, 20);
    result.SetU8(15, 1);
    // The 10-byte connect reply and the whole 272-byte packet go out in one send.
    proxy.send(0, Raw({5, 0, 0, 1, 127, 0, 0, 1, 0x1F, 0x90}) +
                      QByteArray(reinterpret_cast<const char*>(result.data()), 272));
    // After the 22 handshake bytes, the client sends its login packet.
    ASSERT_TRUE(WaitFor([&] { return proxy.received().size() == 22 + 272; }));
    EXPECT_EQ(PacketOf(proxy.received().mid(22), 0), f.LoginPacket);
    EXPECT_TRUE(f.Window.Transport.PacketMode());
    EXPECT_EQ(f.Window.Sysmsg(0)->List(0), QStringLiteral("连接代理服务器成功！"));
    ASSERT_TRUE(WaitFor([&] { return !hall.codes().empty(); }));
    EXPECT_EQ(hall.codes().back(), 771u);
    // Only the packet's 272 bytes reach the receive ring; none of the 10 reply bytes do.
    ASSERT_EQ(f.Window.Transport.UnreadBytes(), wire::PacketSize)
        << "a byte of the reply reached the ring";
    // Two ticks dispatch the packet from the ring.
    Ticks(f, 2);
    EXPECT_TRUE(f.Window.Table.SeatedActive) << "the login result was cut from the right byte";
    EXPECT_EQ(f.Window.Table.CountdownLength, 20);
}

TEST_F(Proxy, ARefusalClosesFirstAndSaysWhy)
{
    HallStandIn hall;
    LoopbackServer proxy;
    MainForm f;
    // "wrong" is five bytes, so the auth request is 1 + 1 + 2 + 1 + 5 = 10 bytes.
    f.CommandLine = ProxyLine(proxy.port(), "10.1.2.3", "ab", "wrong");
    f.Form_Load();
    ASSERT_TRUE(WaitFor([&] { return proxy.received().size() == 4; }));
    proxy.send(0, Raw({5, 2}));
    ASSERT_TRUE(WaitFor([&] { return proxy.received().size() == 4 + 10; }));
    // Auth version 1 with a nonzero status: a refusal.
    proxy.send(0, Raw({1, 1}));
    // Exactly one message box appears, the connection is down, and the proxy sees its socket
    // closed.
    ASSERT_TRUE(WaitFor([&] { return boxes_.Count() == 1; }));
    EXPECT_EQ(boxes_.Entries()[0].text, QStringLiteral("代理服务器用户验证失败！"));
    EXPECT_FALSE(f.Window.Transport.Connected());
    EXPECT_TRUE(WaitFor([&] { return proxy.closed(); }));
}

TEST_F(Proxy, FieldsThatCannotBeSentEndStartUpWithAMessage)
{
    // Each case has one field that cannot be encoded: a user in Chinese characters, a
    // 256-character password, an octet over 255, and a host with a space.
    const struct {
        const char* server;
        QString user;
        QString password;
    } cases[] = {
        {"10.1.2.3", QStringLiteral("张三"), QStringLiteral("pw")},
        {"10.1.2.3", QStringLiteral("bob"), QString(256, u'p')},
        {"10.1.2.300", QStringLiteral("bob"), QStringLiteral("pw")},
        {"game host", QStringLiteral("bob"), QStringLiteral("pw")},
    };
    HallStandIn hall;
    LoopbackServer proxy;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        // Fresh recorders in each case, so each case's exit and its single message are counted on
        // their own.
        platform::ExitRecorder exits;
        platform::MessageBoxRecorder boxes;
        MainForm f;
        f.CommandLine = ProxyLine(proxy.port(), QString::fromUtf8(c.server), c.user, c.password);
        f.Form_Load();
        EXPECT_TRUE(exits.Exited());
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_FALSE(boxes.Entries()[0].text.isEmpty());
    }
    // Start-up ends before connecting in every case, so the shared proxy never accepts a
    // connection.
    EXPECT_EQ(proxy.connections(), 0) << "nothing reached the proxy";
}

} // namespace
