/*
 * Exercises the Winsock wrapper against a loopback QTcpServer: the state it reports through
 * connect, send, receive and close, how it reports the peer closing, and a refused connection.
 * Server listens on a free port and hands out the accepted peer socket, which each test holds in a
 * unique_ptr. ConnectTo points the Winsock at that port and starts a connection that completes
 * asynchronously, so the tests poll with WaitFor.
 */
#include "platform/Winsock.h"

#include "TestWait.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <memory>

using platform::Winsock;

namespace
{

struct Server {
    Server() { EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0)); }
    QTcpSocket* Accept()
    {
        // Waits up to 5000 ms only when nothing is queued yet, and returns null if no client
        // arrived in that time.
        if (!server.hasPendingConnections() && !server.waitForNewConnection(5000))
            return nullptr;
        return server.nextPendingConnection();
    }
    QTcpServer server;
};

void ConnectTo(Winsock& sock, const Server& s)
{
    sock.SetRemoteHost(QStringLiteral("127.0.0.1"));
    sock.SetRemotePort(s.server.serverPort());
    ASSERT_TRUE(sock.Connect());
}

} // namespace

TEST(Winsock, StatesThroughConnectSendReceiveAndClose)
{
    Server server;
    Winsock sock;
    EXPECT_EQ(sock.State(), Winsock::sckClosed);
    ConnectTo(sock, server);
    // Connect returns before the connection is made, so right after it the state is one of the two
    // in-progress ones.
    EXPECT_TRUE(sock.State() == Winsock::sckResolvingHost ||
                sock.State() == Winsock::sckConnecting);
    EXPECT_FALSE(sock.Connect()) << "connecting twice is refused";
    ASSERT_TRUE(WaitFor([&] { return sock.State() == int(Winsock::sckConnected); }));
    std::unique_ptr<QTcpSocket> peer(server.Accept());
    ASSERT_TRUE(peer);

    ASSERT_TRUE(sock.SendData(QByteArray("\x00\x01\x02", 3)));
    ASSERT_TRUE(WaitFor([&] { return peer->bytesAvailable() == qint64(3); }));
    EXPECT_EQ(peer->readAll(), QByteArray("\x00\x01\x02", 3));

    QSignalSpy arrival(&sock, &Winsock::DataArrival);
    peer->write(QByteArray(600, 'x'));
    peer->flush();
    // The 600 bytes may come in several reads, so the test waits for the running total rather than
    // for a single DataArrival signal.
    ASSERT_TRUE(WaitFor([&] { return sock.BytesReceived() == qint64(600); }));
    EXPECT_GE(arrival.count(), 1);
    EXPECT_EQ(sock.GetData().size(), 600);
    // GetData hands over the buffered bytes and empties the buffer, so the count drops from 600 to
    // 0.
    EXPECT_EQ(sock.BytesReceived(), 0);

    sock.Close();
    EXPECT_EQ(sock.State(), Winsock::sckClosed);
    EXPECT_FALSE(sock.SendData(QByteArray("x")));
    ASSERT_TRUE(WaitFor([&] { return peer->state() == QAbstractSocket::UnconnectedState; }));
}

TEST(Winsock, PeerCloseIsReportedAndReconnectWorksAfterClose)
{
    Server server;
    Winsock sock;
    ConnectTo(sock, server);
    ASSERT_TRUE(WaitFor([&] { return sock.State() == int(Winsock::sckConnected); }));
    std::unique_ptr<QTcpSocket> peer(server.Accept());
    ASSERT_TRUE(peer);
    QSignalSpy closed(&sock, &Winsock::Closed);
    peer->write("last");
    peer->flush();
    peer->disconnectFromHost();
    ASSERT_TRUE(WaitFor([&] { return closed.count() == 1; }));
    // After the peer closes, the socket stays in sckClosing and keeps the unread bytes until Close
    // is called.
    EXPECT_EQ(sock.State(), Winsock::sckClosing);
    EXPECT_EQ(sock.GetData(), QByteArray("last")) << "data sent before the close is kept";
    EXPECT_FALSE(sock.Connect()) << "a closing socket must be closed first";

    sock.Close();
    ASSERT_TRUE(sock.Connect());
    ASSERT_TRUE(WaitFor([&] { return sock.State() == int(Winsock::sckConnected); }));
}

TEST(Winsock, RefusedConnectionIsAnError)
{
    quint16 port = 0;
    {
        Server gone;
        // The server is destroyed when this block ends, so nothing listens on the port it had and
        // the connection is refused.
        port = gone.server.serverPort();
    }
    Winsock sock;
    QSignalSpy errors(&sock, &Winsock::ErrorOccurred);
    sock.SetRemoteHost(QStringLiteral("127.0.0.1"));
    sock.SetRemotePort(port);
    ASSERT_TRUE(sock.Connect());
    ASSERT_TRUE(WaitFor([&] { return sock.State() == int(Winsock::sckError); }));
    EXPECT_EQ(errors.count(), 1);
    sock.Close();
    EXPECT_EQ(sock.State(), Winsock::sckClosed);
}
