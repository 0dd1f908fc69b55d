// The TLS port: the game in TLS on the server's own poller, what it refuses, its bounds and a
// certificate replaced while players stay.
#include "ScriptedClient.h"
#include "TestCertificates.h"
#include "TestWait.h"
#include "server/GameServer.h"
#include "server/base/MetricsRegistry.h"
#include "server/base/ServerLog.h"
#include "server/base/TlsChannel.h"
#include "server/loop/SimulatedClock.h"

#include <QRegularExpression>
#include <QSslCipher>
#include <QSslKey>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace tolvane;
using namespace tolvane::server;
using namespace tolvane::server::base;
using namespace tolvane::server::loop;

namespace
{

// The counter's value now, as a scraper reads it.
double HandshakeCount(const char* result)
{
    const QByteArray text = MetricsRegistry::Global().render();
    const QRegularExpression line(
        QStringLiteral("^tolvane_tls_handshakes_total\\{result=\"%1\"\\} (\\S+)$")
            .arg(QLatin1String(result)),
        QRegularExpression::MultilineOption);
    return line.match(QString::fromLatin1(text)).captured(1).toDouble();
}

// A TLS record of the handshake kind carrying size bytes of a hello that claims to be far
// longer: OpenSSL would wait for the rest.
QByteArray HandshakeRecord(int size, bool first)
{
    QByteArray r("\x16\x03\x01", 3);
    r.append(char(size >> 8)).append(char(size & 0xFF));
    QByteArray body(size, '\0');
    if (first) {
        body[0] = 1; // ClientHello, 100000 bytes long
        body[1] = char(0x01);
        body[2] = char(0x86);
        body[3] = char(0xA0);
    }
    return r + body;
}

// Whether the client's chat line came back: its connection still carries the game both ways.
bool Echoed(ScriptedClient& c)
{
    const std::vector<Packet> before = c.barrier();
    return before.empty() || before.back().CommandCode() != 0;
}

} // namespace

class ServerTls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ServerLog::SetEnabled(false);
        ASSERT_TRUE(dir_.isValid());
        authority_ = std::make_unique<TestCertificates>(dir_.path());
        first_ = authority_->issue(QStringLiteral("first"));
        ASSERT_TRUE(authority_->ok());
    }

    ServerOptions Options() const
    {
        ServerOptions o;
        o.port = 0;
        o.tlsPort = 0;
        o.tlsCertificate = first_.certificate;
        o.tlsKey = first_.key;
        o.botDelayMs = Never;
        o.turnSeconds = 200;
        o.seed = 5;
        return o;
    }

    void Start(const ServerOptions& o, Clock& clock = Clock::Steady())
    {
        server_ = std::make_unique<GameServer>(o, clock);
        QString error;
        ASSERT_TRUE(server_->start(&error)) << error.toStdString();
        ASSERT_NE(server_->tlsPort(), 0);
    }

    void JoinEncrypted(ScriptedClient& c, const QByteArray& account)
    {
        ASSERT_TRUE(c.connectEncrypted(server_->tlsPort(), authority_->trusting()))
            << c.socket().errorString().toStdString();
        c.login(account);
        ASSERT_EQ(c.waitForCommand(18).U8(15), 1);
        c.setOwnFlag(c.waitForCommand(20).U8(6));
    }

    QTemporaryDir dir_;
    std::unique_ptr<TestCertificates> authority_;
    TestCertificates::Issued first_;
    SimulatedClock clock_; // outlives the server
    std::unique_ptr<GameServer> server_;
};

// Two players at one table, one in TLS and one plain: the same game reaches both, and a client
// that kept its session ticket resumes instead of doing the whole handshake again.
TEST_F(ServerTls, PlaysOverTlsBesideThePlainPortAndResumesWithATicket)
{
    Start(Options());
    ScriptedClient secure;
    JoinEncrypted(secure, "anna");
    EXPECT_GE(secure.socket().sessionProtocol(), QSsl::TlsV1_2);
    ScriptedClient plain;
    ASSERT_TRUE(plain.connectTo(server_->port()));
    plain.login("bert");
    ASSERT_EQ(plain.waitForCommand(18).U8(15), 1);
    plain.setOwnFlag(plain.waitForCommand(20).U8(6));
    // Each sees the other's chat line: packets cross between the kinds of connection.
    ASSERT_TRUE(Echoed(plain));
    const Packet seen = secure.waitFor([](const Packet& p) {
        return p.CommandCode() == 19 && RawText(p, 16, 200).endsWith("barrier-1");
    });
    EXPECT_EQ(seen.CommandCode(), 19);
    EXPECT_TRUE(Echoed(secure));

    // The ticket comes after the handshake; the client keeps it with its configuration.
    QSslConfiguration keep = authority_->trusting();
    keep.setSslOption(QSsl::SslOptionDisableSessionPersistence, false);
    ScriptedClient first;
    ASSERT_TRUE(first.connectEncrypted(server_->tlsPort(), keep));
    ASSERT_TRUE(WaitFor([&] {
        first.waitFor([](const Packet&) { return false; }, 20);
        return !first.socket().sslConfiguration().sessionTicket().isEmpty();
    }));
    const double resumedBefore = HandshakeCount("resumed");
    ScriptedClient again;
    ASSERT_TRUE(again.connectEncrypted(server_->tlsPort(), first.socket().sslConfiguration()));
    // The client is done before the server reads its last flight.
    EXPECT_TRUE(WaitFor([&] { return HandshakeCount("resumed") == resumedBefore + 1; }));
    again.login("cleo");
    EXPECT_EQ(again.waitForCommand(18).U8(15), 1);
}

// Each port refuses the other's kind of client in words that client understands, and neither
// refusal lets the client on.
TEST_F(ServerTls, EachPortRefusesTheOtherKindClearly)
{
    Start(Options());
    // A plain client on the TLS port reads, in the clear, why it cannot play there.
    ScriptedClient plain;
    ASSERT_TRUE(plain.connectTo(server_->tlsPort()));
    plain.login("anna");
    const Packet line = plain.waitForCommand(19);
    EXPECT_TRUE(wire::DecodeChat(line)->text.contains(QStringLiteral("TLS")))
        << wire::DecodeChat(line)->text.toStdString();
    EXPECT_EQ(plain.waitForCommand(18).U8(15), wire::LoginStartFailed);
    EXPECT_TRUE(plain.waitForDisconnect());

    // A TLS client on the plain port is answered with an alert, never with packets.
    ScriptedClient secure;
    EXPECT_FALSE(secure.connectEncrypted(server_->port(), authority_->trusting()));
    EXPECT_TRUE(secure.waitForDisconnect());
    EXPECT_TRUE(secure.history().empty());
    EXPECT_GE(HandshakeCount("wrong_port"), 1);
    EXPECT_EQ(server_->connectionCount(), 0);
}

// A handshake is bounded in bytes and in time. Time stands still here, so what cuts the flood
// can only be its size; and a silent peer goes when the login deadline passes.
TEST_F(ServerTls, AHandshakeIsBoundedInBytesAndInTime)
{
    ServerOptions o = Options();
    o.loginDeadlineSeconds = 5;
    Start(o, clock_);
    const double failedBefore = HandshakeCount("failed");
    QTcpSocket flood;
    flood.connectToHost(QStringLiteral("127.0.0.1"), server_->tlsPort());
    ASSERT_TRUE(WaitFor([&] { return flood.state() == QAbstractSocket::ConnectedState; }));
    // Six records stay short of the 100000 bytes the hello claims: OpenSSL alone would wait.
    flood.write(HandshakeRecord(16384, true));
    int records = 1;
    ASSERT_TRUE(WaitFor([&] {
        if (flood.bytesToWrite() == 0 && records < 6) {
            flood.write(HandshakeRecord(16384, false));
            ++records;
        }
        return flood.state() == QAbstractSocket::UnconnectedState;
    })) << "more than "
        << TlsChannel::MaxHandshakeBytes << " bytes of handshake are a flood";
    EXPECT_EQ(HandshakeCount("failed"), failedBefore + 1);

    QTcpSocket silent;
    silent.connectToHost(QStringLiteral("127.0.0.1"), server_->tlsPort());
    ASSERT_TRUE(WaitFor([&] { return server_->connectionCount() == 1; }));
    silent.write(HandshakeRecord(100, true)); // a hello begun, never finished
    clock_.advance(4999);
    EXPECT_EQ(server_->connectionCount(), 1);
    clock_.advance(1);
    EXPECT_EQ(server_->connectionCount(), 0);
    EXPECT_TRUE(WaitFor([&] { return silent.state() == QAbstractSocket::UnconnectedState; }));
}

// A new certificate is read on a reload: newcomers get it, a player already connected stays and
// keeps playing, and an unreadable one leaves the one in use.
TEST_F(ServerTls, AReloadedCertificateServesNewcomersWhilePlayersStay)
{
    ServerOptions o = Options();
    const QString certificate = dir_.filePath(QStringLiteral("live.pem"));
    const QString key = dir_.filePath(QStringLiteral("live.key"));
    ASSERT_TRUE(QFile::copy(first_.certificate, certificate));
    ASSERT_TRUE(QFile::copy(first_.key, key));
    o.tlsCertificate = certificate;
    o.tlsKey = key;
    Start(o);
    ScriptedClient anna;
    JoinEncrypted(anna, "anna");
    const QSslCertificate before = anna.socket().peerCertificate();

    // Another authority's certificate: a newcomer trusting only the first authority is refused.
    TestCertificates other(dir_.path(), QStringLiteral("other"));
    const TestCertificates::Issued second = other.issue(QStringLiteral("second"));
    ASSERT_TRUE(other.ok());
    for (const auto& [from, to] : {std::pair{second.certificate, certificate}, {second.key, key}}) {
        QFile::remove(to);
        ASSERT_TRUE(QFile::copy(from, to));
    }
    QString error;
    ASSERT_TRUE(server_->reconfigure(o, &error)) << error.toStdString();
    ScriptedClient bert;
    EXPECT_FALSE(bert.connectEncrypted(server_->tlsPort(), authority_->trusting()));
    ScriptedClient cleo;
    ASSERT_TRUE(cleo.connectEncrypted(server_->tlsPort(), other.trusting()));
    EXPECT_NE(cleo.socket().peerCertificate(), before);
    EXPECT_TRUE(Echoed(anna)) << "anna's connection still carries her chat";
    EXPECT_EQ(anna.socket().peerCertificate(), before);

    // A key that is not the certificate's: the reload says so and nothing changes.
    QFile::remove(key);
    ASSERT_TRUE(QFile::copy(first_.key, key));
    EXPECT_FALSE(server_->reconfigure(o, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("does not belong"))) << error.toStdString();
    ScriptedClient dora;
    EXPECT_TRUE(dora.connectEncrypted(server_->tlsPort(), other.trusting()));
}

// What start refuses before listening anywhere.
TEST_F(ServerTls, StartRefusesAPortlessOrCertificatelessServer)
{
    struct Case {
        const char* what;
        std::function<void(ServerOptions&)> change;
        const char* says;
    };
    const Case cases[] = {
        {"no port at all", [](ServerOptions& o) { o.port.reset(), o.tlsPort = -1; }, "--port none"},
        {"no key", [](ServerOptions& o) { o.tlsKey.clear(); }, "--tls-key"},
        {"a missing file", [](ServerOptions& o) { o.tlsCertificate += QStringLiteral(".gone"); },
         "cannot read"},
        {"a key of another certificate",
         [this](ServerOptions& o) { o.tlsKey = dir_.filePath(QStringLiteral("ca.key")); },
         "does not belong"},
    };
    for (const Case& c : cases) {
        ServerOptions o = Options();
        c.change(o);
        GameServer server(o);
        QString error;
        EXPECT_FALSE(server.start(&error)) << c.what;
        EXPECT_TRUE(error.contains(QLatin1String(c.says))) << c.what << ": " << error.toStdString();
    }
    // TLS alone.
    ServerOptions o = Options();
    o.port.reset();
    Start(o);
    EXPECT_EQ(server_->port(), server_->tlsPort());
    ScriptedClient anna;
    JoinEncrypted(anna, "anna");
}
