// A person's game end to end: the real server with bots, the real hall seating the real client.
// The client's own seat is played by its countdown (turn length 1 s): on expiry it leads its
// lowest card or passes, so a whole hand runs without input.
#include "TestWait.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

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

class GameEndToEnd : public ::testing::Test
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
        // The hall starts the client detached; end it by the pid the hall reported.
        const QRegularExpression started("client started \\(pid (\\d+)\\)");
        const auto match = started.match(hallOutput_);
        if (match.hasMatch())
            ::kill(match.captured(1).toInt(), SIGTERM);
        for (QProcess* p : {&hall_, &server_}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }

    void StartServer()
    {
        server_.setProcessEnvironment(env_);
        server_.start(BuildDir() + "/server/tolvane-server",
                      {"--port", "0", "--bot-delay", "0", "--turn", "1", "--seed", "11", "--log",
                       serverLog()});
        ASSERT_TRUE(server_.waitForStarted(10000));
        ASSERT_TRUE(WaitFor([&] { return server_.canReadLine(); }, 10000));
        const QString first = QString::fromUtf8(server_.readLine()).trimmed();
        const QRegularExpression listening("^listening on [^:]+:(\\d+)$");
        const auto match = listening.match(first);
        ASSERT_TRUE(match.hasMatch()) << first.toStdString();
        port_ = match.captured(1).toInt();
    }

    void StartHall()
    {
        hall_.setProcessEnvironment(env_);
        hall_.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&hall_, &QProcess::readyRead,
                         [this] { hallOutput_ += QString::fromUtf8(hall_.readAll()); });
        hall_.start(BuildDir() + "/vexo-hall",
                    {"--auto-seat", "--server", QString("127.0.0.1:%1").arg(port_), "--account",
                     "tester", "--credential", "secret"});
        ASSERT_TRUE(hall_.waitForStarted(10000));
    }

    QString serverLog() const { return dir_.path() + "/server.log"; }
    int HallCount(const QString& line) const { return hallOutput_.count(line); }
    int LogCount(const QRegularExpression& re) const
    {
        const QString log = ReadAll(serverLog());
        int n = 0;
        for (auto it = re.globalMatch(log); it.hasNext(); it.next())
            ++n;
        return n;
    }

    QTemporaryDir dir_;
    QProcessEnvironment env_;
    QProcess server_;
    QProcess hall_;
    QString hallOutput_;
    int port_ = 0;
};

TEST_F(GameEndToEnd, SeatedPlayerPlaysAWholeHandAndStartsTheNext)
{
    StartServer();
    StartHall();

    // Seated: the client connects, logs in and is accepted; bots fill the table; the hand starts.
    ASSERT_TRUE(WaitFor([&] { return HallCount("received 22 ") > 0; }, 20000))
        << hallOutput_.toStdString();
    ASSERT_TRUE(WaitFor([&] { return HallCount("received 771 ") >= 2; }, 20000))
        << hallOutput_.toStdString();
    ASSERT_TRUE(WaitFor([&] { return HallCount("received 1127 ") >= 1; }, 60000))
        << hallOutput_.toStdString() << ReadAll(serverLog()).toStdString();
    EXPECT_GE(LogCount(QRegularExpression("tester logged in")), 1);

    // The hand is played to its end, by the bots and by the client's own countdown.
    ASSERT_TRUE(
        WaitFor([&] { return LogCount(QRegularExpression("hand \\d+ over")) >= 1; }, 200000))
        << ReadAll(serverLog()).toStdString();
    // The server never had to answer for the client: every own turn was answered in time.
    EXPECT_EQ(LogCount(QRegularExpression("refused play")), 0)
        << ReadAll(serverLog()).toStdString();

    // The continue countdown sends the ready message and the second hand starts.
    ASSERT_TRUE(WaitFor([&] { return HallCount("received 1127 ") >= 2; }, 60000))
        << hallOutput_.toStdString() << ReadAll(serverLog()).toStdString();
}

} // namespace
