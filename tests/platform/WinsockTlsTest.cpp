// The client's socket in TLS: what it trusts, what it refuses (in Chinese, never falling back to
// plain), and TLS begun inside a connection that is up (a proxy's tunnel).
#include "TestCertificates.h"
#include "TestWait.h"
#include "platform/TlsTrust.h"
#include "platform/Winsock.h"

#include <QSignalSpy>
#include <QSslKey>
#include <QSslServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using platform::TlsTrust;
using platform::Winsock;

namespace
{

// A TLS server on loopback with one certificate; it echoes what it reads. It waits for the
// client's hello, so it serves a client that begins TLS late (in a proxy's tunnel) too.
struct EchoServer {
    // Builds the server's TLS setup from the issued files: the first certificate in the file and
    // its key read as an elliptic-curve key. VerifyNone means the server asks the client for no
    // certificate.
    explicit EchoServer(const TestCertificates::Issued& issued)
    {
        QSslConfiguration c = QSslConfiguration::defaultConfiguration();
        c.setLocalCertificate(QSslCertificate::fromPath(issued.certificate).value(0));
        QFile key(issued.key);
        key.open(QIODevice::ReadOnly);
        c.setPrivateKey(QSslKey(&key, QSsl::Ec));
        c.setPeerVerifyMode(QSslSocket::VerifyNone);
        server.setSslConfiguration(c);
        // Every pending connection is taken in a loop, and each one writes back whatever it reads,
        // so one send checks the link both ways.
        QObject::connect(&server, &QSslServer::pendingConnectionAvailable, &server, [this] {
            while (QTcpSocket* s = server.nextPendingConnection())
                QObject::connect(s, &QTcpSocket::readyRead, s, [s] { s->write(s->readAll()); });
        });
        // Port 0 lets the system pick a free port, which the tests read back with serverPort.
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    }
    QSslServer server;
};

} // namespace

TEST(TlsTrust, ParsesSystemAndExactPinsOnly)
{
    // A valid pin is the sha256// prefix plus 32 bytes in base64, which takes 44 characters ending
    // in one padding sign.
    const QString pin = QStringLiteral("sha256//") + QString(QByteArray(32, 'x').toBase64());
    ASSERT_TRUE(TlsTrust::Parse(pin));
    EXPECT_TRUE(TlsTrust::Parse(pin)->pinned());
    EXPECT_EQ(TlsTrust::Parse(pin)->text(), pin);
    EXPECT_FALSE(TlsTrust::Parse(QStringLiteral("system"))->pinned());
    // Refused: empty text, system with the wrong case, a prefix with no digest, a digest far
    // shorter than 44 characters, another hash name, and 44 characters that are not base64.
    for (const char* bad : {"", "System", "sha256//", "sha256//eHh4", "sha1//AAAA",
                            "sha256//!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!="})
        EXPECT_FALSE(TlsTrust::Parse(QString::fromLatin1(bad))) << bad;
    EXPECT_FALSE(TlsTrust::Parse(pin + QStringLiteral("A"))) << "trailing text";
}

class WinsockTls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        authority_ = std::make_unique<TestCertificates>(dir_.path());
        good_ = authority_->issue(QStringLiteral("good"));
        // Issued with -1 as the second argument; the expired case below expects the client to
        // refuse this certificate as out of date.
        expired_ = authority_->issue(QStringLiteral("expired"), -1);
        ASSERT_TRUE(authority_->ok());
        // The test's authority stands in for the system's.
        QSslConfiguration c = QSslConfiguration::defaultConfiguration();
        c.setCaCertificates(QSslCertificate::fromPath(authority_->authority()));
        QSslConfiguration::setDefaultConfiguration(c);
    }
    void TearDown() override
    {
        QSslConfiguration c = QSslConfiguration::defaultConfiguration();
        // The default configuration is shared by the whole process, so the system authorities go
        // back after each test and later tests do not trust the test authority.
        c.setCaCertificates(QSslConfiguration::systemCaCertificates());
        QSslConfiguration::setDefaultConfiguration(c);
    }

    static QString PinOf(const TestCertificates::Issued& issued)
    {
        // Pins the first certificate in the issued file, the same one EchoServer presents.
        return TlsTrust::PinOf(QSslCertificate::fromPath(issued.certificate).value(0));
    }

    QTemporaryDir dir_;
    std::unique_ptr<TestCertificates> authority_;
    TestCertificates::Issued good_;
    TestCertificates::Issued expired_;
};

// Each case: the server's certificate, what the client trusts, whether it gets through and, if
// not, what the user is told.
TEST_F(WinsockTls, TrustsTheAuthoritiesOrThePinAndRefusesTheRestInChinese)
{
    // A second authority the client is never told to trust, so its certificate can pass only by
    // pin.
    TestCertificates stranger(dir_.path(), QStringLiteral("stranger"));
    const TestCertificates::Issued own = stranger.issue(QStringLiteral("own"));
    ASSERT_TRUE(stranger.ok());
    // Well formed but matching no key: 32 bytes of value 1.
    const QString wrongPin = QStringLiteral("sha256//") + QString(QByteArray(32, '\1').toBase64());
    struct Case {
        const char* what;
        TestCertificates::Issued certificate;
        QString trust;
        const char* refusal; // null: connects
    };
    const Case cases[] = {
        {"an authority's certificate", good_, QStringLiteral("system"), nullptr},
        {"a self-signed server's pinned key", own, PinOf(own), nullptr},
        {"an authority's certificate with its key pinned", good_, PinOf(good_), nullptr},
        {"an unknown authority", own, QStringLiteral("system"), "证书不受信任"},
        {"a wrong pin on a self-signed server", own, wrongPin, "证书指纹不符"},
        {"a wrong pin on an authority's certificate", good_, wrongPin, "证书指纹不符"},
        {"an expired certificate", expired_, QStringLiteral("system"), "证书已过期"},
    };
    for (const Case& c : cases) {
        EchoServer server(c.certificate);
        Winsock sock;
        // Every trust text in the table parses, so the result is dereferenced without a check.
        sock.SetTls(*TlsTrust::Parse(c.trust));
        QSignalSpy refused(&sock, &Winsock::TlsRefused);
        sock.SetRemoteHost(QStringLiteral("127.0.0.1"));
        sock.SetRemotePort(server.server.serverPort());
        ASSERT_TRUE(sock.Connect()) << c.what;
        // A refusal may end in either sckError or sckClosed, so the wait accepts any settled
        // state.
        ASSERT_TRUE(WaitFor([&] {
            return sock.State() == Winsock::sckConnected || sock.State() == Winsock::sckError ||
                   sock.State() == Winsock::sckClosed;
        })) << c.what;
        if (!c.refusal) {
            EXPECT_EQ(sock.State(), Winsock::sckConnected) << c.what;
            ASSERT_TRUE(sock.SendData(QByteArray("ping")));
            EXPECT_TRUE(WaitFor([&] { return sock.BytesReceived() == 4; })) << c.what;
            EXPECT_EQ(sock.GetData(), QByteArray("ping"));
            continue;
        }
        EXPECT_NE(sock.State(), Winsock::sckConnected) << c.what;
        // TlsRefused carries the reason as its first argument; it must name the cause and say the
        // client will not fall back to an unencrypted link.
        ASSERT_TRUE(WaitFor([&] { return refused.count() == 1; })) << c.what;
        const QString why = refused.at(0).at(0).toString();
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.refusal))) << c.what << why.toStdString();
        EXPECT_TRUE(why.contains(QStringLiteral("不会改用未加密"))) << why.toStdString();
        EXPECT_FALSE(sock.SendData(QByteArray("ping"))) << "nothing goes out in plain";
    }
}

// Through a proxy the connection is up before TLS: it begins when the tunnel stands, and the
// peer is checked by the game server's name, not the proxy's.
TEST_F(WinsockTls, BeginsTlsInsideAConnectionThatIsUp)
{
    EchoServer server(good_);
    Winsock sock;
    sock.SetTls(TlsTrust::SystemAuthorities());
    sock.SetRemoteHost(QStringLiteral("127.0.0.1"));
    sock.SetRemotePort(server.server.serverPort());
    // ConnectForTunnel connects without TLS, as a proxy's tunnel would, so the state reaches
    // sckConnected before any handshake.
    ASSERT_TRUE(sock.ConnectForTunnel());
    ASSERT_TRUE(WaitFor([&] { return sock.State() == Winsock::sckConnected; }));
    QSignalSpy encrypted(&sock, &Winsock::Encrypted);
    sock.StartTls(QStringLiteral("localhost"));
    ASSERT_TRUE(WaitFor([&] { return encrypted.count() == 1; }));
    ASSERT_TRUE(sock.SendData(QByteArray("ping")));
    EXPECT_TRUE(WaitFor([&] { return sock.BytesReceived() == 4; }));

    EchoServer other(good_);
    Winsock wrongName;
    wrongName.SetTls(TlsTrust::SystemAuthorities());
    QSignalSpy refused(&wrongName, &Winsock::TlsRefused);
    wrongName.SetRemoteHost(QStringLiteral("127.0.0.1"));
    wrongName.SetRemotePort(other.server.serverPort());
    ASSERT_TRUE(wrongName.ConnectForTunnel());
    ASSERT_TRUE(WaitFor([&] { return wrongName.State() == Winsock::sckConnected; }));
    // The same certificate fails against a name it was not issued for, and the refusal names the
    // address mismatch.
    wrongName.StartTls(QStringLiteral("game.example"));
    ASSERT_TRUE(WaitFor([&] { return refused.count() == 1; }));
    EXPECT_TRUE(refused.at(0).at(0).toString().contains(QStringLiteral("地址不符")));
}
