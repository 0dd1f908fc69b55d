#include "hall/HallCommandLine.h"
#include "hall/HallWindow.h"
#include "platform/MessageWindow.h"
#include "platform/WindowMessages.h"
#include "tests/common/TestWait.h"

#include <QAction>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{

// Programs under test take a moment to start.
constexpr int ProcessWaitMs = 10000;

HallOptions parsed(QStringList arguments)
{
    arguments.prepend(QStringLiteral("vexo-hall"));
    HallOptions options;
    QString error;
    EXPECT_TRUE(ParseHallOptions(arguments, options, error)) << error.toStdString();
    return options;
}

TEST(HallCommandLine, BuildsTheTenFieldLaunchLine)
{
    struct Case {
        QStringList arguments;
        QString line;
    };
    const Case cases[] = {
        {{"--account", "alice", "--credential", "pw", "--location", "二号 房间"},
         "alice$pw$127.0.0.1$6000$二号 房间$0$$0$$$"},
        {{"--server", "10.0.0.2:7000", "--proxy", "proxy.lan:1080:bob:se:cret", "--credential",
          "pw"},
         "guest$pw$10.0.0.2$7000$一号房间$5$proxy.lan$1080$bob$se:cret$"},
        {{"--proxy", "h:1:u:"}, "guest$$127.0.0.1$6000$一号房间$5$h$1$u$$"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildLaunchLine(parsed(c.arguments)), c.line);
    const HallOptions seated =
        parsed({"--auto-seat", "--client", "/opt/t", "--coins", "5300", "--debug"});
    EXPECT_TRUE(seated.autoSeat);
    EXPECT_EQ(seated.clientPath, "/opt/t");
    EXPECT_EQ(seated.coins, 5300u);
    EXPECT_TRUE(seated.debug);
}

TEST(HallCommandLine, RefusesWhatWouldBreakTheLine)
{
    const QStringList bad[] = {
        {"--account", "a$b"},
        {"--credential", "x$"},
        {"--location", "a\nb"},
        {"--server", "nohost"},
        {"--server", ":6000"},
        {"--server", "h:0"},
        {"--server", "h:70000"},
        {"--proxy", "h:1080:u"},
        {"--proxy", "h:x:u:p"},
        {"--proxy", "h:1:u$:p"},
        {"--bogus"},
        {"stray"},
        {"--proxy", "h:1:u:" + QString(256, 'p')},
        {"--coins", "-5"},
    };
    for (QStringList arguments : bad) {
        arguments.prepend(QStringLiteral("vexo-hall"));
        HallOptions options;
        QString error;
        EXPECT_FALSE(ParseHallOptions(arguments, options, error))
            << arguments.join(' ').toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(HallCommandLine, NamesEveryMessageTheClientSends)
{
    const std::pair<std::array<quint32, 3>, QString> cases[] = {
        {{22, 0, 0}, "22 connecting"},
        {{771, 0, 0}, "771 connected/accepted"},
        {{1024, 0, 0}, "1024 left / not in game"},
        {{1125, 0, 0}, "1125 game in progress"},
        {{1126, 0, 0}, "1126 login pending"},
        {{1127, 0, 0}, "1127 hand started"},
        {{WM_SYSCOMMAND, SC_RESTORE, 0}, "restore"},
        {{WM_SYSCOMMAND, SC_MINIMIZE, 0}, "minimise"},
        {{WM_SYSCOMMAND, 0xF012, 0}, "move"},
        {{WM_SYSCOMMAND, 0xF060, 0}, "system command 0xf060"},
        {{1127, 1, 2}, "1127 hand started (wParam 1, lParam 2)"},
        {{9999, 0, 0}, "9999 unknown"},
    };
    for (const auto& [message, name] : cases)
        EXPECT_EQ(HallMessageName(message[0], message[1], message[2]), name);
}

class HallTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        hadSaved_ = qEnvironmentVariableIsSet("TOLVANE_IPC_DIR");
        saved_ = qgetenv("TOLVANE_IPC_DIR");
        qputenv("TOLVANE_IPC_DIR", QFile::encodeName(dir_.path()));
    }
    void TearDown() override
    {
        for (auto& process : processes_) {
            process->kill();
            process->waitForFinished(5000);
        }
        if (hadSaved_)
            qputenv("TOLVANE_IPC_DIR", saved_);
        else
            qunsetenv("TOLVANE_IPC_DIR");
    }

    QProcess* startHall(const QStringList& arguments)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("FAKE_CLIENT_RECORD", record());
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::SeparateChannels);
        process->start(QStringLiteral(VEXO_HALL_PATH), arguments);
        EXPECT_TRUE(process->waitForStarted(5000));
        processes_.push_back(std::move(process));
        return processes_.back().get();
    }

    QString record() const { return dir_.filePath("record"); }

    QTemporaryDir dir_;
    QByteArray saved_;
    bool hadSaved_ = false;
    std::vector<std::unique_ptr<QProcess>> processes_;
};

TEST_F(HallTest, DebugMenuSendsTheFourRequestsAndIncomingMessagesAreLogged)
{
    EXPECT_EQ(HallWindow(HallOptions{}).findChild<QAction*>(QStringLiteral("send22")), nullptr)
        << "the 调试 menu only with --debug";
    HallOptions options;
    options.debug = true;
    HallWindow hall(options);
    QStringList log;
    QObject::connect(&hall, &HallWindow::logged, [&](const QString& line) { log << line; });
    hall.show();
    ASSERT_TRUE(hall.startListening());

    // No client yet: nothing to send to, and the hall says so.
    EXPECT_FALSE(hall.sendToClient(22));
    EXPECT_EQ(log.last(), "Tolvane not found: 22 not sent");

    MessageWindow client;
    ASSERT_TRUE(client.listen(ClientWindowCaption, nullptr));
    std::vector<quint32> got;
    QObject::connect(&client, &MessageWindow::messageReceived,
                     [&](quint32 msg, quint32 wParam, quint32) { got.push_back(msg ^ wParam); });
    for (quint32 code : {22u, 771u, 1024u, 1125u})
        hall.findChild<QAction*>(QStringLiteral("send%1").arg(code))->trigger();
    ASSERT_TRUE(WaitFor([&] { return got.size() == 4; }, ProcessWaitMs));
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<quint32>{22, 771, 1024, 1125}));
    EXPECT_TRUE(log.contains("sent 1125 game in progress?"));

    // With a client already there, taking a seat brings it back instead of a second one.
    got.clear();
    hall.findChild<QPushButton*>(QStringLiteral("seat1_1"))->click();
    ASSERT_TRUE(WaitFor([&] { return got.size() == 2; }, ProcessWaitMs));
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<quint32>{22, WM_SYSCOMMAND ^ SC_RESTORE}));
    EXPECT_TRUE(hall.room().isOwn(1, 1));

    ASSERT_TRUE(PostMessageA(FindWindowA(HallWindowCaption), 1127, 0, 0));
    ASSERT_TRUE(PostMessageA(FindWindowA(HallWindowCaption), WM_SYSCOMMAND, SC_MINIMIZE, 0));
    ASSERT_TRUE(WaitFor([&] { return hall.isMinimized(); }, ProcessWaitMs));
    EXPECT_TRUE(log.contains("received 1127 hand started"));
    EXPECT_TRUE(log.contains("received minimise"));
}

TEST_F(HallTest, RealHallLaunchesTheClientAndLogsItsMessages)
{
    const QString credential = QStringLiteral("s3cret-pw");
    QProcess* hall = startHall({"--client", FAKE_CLIENT_PATH, "--account", "alice", "--credential",
                                credential, "--location", "三号 房间", "--proxy",
                                "127.0.0.1:1080:bob:pa:ss", "--auto-seat"});
    QByteArray out;
    auto saw = [&](const QByteArray& text) {
        return WaitFor(
            [&] {
                out += hall->readAllStandardOutput();
                return out.contains(text);
            },
            ProcessWaitMs);
    };

    ASSERT_TRUE(saw("hall: listening as Vexo山庄\n")) << out.toStdString();
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(record()); }, ProcessWaitMs));
    QFile file(record());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(),
              QByteArray("alice$s3cret-pw$127.0.0.1$6000$三号 房间$5$127.0.0.1$1080$bob$pa:ss$") +
                  '\0');
    ASSERT_TRUE(saw("hall: client ended (pid ")) << out.toStdString();

    const WindowHandle window = FindWindowA(HallWindowCaption);
    ASSERT_TRUE(window);
    for (quint32 code : {22u, 771u, 1024u, 1125u, 1126u, 1127u})
        ASSERT_TRUE(PostMessageA(window, code, 0, 0));
    ASSERT_TRUE(PostMessageA(window, WM_SYSCOMMAND, SC_MINIMIZE, 0));
    ASSERT_TRUE(PostMessageA(window, WM_SYSCOMMAND, SC_RESTORE, 0));
    for (const char* line :
         {"hall: received 22 connecting", "hall: received 771 connected/accepted",
          "hall: received 1024 left / not in game", "hall: received 1125 game in progress",
          "hall: received 1126 login pending", "hall: received 1127 hand started",
          "hall: received minimise", "hall: received restore"})
        EXPECT_TRUE(saw(QByteArray(line) + '\n')) << line << "\n" << out.toStdString();

    EXPECT_FALSE(out.contains(credential.toUtf8()));
    EXPECT_FALSE(out.contains("pa:ss"));
    EXPECT_EQ(hall->state(), QProcess::Running);
}

TEST(HallProgram, HelpNeedsNoDisplay)
{
    QProcess hall;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    hall.setProcessEnvironment(env);
    hall.start(QStringLiteral(VEXO_HALL_PATH), {QStringLiteral("--help")});
    ASSERT_TRUE(hall.waitForFinished(ProcessWaitMs));
    EXPECT_EQ(hall.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(hall.exitCode(), 0);
    EXPECT_TRUE(hall.readAllStandardOutput().startsWith("Usage: vexo-hall"));
}

TEST_F(HallTest, OfTwoHallsStartedTogetherOneRuns)
{
    QProcess* first = startHall({});
    QProcess* second = startHall({});
    ASSERT_TRUE(WaitFor(
        [&] {
            return first->state() == QProcess::NotRunning ||
                   second->state() == QProcess::NotRunning;
        },
        ProcessWaitMs));
    QProcess* loser = first->state() == QProcess::NotRunning ? first : second;
    QProcess* winner = loser == first ? second : first;
    EXPECT_EQ(loser->exitCode(), 1);
    EXPECT_TRUE(loser->readAllStandardOutput().contains("already running"));
    QByteArray out;
    EXPECT_TRUE(WaitFor(
        [&] {
            out += winner->readAllStandardOutput();
            return out.contains("hall: listening as Vexo山庄\n");
        },
        ProcessWaitMs));
    EXPECT_EQ(winner->state(), QProcess::Running);
}

} // namespace
