/*
 * Test scaffolding for the app-level tests: a message window standing in for the hall and
 * recording what is posted to it, a localhost TCP server that records each connection's bytes and
 * close, and a gtest fixture that points the program's environment at a temporary directory and
 * fixes the screen size. ConnectTo and Ticks drive a MainForm against these, and PacketOf cuts one
 * fixed-size packet out of a recorded byte stream.
 */
#include "FoundationFixture.h"

#include "TestWait.h"
#include "app/Pump.h"
#include "platform/WindowMessages.h"
#include "table/PumpTimer.h"

using namespace tolvane::app;

HallStandIn::HallStandIn()
{
    QObject::connect(&window_, &MessageWindow::messageReceived, &window_,
                     [this](quint32 msg, quint32 wParam, quint32) {
                         // System commands are kept by their wParam, every other message by its
                         // code.
                         if (msg == WM_SYSCOMMAND)
                             system_.push_back(wParam);
                         else
                             codes_.push_back(msg);
                     });
    window_.listen(QStringLiteral("Vexo山庄"), nullptr);
}

LoopbackServer::LoopbackServer()
{
    // Port 0 lets the system pick a free port, which port() reports.
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = server_.nextPendingConnection()) {
            // The index is taken before anything is appended, and all four vectors grow together,
            // so one index addresses the same connection in each; atClose stays -1 until the
            // close.
            const std::size_t i = received_.size();
            sockets_.emplace_back(s);
            received_.emplace_back();
            closed_.push_back(false);
            atClose_.push_back(-1);
            QObject::connect(s, &QTcpSocket::readyRead, this,
                             [this, s, i] { received_[i] += s->readAll(); });
            QObject::connect(s, &QTcpSocket::disconnected, this, [this, s, i] {
                // Bytes still buffered are read before the close is marked, so the count at close
                // includes them.
                received_[i] += s->readAll();
                closed_[i] = true;
                atClose_[i] = int(received_[i].size());
            });
        }
    });
}

LoopbackServer::~LoopbackServer()
{
    // Cuts the sockets' signals to this object, so no lambda capturing this runs after
    // destruction.
    for (QTcpSocket* s : sockets_)
        if (s)
            s->disconnect(this);
}

void LoopbackServer::send(int connection, const QByteArray& bytes)
{
    // A socket already deleted leaves its QPointer null and is skipped; at() throws on an index
    // past the last connection.
    if (QTcpSocket* s = sockets_.at(std::size_t(connection)))
        s->write(bytes);
}

void LoopbackServer::dropClient(int connection)
{
    if (QTcpSocket* s = sockets_.at(std::size_t(connection)))
        s->disconnectFromHost();
}

void FoundationTest::SetUp()
{
    ASSERT_TRUE(dir_.isValid());
    qputenv("TOLVANE_IPC_DIR", dir_.path().toUtf8());
    qputenv("TOLVANE_HOME", dir_.path().toUtf8());
    qputenv("TOLVANE_NO_SOUND", "1");
    qputenv("TOLVANE_SCREEN", "1024x768");
}

void FoundationTest::TearDown()
{
    // Only the screen size is unset; the other variables stay set for later tests.
    qunsetenv("TOLVANE_SCREEN");
}

QString FoundationTest::PlayerLine(quint16 port, int proxyKind) const
{
    // Fields are separated by '$'; the port and proxy kind fill the two placeholders.
    return QStringLiteral("alice$s3cret$127.0.0.1$%1$一号房间$%2$$0$$$").arg(port).arg(proxyKind);
}

bool FoundationTest::ConnectTo(MainForm& f, LoopbackServer& server)
{
    f.Window.Winsock1->SetRemoteHost(QStringLiteral("127.0.0.1"));
    f.Window.Winsock1->SetRemotePort(server.port());
    f.Window.Winsock1->Connect();
    // Waits for both sides: the client's socket connected and the server's accepted connection.
    return WaitFor([&] {
        return f.Window.Winsock1->State() == platform::Winsock::sckConnected &&
               server.connections() > 0;
    });
}

void FoundationTest::Ticks(MainForm& f, int n)
{
    // Ticks are driven here, not by the timer the tick restarts; a doze the tick began is
    // dropped, not counted by the stop.
    for (int i = 0; i < n; ++i) {
        PumpTick(f);
        f.Window.Pump.DozeTicks = 0;
        StopPump(f.Window);
    }
}

// Packet n starts at byte n * PacketSize, so index 2 reads bytes 2 * PacketSize up to 3 *
// PacketSize - 1.
wire::Packet PacketOf(const QByteArray& bytes, int index)
{
    wire::Packet p;
    for (std::size_t i = 0; i < wire::PacketSize; ++i)
        p.bytes[i] =
            std::uint8_t(bytes.at(qsizetype(index) * qsizetype(wire::PacketSize) + qsizetype(i)));
    return p;
}
