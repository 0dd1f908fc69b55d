// vexo-hall seats the real client, which logs in to a loopback server in this test; then the
// test speaks to the client as the hall would.
#include "TestWait.h"
#include "platform/WindowMessages.h"
#include "wire/Commands.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <csignal>
#include <deque>
#include <gtest/gtest.h>

namespace
{

// Every packet is this many bytes: PacketAt slices by it, a complete login is one packet, and
// login plus leave is exactly two.
constexpr int PacketBytes = 272;

// Everything one accepted connection sent, in arrival order. bytesAtClose stays -1 while the peer
// is connected and is frozen at the byte count when it closes.
struct Connection {
    QByteArray bytes;
    bool closed = false;
    int bytesAtClose = -1;
    // The hall's own questions (the table list, the account) come on connections of their own.
    bool fromHall() const { return bytes.size() > 3 && (bytes.at(3) == wire::CmdTableListRequest || bytes.at(3) == wire::CmdAccountQuestion); }
};

// Listens on a free loopback port and only records. It never writes, so every byte it holds came
// from the hall or the client.
class GameServerStandIn : public QObject
{
public:
    GameServerStandIn()
    {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            // Drains all pending sockets. Each socket's slots capture its index i into
            // connections, and appending to a deque leaves earlier elements in place.
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                const std::size_t i = connections.size();
                connections.emplace_back();
                connect(s, &QTcpSocket::readyRead, this,
                        [this, s, i] { connections[i].bytes += s->readAll(); });
                connect(s, &QTcpSocket::disconnected, this, [this, s, i] {
                    // Reads what came with the close before marking it, so bytesAtClose also
                    // counts a packet sent just before disconnecting.
                    connections[i].bytes += s->readAll();
                    connections[i].closed = true;
                    connections[i].bytesAtClose = int(connections[i].bytes.size());
                });
            }
        });
    }
    ~GameServerStandIn() override
    {
        // Sockets are children of server_ and close while it is destroyed. Unhooking them first
        // keeps their disconnected slot from running on this half-destroyed object.
        for (QTcpSocket* s : server_.findChildren<QTcpSocket*>())
            s->disconnect(this);
    }
    quint16 port() const { return server_.serverPort(); }
    // The client's connection i (the hall's are skipped), once it has brought bytes.
    const Connection* client(std::size_t i) const
    {
        for (const Connection& c : connections)
            if (c.bytes.size() > 3 && !c.fromHall() && i-- == 0)
                return &c;
        return nullptr;
    }
    bool has(std::size_t i, int bytes) const
    {
        const Connection* c = client(i);
        return c && c->bytes.size() >= bytes;
    }

    std::deque<Connection> connections;

private:
    QTcpServer server_;
};

// Index 1 covers bytes 272 to 543. mid returns fewer bytes while the packet is still incomplete.
QByteArray PacketAt(const QByteArray& bytes, int index)
{
    return bytes.mid(qsizetype(index) * PacketBytes, PacketBytes);
}

TEST(HallAndClient, LogsInLeavesAndComesBackWithTheSameLogin)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Set in this process as well as in the hall's environment, so the window lookups below use
    // the same directory as the hall and client.
    qputenv("TOLVANE_IPC_DIR", dir.path().toUtf8());
    GameServerStandIn server;

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Offscreen, so the hall and client need no display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TOLVANE_IPC_DIR"), dir.path());
    env.insert(QStringLiteral("TOLVANE_HOME"), dir.path());
    env.insert(QStringLiteral("TOLVANE_NO_SOUND"), QStringLiteral("1"));
    QProcess hall;
    hall.setProcessEnvironment(env);
    hall.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList log;
    QByteArray pending;
    // Keeps only complete lines. A partial line waits in pending for the next read.
    QObject::connect(&hall, &QProcess::readyReadStandardOutput, [&] {
        pending += hall.readAllStandardOutput();
        qsizetype nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            log << QString::fromUtf8(pending.left(nl));
            pending.remove(0, nl + 1);
        }
    });
    hall.start(QStringLiteral(VEXO_HALL_PATH),
               {QStringLiteral("--auto-seat"), QStringLiteral("--server"),
                QStringLiteral("127.0.0.1:%1").arg(server.port()), QStringLiteral("--account"),
                QStringLiteral("alice"), QStringLiteral("--credential"), QStringLiteral("s3cret"),
                QStringLiteral("--client"), QStringLiteral(TOLVANE_PATH)});
    ASSERT_TRUE(hall.waitForStarted());
    const auto logged = [&log](const char* line) { return log.contains(QString::fromUtf8(line)); };
    qint64 clientPid = 0;
    // Runs on every exit, including an ASSERT that returns early. It sends SIGTERM to the client
    // by the pid the hall logged, then stops the hall.
    struct Cleanup {
        QProcess& hall;
        qint64& pid;
        ~Cleanup()
        {
            if (pid > 0)
                ::kill(pid_t(pid), SIGTERM);
            hall.terminate();
            hall.waitForFinished(5000);
        }
    } cleanup{hall, clientPid};

    // The login, straight after the connection.
    ASSERT_TRUE(WaitFor([&] { return server.has(0, PacketBytes); }, SlowStartMs))
        << qPrintable(log.join(u'\n'));
    const QByteArray login = PacketAt(server.client(0)->bytes, 0);
    // Layout as checked: command 18 at byte 3, the account zero-padded to 16 bytes at offset 16, 7
    // credential bytes ("s3cret" and its terminating zero) at offset 32, and zeros to the end.
    EXPECT_EQ(login.at(3), 18);
    EXPECT_EQ(login.mid(16, 16), QByteArray("alice").leftJustified(16, '\0'));
    EXPECT_EQ(login.mid(32, 7), QByteArray("s3cret", 7));
    EXPECT_EQ(login.mid(39).count('\0'), PacketBytes - 39);
    ASSERT_TRUE(WaitFor([&] {
        return logged("hall: received 22 connecting") &&
               logged("hall: received 771 connected/accepted");
    }));
    // If several starts were logged, the last one wins.
    for (const QString& line : log) {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("client started \\(pid (\\d+)\\)")).match(line);
        if (m.hasMatch())
            clientPid = m.captured(1).toLongLong();
    }
    EXPECT_GT(clientPid, 0);
    EXPECT_FALSE(log.join(u'\n').contains(QStringLiteral("s3cret"))) << "the hall masks it";

    // The hall says leave: the notice reaches the server before the socket closes.
    const WindowHandle client = FindWindowA(QStringLiteral("Tolvane"));
    ASSERT_TRUE(client.valid());
    ASSERT_TRUE(PostMessageA(client, 1024, 0, 0));
    ASSERT_TRUE(WaitFor([&] { return server.client(0)->closed; }, SlowStartMs));
    // Exactly login plus leave, which also makes PacketAt(…, 1) below a full packet.
    ASSERT_EQ(server.client(0)->bytesAtClose, 2 * PacketBytes);
    // The expected leave packet: command 16 at byte 3, byte 14 set to 1, every other byte zero.
    QByteArray leave(PacketBytes, '\0');
    leave[3] = 16;
    leave[14] = 1;
    EXPECT_EQ(PacketAt(server.client(0)->bytes, 1), leave);

    // Connect again: the same login on a new connection.
    ASSERT_TRUE(PostMessageA(FindWindowA(QStringLiteral("Tolvane")), 22, 0, 0));
    ASSERT_TRUE(WaitFor([&] { return server.has(1, PacketBytes); }, SlowStartMs));
    // A new connection whose first packet matches the first login byte for byte. Stale connections
    // are not reused.
    EXPECT_EQ(PacketAt(server.client(1)->bytes, 0), login);
    EXPECT_FALSE(server.client(1)->closed);
}

} // namespace
