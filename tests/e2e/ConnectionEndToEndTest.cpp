// The connection end to end: the real hall seating the real client against the real server,
// through Debian's microsocks as the SOCKS 5 proxy or through a small relay in the test that can
// cut the connection mid-hand. The client's own seat plays by its countdown (turn 0: 1 s); the
// first hand is dealt 1 s after the table fills, and seed 12's hand gives it 15 turns to play.
#include "TestCertificates.h"
#include "TestWait.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{

QString BuildDir()
{
    const QString fromEnv = qEnvironmentVariable("TOLVANE_BUILD_DIR");
    return fromEnv.isEmpty()
               ? QDir(QCoreApplication::applicationDirPath() + "/../..").absolutePath()
               : fromEnv;
}

QString ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

quint16 FreePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

bool Accepts(quint16 port)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    return s.waitForConnected(200);
}

// Between the client and the server: forwards both ways; cut() ends every connection at once,
// and while refusing new connections are closed as soon as they come.
class Relay : public QObject
{
public:
    bool start(quint16 target)
    {
        target_ = target;
        connect(&listener_, &QTcpServer::newConnection, this, &Relay::accept);
        return listener_.listen(QHostAddress::LocalHost, 0);
    }
    quint16 port() const { return listener_.serverPort(); }
    // The client's connections: those that begin with a login or a reconnect, not the hall's
    // own questions (the account, the table list).
    int connections() const { return connections_; }
    // What the relay has read is passed on first, as a network that fails between packets.
    void cut(bool refuseFromNowOn)
    {
        refusing_ = refuseFromNowOn;
        for (auto& [a, b] : pairs_) {
            for (QTcpSocket* s : {a.data(), b.data()}) {
                if (s)
                    s->disconnectFromHost();
            }
        }
        pairs_.clear();
    }

private:
    void accept()
    {
        while (QTcpSocket* in = listener_.nextPendingConnection()) {
            in->setParent(this);
            if (refusing_) {
                in->abort();
                continue;
            }
            auto* out = new QTcpSocket(this);
            auto counted = std::make_shared<bool>(false);
            connect(in, &QTcpSocket::readyRead, out, [this, in, out, counted] {
                if (!*counted) {
                    if (in->bytesAvailable() < 4)
                        return; // the code is not there yet
                    *counted = true;
                    const char code = in->peek(4).at(3);
                    if (code == 18 || code == 28)
                        ++connections_;
                }
                out->write(in->readAll());
            });
            connect(out, &QTcpSocket::readyRead, in, [in, out] { in->write(out->readAll()); });
            connect(out, &QTcpSocket::connected, out, [in, out] { out->write(in->readAll()); });
            connect(in, &QTcpSocket::disconnected, out, &QTcpSocket::disconnectFromHost);
            connect(out, &QTcpSocket::disconnected, in, &QTcpSocket::disconnectFromHost);
            out->connectToHost(QHostAddress::LocalHost, target_);
            pairs_.push_back({in, out});
        }
    }

    QTcpServer listener_;
    quint16 target_ = 0;
    bool refusing_ = false;
    int connections_ = 0;
    std::vector<std::pair<QPointer<QTcpSocket>, QPointer<QTcpSocket>>> pairs_;
};

class ConnectionEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        QDir(dir_.path()).mkpath("ipc");
        QDir(dir_.path()).mkpath("home");
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("QT_QPA_PLATFORM", "offscreen");
        env_.insert("TOLVANE_IPC_DIR", dir_.path() + "/ipc");
        env_.insert("TOLVANE_HOME", dir_.path() + "/home");
        env_.insert("TOLVANE_NO_SOUND", "1");
        env_.remove("TOLVANE_SCREEN");
    }

    void TearDown() override
    {
        if (const qint64 pid = ClientPid())
            ::kill(pid_t(pid), SIGTERM);
        for (QProcess* p : {&hall_, &server_, &proxy_}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }

    // extra: more options (a TLS port), which the first line names when it is the only one.
    void StartServer(const QStringList& extra = {})
    {
        server_.setProcessEnvironment(env_);
        server_.start(BuildDir() + "/server/tolvane-server",
                      QStringList{"--port", "0", "--bot-delay", "0", "--turn", "0", "--seed", "12",
                                  "--first-hand-wait", "1", "--log", serverLog(), "--db",
                                  dir_.path() + "/players.db"} +
                          extra);
        ASSERT_TRUE(server_.waitForStarted(10000));
        ASSERT_TRUE(WaitFor([&] { return server_.canReadLine(); }, 10000));
        const QString first = QString::fromUtf8(server_.readLine()).trimmed();
        const auto match = QRegularExpression("^listening on [^:]+:(\\d+)$").match(first);
        ASSERT_TRUE(match.hasMatch()) << first.toStdString();
        serverPort_ = quint16(match.captured(1).toInt());
    }

    // microsocks on a free loopback port (the same port again after a restart).
    void StartProxy(const QStringList& credentials)
    {
        const QString program = QStandardPaths::findExecutable("microsocks");
        ASSERT_FALSE(program.isEmpty()) << "microsocks is not installed (make deps)";
        if (proxyPort_ == 0)
            proxyPort_ = FreePort();
        proxy_.start(program, QStringList{"-i", "127.0.0.1", "-p", QString::number(proxyPort_)} +
                                  credentials);
        ASSERT_TRUE(proxy_.waitForStarted(10000));
        ASSERT_TRUE(WaitFor([&] { return Accepts(proxyPort_); }, 10000));
    }

    // With a pin the server is a tls:// one, its key pinned.
    void StartHall(quint16 gamePort, const QString& proxy = QString(), const QString& pin = {})
    {
        hall_.setProcessEnvironment(env_);
        hall_.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&hall_, &QProcess::readyRead,
                         [this] { hallOutput_ += QString::fromUtf8(hall_.readAll()); });
        const QString server = QString(pin.isEmpty() ? "127.0.0.1:%1" : "tls://127.0.0.1:%1");
        QStringList args{"--auto-seat",  "--server", server.arg(gamePort), "--account", "tester",
                         "--credential", "secret"};
        if (!pin.isEmpty())
            args << "--server-pin" << pin;
        if (!proxy.isEmpty())
            args << "--proxy" << proxy;
        hall_.start(BuildDir() + "/vexo-hall", args);
        ASSERT_TRUE(hall_.waitForStarted(10000));
    }

    qint64 ClientPid() const
    {
        const auto match = QRegularExpression("client started \\(pid (\\d+)\\)").match(hallOutput_);
        return match.hasMatch() ? match.captured(1).toLongLong() : 0;
    }
    bool ClientAlive() const { return ClientPid() > 0 && ::kill(pid_t(ClientPid()), 0) == 0; }

    QString serverLog() const { return dir_.path() + "/server.log"; }
    int Hall(const QString& text) const { return hallOutput_.count(text); }
    int Log(const QString& pattern) const
    {
        return int(ReadAll(serverLog()).count(QRegularExpression(pattern)));
    }
    std::string Both() const
    {
        return (hallOutput_ + "\n--- server ---\n" + ReadAll(serverLog())).toStdString();
    }

    // Seated, logged in and a hand dealt.
    void WaitForHand()
    {
        ASSERT_TRUE(WaitFor([&] { return Log("tester logged in") == 1; }, 30000)) << Both();
        ASSERT_TRUE(WaitFor([&] { return Hall("received 1127 ") >= 1; }, 60000)) << Both();
    }

    // Whether the hall logged `text` after the first line holding `marker`.
    bool HallAfter(const QString& marker, const QString& text) const
    {
        const qsizetype at = hallOutput_.indexOf(marker);
        return at >= 0 && hallOutput_.indexOf(text, at) > at;
    }

    // The hand goes on after the reconnect: played to its end, its result in the client's record.
    void ExpectHandFinishedAfterReconnect()
    {
        ASSERT_TRUE(WaitFor([&] { return Log("tester reconnected") == 1; }, 30000)) << Both();
        ASSERT_TRUE(WaitFor([&] { return Log("hand 1 over") == 1; }, 200000)) << Both();
        EXPECT_EQ(Log("hand abandoned"), 0) << Both();
        const QString record = dir_.path() + "/home/info.lz";
        EXPECT_TRUE(WaitFor([&] { return ReadAll(record).contains("juNum:1"); }, 20000)) << Both();
        EXPECT_TRUE(ClientAlive());
    }

    QTemporaryDir dir_;
    QProcessEnvironment env_;
    QProcess server_;
    QProcess hall_;
    QProcess proxy_;
    QString hallOutput_;
    quint16 serverPort_ = 0;
    quint16 proxyPort_ = 0;
};

TEST_F(ConnectionEndToEnd, ThroughTheProxyAHandSurvivesTheProxyGoingAway)
{
    StartServer();
    StartProxy({"-u", "player", "-P", "pa:ss word"});
    StartHall(serverPort_, QString("127.0.0.1:%1:player:pa:ss word").arg(proxyPort_));
    WaitForHand();
    EXPECT_GE(Hall("received 771 "), 1) << Both();

    // The proxy dies mid-hand and comes back on the same port about 5 s later.
    proxy_.kill();
    proxy_.waitForFinished(5000);
    ASSERT_TRUE(WaitFor([&] { return Log("tester lost its connection") == 1; }, 10000)) << Both();
    const QDeadlineTimer gap(5000);
    WaitFor([&] { return gap.hasExpired(); }, 6000);
    StartProxy({"-u", "player", "-P", "pa:ss word"});
    ExpectHandFinishedAfterReconnect();
}

TEST_F(ConnectionEndToEnd, AWrongProxyPasswordSaysSoAndGoesBackToTheHall)
{
    StartServer();
    StartProxy({"-u", "player", "-P", "right"});
    StartHall(serverPort_, QString("127.0.0.1:%1:player:wrong").arg(proxyPort_));
    const QString failure = "message box: 代理服务器用户验证失败！";
    ASSERT_TRUE(WaitFor([&] { return Hall(failure) == 1; }, 30000)) << Both();
    ASSERT_TRUE(WaitFor([&] { return HallAfter(failure, "received restore"); }, 10000)) << Both();
    EXPECT_EQ(Log("logged in"), 0);
    EXPECT_TRUE(ClientAlive()) << "the client waits until the hall ends it";
}

// A GET on the server's metrics port: the whole answer.
QString Get(quint16 port, const QByteArray& path)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    if (!s.waitForConnected(5000))
        return {};
    s.write("GET " + path + " HTTP/1.0\r\n\r\n");
    QByteArray answer;
    WaitFor(
        [&] {
            answer += s.readAll();
            return s.state() == QAbstractSocket::UnconnectedState;
        },
        10000);
    return QString::fromUtf8(answer + s.readAll());
}

// The pin as curl's documentation makes it, apart from the code under test.
QString PinByOpenssl(const QString& certificate)
{
    QProcess p;
    p.start("sh", {"-c",
                   "openssl x509 -in \"$0\" -pubkey -noout | openssl pkey -pubin -outform "
                   "der | openssl dgst -sha256 -binary | base64",
                   certificate});
    p.waitForFinished(30000);
    return "sha256//" + QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

// A server with a certificate of its own, its key pinned: the hall's questions, the client's
// game and its reconnect all in TLS inside microsocks' tunnel. The proxy goes away mid-hand; the
// reconnect resumes the TLS session from its ticket.
TEST_F(ConnectionEndToEnd, OverTlsWithAPinThroughTheProxyTheReconnectResumesTheSession)
{
    TestCertificates authority(dir_.path());
    const TestCertificates::Issued own = authority.issue("server");
    ASSERT_TRUE(authority.ok());
    StartServer({"--port", "none", "--tls-port", "0", "--tls-cert", own.certificate, "--tls-key",
                 own.key, "--metrics", "0"});
    QString metricsLine;
    ASSERT_TRUE(WaitFor(
        [&] {
            while (server_.canReadLine() && !metricsLine.startsWith("metrics on "))
                metricsLine = QString::fromUtf8(server_.readLine()).trimmed();
            return metricsLine.startsWith("metrics on ");
        },
        10000));
    const quint16 metricsPort = quint16(metricsLine.section(':', -1).toInt());
    StartProxy({"-u", "player", "-P", "word"});
    StartHall(serverPort_, QString("127.0.0.1:%1:player:word").arg(proxyPort_),
              PinByOpenssl(own.certificate));
    WaitForHand();
    proxy_.kill();
    proxy_.waitForFinished(5000);
    ASSERT_TRUE(WaitFor([&] { return Log("tester lost its connection") == 1; }, 10000)) << Both();
    StartProxy({"-u", "player", "-P", "word"});
    ExpectHandFinishedAfterReconnect();
    EXPECT_EQ(Log("TLS"), 0) << "no handshake failed: " << Both();
    const QString metrics = Get(metricsPort, "/metrics");
    const auto resumed =
        QRegularExpression("tolvane_tls_handshakes_total\\{result=\"resumed\"\\} (\\d+)")
            .match(metrics);
    ASSERT_TRUE(resumed.hasMatch()) << metrics.toStdString();
    EXPECT_GE(resumed.captured(1).toInt(), 1) << metrics.toStdString();
}

// A pin that is not the server's key: the client says so in Chinese, goes back to the hall and
// never logs in, in TLS or in plain.
TEST_F(ConnectionEndToEnd, AWrongPinIsRefusedAndNothingGoesInPlain)
{
    TestCertificates authority(dir_.path());
    const TestCertificates::Issued own = authority.issue("server");
    ASSERT_TRUE(authority.ok());
    StartServer({"--tls-port", "0", "--tls-cert", own.certificate, "--tls-key", own.key});
    ASSERT_TRUE(WaitFor([&] { return server_.canReadLine(); }, 10000));
    const QString tls = QString::fromUtf8(server_.readLine()).trimmed();
    const auto match = QRegularExpression("^tls on [^:]+:(\\d+)$").match(tls);
    ASSERT_TRUE(match.hasMatch()) << tls.toStdString();
    StartHall(quint16(match.captured(1).toInt()), {},
              "sha256//" + QString(QByteArray(32, '\1').toBase64()));
    const QString failure = "message box: 服务器的加密证书未通过验证（证书指纹不符）";
    ASSERT_TRUE(WaitFor([&] { return Hall(failure) == 1; }, 30000)) << Both();
    ASSERT_TRUE(WaitFor([&] { return HallAfter(failure, "received restore"); }, 20000)) << Both();
    EXPECT_EQ(Log("logged in"), 0) << Both();
    EXPECT_EQ(Log("plain packets on the TLS port"), 0) << Both();
}

TEST_F(ConnectionEndToEnd, ADirectConnectionCutMidHandIsResumed)
{
    StartServer();
    Relay relay;
    ASSERT_TRUE(relay.start(serverPort_));
    StartHall(relay.port());
    WaitForHand();
    relay.cut(false);
    ExpectHandFinishedAfterReconnect();
    EXPECT_EQ(relay.connections(), 2);
}

TEST_F(ConnectionEndToEnd, NoReconnectInTimeGivesUpAfterTheLastAttempt)
{
    StartServer();
    Relay relay;
    ASSERT_TRUE(relay.start(serverPort_));
    StartHall(relay.port());
    WaitForHand();
    const int restoresBefore = Hall("received restore");
    relay.cut(true);
    // 21 attempts 3 s apart, then the notice.
    ASSERT_TRUE(
        WaitFor([&] { return Hall("notice: 网络已断开,请退出大厅重新登陆游戏") == 1; }, 90000))
        << Both();
    EXPECT_TRUE(WaitFor([&] { return Hall("received restore") > restoresBefore; }, 10000))
        << "the hall was not brought back";
    EXPECT_EQ(Log("tester reconnected"), 0);
    EXPECT_TRUE(ClientAlive());
}

} // namespace
