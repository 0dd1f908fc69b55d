#include "hall/HallCommandLine.h"
#include "hall/HallWatchList.h"
#include "hall/HallWindow.h"
#include "hall/TableListClient.h"
#include "platform/MessageWindow.h"
#include "platform/WindowMessages.h"
#include "tests/common/ServerRun.h"
#include "tests/common/TestWait.h"
#include "wire/ClientMessages.h"

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace tolvane::hall;

namespace
{

// Programs under test take a moment to start.
constexpr int ProcessWaitMs = 10000;

// Takes the list by value and puts the program name first, because ParseHallOptions reads the list
// as argv with its first entry skipped. A parse failure is reported through EXPECT, not ASSERT, so
// the caller still gets the options to check.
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
    // Options that are not fields of the line still have to parse: --coins lands as the unsigned
    // 5300, and the other three set their own fields.
    const HallOptions seated =
        parsed({"--auto-seat", "--client", "/opt/t", "--coins", "5300", "--debug"});
    EXPECT_TRUE(seated.autoSeat);
    EXPECT_EQ(seated.clientPath, "/opt/t");
    EXPECT_EQ(seated.coins, 5300u);
    EXPECT_TRUE(seated.debug);
}

// A spectator's line: the player's first five fields (the server the table is on), the table,
// and with a proxy its fields and the table again; it never ends in "$".
TEST(HallCommandLine, BuildsTheSpectatorsLine)
{
    // Here the table number follows the five player fields and nothing ends the line. With the
    // proxy "h:1:u:" the line goes on with 5, the proxy host, port and user, an empty password and
    // then table 12 again.
    EXPECT_EQ(BuildSpectatorLaunchLine(parsed({"--account", "eve", "--credential", "pw"}),
                                       QStringLiteral("10.0.0.9"), 6100, 3),
              "eve$pw$10.0.0.9$6100$一号房间$3");
    EXPECT_EQ(BuildSpectatorLaunchLine(parsed({"--proxy", "h:1:u:"}), QStringLiteral("127.0.0.1"),
                                       6000, 12),
              "guest$$127.0.0.1$6000$一号房间$12$5$h$1$u$$12");
    // --auto-watch needs no table number of its own to parse.
    EXPECT_TRUE(parsed({"--auto-watch", "--server", "127.0.0.1:6001"}).autoWatch);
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
        {"--auto-seat", "--auto-watch"},
        {"--server", "tls://h"},
        {"--server", "h:6000", "--server-pin",
         "sha256//" + QString(QByteArray(32, 'x').toBase64())},
        {"--server", "tls://h:6000", "--server-pin", "sha256//eHh4"},
        {"--server", "tls://h:6000", "--server-pin", "system"},
    };
    // Each list is copied by value so the program name can be put in front of it without touching
    // the table.
    for (QStringList arguments : bad) {
        arguments.prepend(QStringLiteral("vexo-hall"));
        HallOptions options;
        QString error;
        EXPECT_FALSE(ParseHallOptions(arguments, options, error))
            << arguments.join(' ').toStdString();
        // The error names the option, and never repeats a password.
        EXPECT_TRUE(error.contains(QString(arguments[1]).remove(QRegularExpression("^-+"))))
            << error.toStdString();
        // Sixteen p's in a row can only come from the 256-character proxy password, so this shows
        // that the error never echoes the secret.
        EXPECT_FALSE(error.contains(QString(16, 'p'))) << error.toStdString();
    }
}

// TLS is said in an argument of its own before the launch line, which stays as it was: a plain
// server's client gets the line alone, so no launch line can ever ask for TLS.
TEST(HallCommandLine, ATlsServerPutsItsTrustBeforeTheLaunchLine)
{
    // The pin is "sha256//" followed by the base64 of 32 bytes, the length the parser takes.
    const QString pin = "sha256//" + QString(QByteArray(32, 'x').toBase64());
    const struct {
        QStringList arguments;
        QStringList before; // what comes before the line
    } cases[] = {
        {{"--server", "h:6000"}, {}},
        {{"--server", "tls://h:7000"}, {"--tls=system"}},
        {{"--server", "tls://h:7000", "--server-pin", pin}, {"--tls=" + pin}},
    };
    for (const auto& c : cases) {
        HallOptions options;
        QString error;
        ASSERT_TRUE(ParseHallOptions(QStringList{"vexo-hall"} + c.arguments, options, error))
            << error.toStdString();
        EXPECT_EQ(options.serverHost, "h");
        const QString line = BuildLaunchLine(options);
        EXPECT_EQ(ClientArguments(options, line), c.before + QStringList{line})
            << c.arguments.join(' ').toStdString();
        EXPECT_FALSE(line.contains("tls")) << "the line is the same for both kinds of server";
    }
}

TEST(HallCommandLine, NamesEveryMessageTheClientSends)
{
    // Each case holds a message, its wParam and its lParam, and the name the hall logs for them.
    // Codes the hall knows are named after their number. WM_SYSCOMMAND is named after its wParam,
    // with unknown system commands given in hex. Nonzero parameters are added in parentheses, and
    // any other code is called unknown.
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

// The fixture gives each test its own IPC directory, and puts back whatever TOLVANE_IPC_DIR held
// before so that later tests see the old environment.
class HallTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // A set-but-empty variable and an unset one are told apart here, so that TearDown can
        // restore exactly the state it found.
        hadSaved_ = qEnvironmentVariableIsSet("TOLVANE_IPC_DIR");
        saved_ = qgetenv("TOLVANE_IPC_DIR");
        qputenv("TOLVANE_IPC_DIR", QFile::encodeName(dir_.path()));
    }
    void TearDown() override
    {
        // Kills every hall this test started, even when an assertion failed part way through. A
        // hall left running would keep its window in the directory.
        for (auto& process : processes_) {
            process->kill();
            process->waitForFinished(5000);
        }
        if (hadSaved_)
            qputenv("TOLVANE_IPC_DIR", saved_);
        else
            qunsetenv("TOLVANE_IPC_DIR");
    }

    // Starts the built hall as a child process and keeps ownership of it in processes_. The
    // offscreen platform lets it run with no display. FAKE_CLIENT_RECORD tells any fake client it
    // launches where to write.
    QProcess* startHall(const QStringList& arguments)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("FAKE_CLIENT_RECORD", record());
        process->setProcessEnvironment(env);
        // Keeps stdout and stderr apart, because the tests look for log lines on stdout and for
        // warnings on stderr.
        process->setProcessChannelMode(QProcess::SeparateChannels);
        process->start(QStringLiteral(VEXO_HALL_PATH), arguments);
        EXPECT_TRUE(process->waitForStarted(5000));
        processes_.push_back(std::move(process));
        return processes_.back().get();
    }

    // The file the fake client writes its arguments and pipe contents to. It appears only once it
    // is complete, because the fake client writes to a side file and then renames it.
    QString record() const { return dir_.filePath("record"); }

    QTemporaryDir dir_;
    QByteArray saved_;
    bool hadSaved_ = false;
    std::vector<std::unique_ptr<QProcess>> processes_;
};

TEST_F(HallTest, DebugMenuSendsTheFourRequestsAndIncomingMessagesAreLogged)
{
    // A hall built without --debug must have no send actions at all. The check uses a temporary
    // window that is destroyed before the debug hall is made.
    EXPECT_EQ(HallWindow(HallOptions{}).findChild<QAction*>(QStringLiteral("send22")), nullptr)
        << "the 调试 menu only with --debug";
    HallOptions options;
    options.debug = true;
    HallWindow hall(options);
    QStringList log;
    QObject::connect(&hall, &HallWindow::logged, [&](const QString& line) { log << line; });
    hall.show();
    // The hall's own message window has to be listening first, so that the messages posted to it
    // further down can reach it.
    ASSERT_TRUE(hall.startListening());

    // No client yet: nothing to send to, and the hall says so.
    EXPECT_FALSE(hall.sendToClient(22));
    // With no client window present, the failed send is both returned and logged.
    EXPECT_EQ(log.last(), "Tolvane not found: 22 not sent");

    // A MessageWindow under the client's caption plays a client that is already running.
    MessageWindow client;
    ASSERT_TRUE(client.listen(ClientWindowCaption, nullptr));
    std::vector<quint32> got;
    QObject::connect(&client, &MessageWindow::messageReceived,
                     [&](quint32 msg, quint32 wParam, quint32) { got.push_back(msg ^ wParam); });
    for (quint32 code : {22u, 771u, 1024u, 1125u})
        hall.findChild<QAction*>(QStringLiteral("send%1").arg(code))->trigger();
    ASSERT_TRUE(WaitFor([&] { return got.size() == 4; }, ProcessWaitMs));
    // Only the set of messages that arrived is checked, not their order, so the list is sorted
    // first.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<quint32>{22, 771, 1024, 1125}));
    EXPECT_TRUE(log.contains("sent 1125 game in progress?"));

    // With a client already there, taking a seat brings it back instead of a second one.
    got.clear();
    // Quick seat with a client window already present sends 22 and a restore to that window
    // instead of launching a program. The seat state becomes Connecting and the button stays
    // disabled until it ends.
    hall.findChild<QPushButton*>(QStringLiteral("quickSeat"))->click();
    ASSERT_TRUE(WaitFor([&] { return got.size() == 2; }, ProcessWaitMs));
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<quint32>{22, WM_SYSCOMMAND ^ SC_RESTORE}));
    EXPECT_EQ(hall.room().status(), HallRoom::Status::Connecting);
    EXPECT_FALSE(hall.findChild<QPushButton*>(QStringLiteral("quickSeat"))->isEnabled())
        << "one seat at a time";

    // Posts to the hall's window by caption, as a real client would, then checks that both the
    // logging and the minimise took effect.
    ASSERT_TRUE(PostMessageA(FindWindowA(HallWindowCaption), 1127, 0, 0));
    ASSERT_TRUE(PostMessageA(FindWindowA(HallWindowCaption), WM_SYSCOMMAND, SC_MINIMIZE, 0));
    ASSERT_TRUE(WaitFor([&] { return hall.isMinimized(); }, ProcessWaitMs));
    EXPECT_TRUE(log.contains("received 1127 hand started"));
    EXPECT_TRUE(log.contains("received minimise"));
}

TEST_F(HallTest, RealHallLaunchesTheClientAndLogsItsMessages)
{
    const QString credential = QStringLiteral("s3cret-pw");
    // The fake client stands in for the game. Both the credential and the proxy password are given
    // on the command line, so the test can check that neither one leaks.
    QProcess* hall = startHall({"--client", FAKE_CLIENT_PATH, "--account", "alice", "--credential",
                                credential, "--location", "三号 房间", "--proxy",
                                "127.0.0.1:1080:bob:pa:ss", "--auto-seat"});
    QByteArray out;
    // Stdout is drained on every poll, so it is kept in out and earlier lines are still there for
    // later checks.
    auto saw = [&](const QByteArray& text) {
        return WaitFor(
            [&] {
                out += hall->readAllStandardOutput();
                return out.contains(text);
            },
            ProcessWaitMs);
    };

    // Waiting for the listening line first means the hall has finished handling its arguments
    // before /proc is read.
    ASSERT_TRUE(saw("hall: listening as Vexo山庄\n")) << out.toStdString();
    // Other users read the argument list in /proc: the secrets are blanked there.
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(hall->processId()));
    ASSERT_TRUE(cmdline.open(QIODevice::ReadOnly));
    const QByteArray arguments = cmdline.readAll();
    EXPECT_TRUE(arguments.contains("alice"));
    EXPECT_FALSE(arguments.contains(credential.toUtf8()));
    EXPECT_FALSE(arguments.contains("pa:ss"));
    // Typing the credential on the command line is allowed, but it brings a warning on stderr.
    EXPECT_TRUE(hall->readAllStandardError().contains("warning: --credential"));
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(record()); }, ProcessWaitMs));
    QFile file(record());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The client's own argument list holds markers only; the secrets come through the pipe
    // they name.
    const QList<QByteArray> parts = file.readAll().split('\0');
    ASSERT_EQ(parts.size(), 3);
    // Both secret fields carry a marker naming a descriptor. The back-reference \1 requires that
    // the credential and the proxy password name the same descriptor.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^alice\\$\u21D2fd:(\\d+)\\$127.0.0.1\\$6000\\$三号 "
                                          "房间\\$5\\$127.0.0.1\\$1080\\$bob\\$\u21D2fd:\\1\\$$"))
            .match(QString::fromUtf8(parts[0]))
            .hasMatch())
        << parts[0].constData();
    // The pipe carries the credential and then the proxy password, each ended by a newline.
    EXPECT_EQ(parts[1], "s3cret-pw\npa:ss\n");
    // The fake client exits once it has written its record, and the hall reports the child ending.
    ASSERT_TRUE(saw("hall: client ended (pid ")) << out.toStdString();

    const WindowHandle window = FindWindowA(HallWindowCaption);
    ASSERT_TRUE(window);
    // Posts every known code plus a minimise and a restore. Each one must come out as its own line
    // in the hall's log.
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
    // The hall outlives the client it launched.
    EXPECT_EQ(hall->state(), QProcess::Running);
}

// The credential and the proxy password can come from where other users cannot read them.
TEST(HallCommandLine, SecretsComeFromAPrivateFileStandardInputOrTheEnvironment)
{
    QTemporaryDir dir;
    // Writes a two-line secret file and then sets its mode. Only the first line is expected to be
    // used as the secret.
    const auto write = [&](const QString& name, QFileDevice::Permissions mode) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("from-file\nsecond line\n");
        f.close();
        f.setPermissions(mode);
        return f.fileName();
    };
    const QString own = write("own", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Readable by group and by others, which LoadHallSecrets must refuse.
    const QString shared = write("shared", QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // A hand-built environment is passed in, so the real environment of the test run plays no
    // part.
    QProcessEnvironment env;
    env.insert("VEXO_CREDENTIAL", "from-env");
    env.insert("VEXO_PROXY_PASSWORD", "proxy-env");
    struct Case {
        QStringList arguments;
        QByteArray input;
        bool loads;
        QString credential;
        QString proxyPassword;
    };
    // Reading the cases in order: an owner-only file gives its first line; a shared or missing
    // file is refused; stdin is stripped of "\r\n"; the proxy password falls back to
    // VEXO_PROXY_PASSWORD when the proxy leaves it empty; a "$" in the stdin secret is refused;
    // with nothing given the credential comes from VEXO_CREDENTIAL; and secrets typed on the
    // command line are kept.
    const Case cases[] = {
        {{"--credential-file", own}, "", true, "from-file", ""},
        {{"--credential-file", shared}, "", false, "", ""},
        {{"--credential-file", dir.filePath("missing")}, "", false, "", ""},
        {{"--credential-stdin", "--proxy", "h:1:u:"},
         "from-stdin\r\n",
         true,
         "from-stdin",
         "proxy-env"},
        {{"--credential-stdin"}, "a$b\n", false, "", ""},
        {{}, "", true, "from-env", ""},
        {{"--credential", "typed", "--proxy", "h:1:u:typed"}, "", true, "typed", "typed"},
    };
    for (const Case& c : cases) {
        // LoadHallSecrets works on options that have already been parsed, reading the buffer as
        // its standard input and env as its environment.
        HallOptions o = parsed(c.arguments);
        QBuffer input;
        input.setData(c.input);
        QString error;
        EXPECT_EQ(LoadHallSecrets(o, env, input, error), c.loads)
            << c.arguments.join(' ').toStdString();
        if (!c.loads) {
            EXPECT_FALSE(error.isEmpty());
            continue;
        }
        EXPECT_EQ(o.credential, c.credential);
        EXPECT_EQ(o.proxyPassword, c.proxyPassword);
        // QStringList::contains matches whole elements, so only the last case counts. Its two
        // typed secrets each bring one warning.
        EXPECT_EQ(o.warnings.size(), c.arguments.contains("typed") ? 2 : 0);
    }
    HallOptions both;
    QString error;
    // Two sources for the same credential are refused at parse time.
    EXPECT_FALSE(
        ParseHallOptions({"vexo-hall", "--credential", "x", "--credential-stdin"}, both, error));
}

TEST(HallProgram, HelpNeedsNoDisplay)
{
    QProcess hall;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removing both display variables and forcing the xcb platform means that any attempt to open
    // a display would fail. A zero exit with the usage text shows that --help never tries to open
    // one.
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

// A second start, also one racing the first, is the player asking for the hall: exactly one
// runs, and the other brings it to the front and ends without complaint.
TEST_F(HallTest, OfTwoHallsStartedTogetherOneRunsAndTheOtherBringsItForward)
{
    // Both are started with no wait in between, so they race for the single-instance check.
    QProcess* first = startHall({});
    QProcess* second = startHall({});
    ASSERT_TRUE(WaitFor(
        [&] {
            return first->state() == QProcess::NotRunning ||
                   second->state() == QProcess::NotRunning;
        },
        ProcessWaitMs));
    // Whichever process has ended is taken as the loser.
    QProcess* loser = first->state() == QProcess::NotRunning ? first : second;
    QProcess* winner = loser == first ? second : first;
    // Losing the race is not an error: the loser exits 0 and says what it did.
    EXPECT_EQ(loser->exitCode(), 0);
    const QByteArray lost = loser->readAllStandardOutput();
    EXPECT_TRUE(lost.contains("already running")) << lost.constData();
    EXPECT_TRUE(lost.contains("brought the running hall to the front")) << lost.constData();
    QByteArray out;
    // The winner logs the restore that the loser sent it, which shows it was actually brought
    // forward.
    EXPECT_TRUE(WaitFor(
        [&] {
            out += winner->readAllStandardOutput();
            return out.contains("hall: listening as Vexo山庄\n") &&
                   out.contains("hall: received restore\n");
        },
        ProcessWaitMs))
        << out.constData();
    EXPECT_EQ(winner->state(), QProcess::Running);
}

// A hall started from a menu has no terminal: whatever stops it is said in a window, which
// stays until the player has read it.
TEST_F(HallTest, EveryStartRefusalIsAWindow)
{
    // One unknown option, and one secret file that cannot be read.
    const QStringList refused[] = {{"--no-such-option"}, {"--credential-file", "/nonexistent/x"}};
    for (const QStringList& arguments : refused) {
        QProcess* hall = startHall(arguments);
        QByteArray out;
        EXPECT_TRUE(WaitFor(
            [&] {
                out += hall->readAllStandardOutput();
                // The refusal is both logged and shown. The hall is still running afterwards
                // because the window waits for the player.
                return out.contains("hall: refusal shown: ");
            },
            ProcessWaitMs))
            << qPrintable(arguments.join(' ')) << out.constData();
        EXPECT_EQ(hall->state(), QProcess::Running) << qPrintable(arguments.join(' '));
    }
}

// × ends the hall; while a client it started runs, only after the player says so. The table
// list is asked for while the client runs too.
TEST_F(HallTest, CloseQuitsTheHallAskingFirstWhileAClientRuns)
{
    // A bare TCP server stands in for the table-list server. It counts the connections that reach
    // it and closes each one at once.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    int asked = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* s = server.nextPendingConnection()) {
            ++asked;
            s->close();
            s->deleteLater();
        }
    });
    HallOptions options = parsed({"--client", FAKE_CLIENT_PATH, "--account", "alice", "--server",
                                  QStringLiteral("127.0.0.1:%1").arg(server.serverPort())});
    // Set in this process, because the HallWindow here launches the client itself. With
    // FAKE_CLIENT_STAY set, the client keeps running until it is killed.
    qputenv("FAKE_CLIENT_RECORD", record().toUtf8());
    qputenv("FAKE_CLIENT_STAY", "1");
    HallWindow hall(options);
    QStringList log;
    QObject::connect(&hall, &HallWindow::logged, [&](const QString& l) { log << l; });
    int quits = 0;
    QObject::connect(&hall, &HallWindow::quitting, [&] { ++quits; });
    hall.show();
    ASSERT_TRUE(hall.quickSeat());
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(record()); }, ProcessWaitMs));
    // The client already has its environment, so unsetting the variable here changes only later
    // launches.
    qunsetenv("FAKE_CLIENT_STAY");
    const int before = asked;
    // A fresh connection after the client started shows the table list is still asked for while
    // the player is seated.
    ASSERT_TRUE(WaitFor([&] { return asked > before; }, ProcessWaitMs)) << "no list while seated";

    // Answers the question the close opens, once it is up.
    const auto closeAnswering = [&](QMessageBox::StandardButton answer) {
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(WaitFor([&] { return hall.quitQuestion() != nullptr; }, ProcessWaitMs));
            static_cast<QMessageBox*>(hall.quitQuestion())->button(answer)->click();
        });
        hall.close();
    };
    // Answering No keeps the hall open and the quitting signal unsent.
    closeAnswering(QMessageBox::No);
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(hall.isVisible());
    closeAnswering(QMessageBox::Yes);
    EXPECT_EQ(quits, 1);

    // Once the client has ended × asks nothing.
    hall.show();
    // "client started (pid " is 20 characters long. For "client started (pid 4242)", mid(20) gives
    // "4242)" and chopped(1) gives "4242". If no such line exists, 0 is returned, which the next
    // assertion rejects.
    const qint64 pid = [&] {
        for (const QString& l : log)
            if (l.startsWith(QStringLiteral("client started (pid ")))
                return l.mid(20).chopped(1).toLongLong();
        return qint64(0);
    }();
    ASSERT_GT(pid, 0);
    ::kill(pid_t(pid), SIGTERM);
    ASSERT_TRUE(WaitFor([&] { return !log.filter(QStringLiteral("client ended")).isEmpty(); },
                        ProcessWaitMs));
    // With no client running, the close quits straight away and no question is created.
    hall.close();
    EXPECT_EQ(quits, 2);
    EXPECT_EQ(hall.quitQuestion(), nullptr);
}

// The player's name, coins and level are the server's, not the hall's own --coins; a refused
// credential is said in their place.
TEST_F(HallTest, ShowsTheAccountAsTheServerKeepsIt)
{
    ServerRun server;
    QString why;
    // --start-coins gives the server's own coin count, which must win over the hall's --coins
    // 20000.
    ASSERT_TRUE(server.start({"--start-coins", "1234", "--bot-fill-wait", "3600"}, &why))
        << qPrintable(why);
    HallOptions options = parsed({"--account", "alice", "--coins", "20000", "--server",
                                  QStringLiteral("127.0.0.1:%1").arg(server.port())});
    options.credential = QStringLiteral("secret");
    HallWindow hall(options);
    // The account line is filled in from the server's answer, so it is polled for.
    EXPECT_TRUE(WaitFor(
        [&] { return hall.shownAccount() == QStringLiteral("alice 金币：1234 等级：第一级"); },
        ProcessWaitMs))
        << qPrintable(hall.shownAccount());

    options.credential = QStringLiteral("密码"); // no credential a login could carry
    HallWindow unsendable(options);
    // The refusal is shown in the account line in place of the coins and level.
    EXPECT_TRUE(
        WaitFor([&] { return unsendable.shownAccount().contains(QStringLiteral("账号无法发送")); },
                ProcessWaitMs))
        << qPrintable(unsendable.shownAccount());
}

// A table in a hand with a bot in a seat is a table with room: the hall asks for it and says the
// seat comes when the hand on is over.
TEST_F(HallTest, ChoosingATableWithABotMidHandSaysTheSeatComesAfterTheHand)
{
    ServerRun server;
    QString why;
    // Bots fill empty seats at once and the first hand starts after about a second, so Anna's
    // table is soon playing with bots in the other seats.
    ASSERT_TRUE(
        server.start({"--bot-fill-wait", "0", "--first-hand-wait", "1", "--turn", "255"}, &why))
        << qPrintable(why);
    QTcpSocket anna;
    anna.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(anna.waitForConnected(ProcessWaitMs));
    // A raw login sent by hand puts one person at a table without any client.
    const wire::Packet login = *wire::EncodeLogin({"anna", "secret", false, {}});
    anna.write(reinterpret_cast<const char*>(login.data()), qsizetype(login.size()));

    HallOptions options = parsed({"--client", FAKE_CLIENT_PATH, "--account", "alice", "--server",
                                  QStringLiteral("127.0.0.1:%1").arg(server.port())});
    options.credential = QStringLiteral("secret");
    qputenv("FAKE_CLIENT_RECORD", record().toUtf8());
    HallWindow hall(options);
    // Anna's table, once a hand is on there with bots in the other seats.
    QPushButton* sit = nullptr;
    // Polls until exactly one table is listed, playing, with all four seats taken, and its sit
    // button exists. The button's name is "sit" followed by the list's key for that table. The
    // timeout is longer here because bots and a first hand have to arrive.
    ASSERT_TRUE(WaitFor(
        [&] {
            const auto& shown = hall.watchList()->shown();
            if (shown.size() != 1 || !shown[0].playing || shown[0].seatsTaken != 4)
                return false;
            sit = hall.watchList()->findChild<QPushButton*>(QStringLiteral("sit") +
                                                            HallWatchList::Key(shown[0]));
            return sit != nullptr;
        },
        30000));
    ASSERT_TRUE(sit->isEnabled());
    sit->click();
    // Looks through the hall's message list for any line ending in the notice about taking over a
    // bot's seat.
    const auto said = [&] {
        const QListWidget* messages = hall.findChild<QListWidget*>(QStringLiteral("messages"));
        for (int i = 0; i < messages->count(); ++i)
            if (messages->item(i)->text().endsWith(
                    QStringLiteral("本局结束后您将接替机器人的座位")))
                return true;
        return false;
    };
    EXPECT_TRUE(WaitFor(said, ProcessWaitMs));
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(record()); }, ProcessWaitMs))
        << "the client is started all the same";

    // A client that waits after leaving its table is sent to the chosen one, not a second one
    // started.
    ASSERT_TRUE(
        WaitFor([&] { return hall.room().status() == HallRoom::Status::Free; }, ProcessWaitMs));
    // Removing the record means any second launch of the fake client would make it appear again.
    ASSERT_TRUE(QFile::remove(record()));
    MessageWindow client;
    ASSERT_TRUE(client.listen(ClientWindowCaption, nullptr));
    std::vector<quint32> got;
    QObject::connect(&client, &MessageWindow::messageReceived,
                     [&](quint32 msg, quint32 wParam, quint32) { got.push_back(msg ^ wParam); });
    // The button is looked up again, because the list may have been rebuilt since the first click.
    sit = hall.watchList()->findChild<QPushButton*>(
        QStringLiteral("sit") + HallWatchList::Key(hall.watchList()->shown()[0]));
    ASSERT_TRUE(sit);
    sit->click();
    ASSERT_TRUE(WaitFor([&] { return got.size() == 2; }, ProcessWaitMs));
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<quint32>{22, WM_SYSCOMMAND ^ SC_RESTORE}));
    EXPECT_EQ(hall.room().status(), HallRoom::Status::Connecting);
    // The seat request went to the waiting window as 22 plus a restore, and no new client wrote a
    // record.
    EXPECT_FALSE(QFile::exists(record()));
}

// 帮助 shows the rules page shipped with the game, which also lists the table's keys; one window
// however often it is asked for.
TEST_F(HallTest, HelpShowsTheShippedRulesAndKeys)
{
    // Points the hall at a home directory holding a copy of the shipped rules page.
    qputenv("TOLVANE_HOME", QFile::encodeName(dir_.path()));
    ASSERT_TRUE(QFile::copy(QStringLiteral(RULES_PAGE_PATH), dir_.filePath("rules.html")));
    HallWindow hall(HallOptions{});
    hall.show();
    QPushButton* help = hall.findChild<QPushButton*>(QStringLiteral("help"));
    ASSERT_TRUE(help);
    help->click();
    // A second click must reuse the window the first one opened.
    help->click();
    const QList<QWidget*> pages = hall.findChildren<QWidget*>(QStringLiteral("rulesPage"));
    // Cleared before the checks that can fail, so an early return leaves no environment behind.
    qunsetenv("TOLVANE_HOME");
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0]->isVisible());
    const QString text = pages[0]->findChild<QTextBrowser*>()->toPlainText();
    // Each string must appear in the page text. Among them are the card order and the key F4.
    for (const char* part : {"4 5 6 7 8 9 10 J Q K A 2 3 小王 大王", "十一种牌型", "同花510K",
                             "对王", "一游 +20 分", "3% 的税", "F4"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;
}

} // namespace

// Each table with people at it shows 观战 with its watchers; one that takes none cannot be
// chosen.
TEST(HallWatchList, ShowsRunningTablesWithTheirWatchers)
{
    HallWatchList list;
    std::vector<wire::TableListEntry> tables(3);
    for (std::size_t i = 0; i < tables.size(); ++i) {
        tables[i].table = std::uint32_t(7 + i);
        tables[i].seatsTaken = 4;
        // Table 9 has no people, and so gets no row.
        tables[i].people = i == 2 ? 0 : 1; // table 9: bots only, gone soon
        tables[i].watchers = std::uint8_t(i + 2);
        // Only table 7 takes watchers.
        tables[i].acceptsWatchers = i == 0;
        tables[i].playing = true;
    }
    std::vector<std::uint32_t> chosen;
    QObject::connect(&list, &HallWatchList::watchChosen,
                     [&](const wire::TableListEntry& t) { chosen.push_back(t.table); });
    list.setTables(tables);
    // A second call with the same tables replaces the rows, so the count below stays at two and
    // does not double.
    list.setTables(tables); // the list is rebuilt, not doubled
    ASSERT_EQ(list.findChildren<QPushButton*>(QRegularExpression(QStringLiteral("^watch"))).size(),
              2);
    QPushButton* seven = list.findChild<QPushButton*>(QStringLiteral("watch7"));
    QPushButton* eight = list.findChild<QPushButton*>(QStringLiteral("watch8"));
    ASSERT_TRUE(seven && eight);
    // The button for table 7, the first entry, shows its watchers, i + 2 = 2.
    EXPECT_EQ(seven->text(), QStringLiteral("观战 (2)"));
    // Table 8 is listed, but because it takes no watchers its button cannot be pressed.
    EXPECT_FALSE(eight->isEnabled());
    seven->click();
    EXPECT_EQ(chosen, std::vector<std::uint32_t>{7});
}

// Every server's tables in one list: the asked server's own under its own name, another
// server's under a number (its address only in the tooltip); 入座 while a person's seat is free,
// and a choice says which server.
TEST(HallWatchList, OffersASeatAtAnyServersTableWithRoomForAPerson)
{
    HallWatchList list;
    struct Row {
        QString host;
        std::uint16_t port;
        std::uint8_t people;
        QString key;
        bool sit;
    };
    // An empty host is the asked server's own table, keyed by its table number alone. Other
    // servers' tables are keyed "host:port/table". All seats are taken, so 入座 is enabled only
    // while the people number fewer than four: 3 and 1 are enabled, 4 is not.
    const std::vector<Row> rows{
        {{}, 6000, 3, QStringLiteral("1"), true},
        {QStringLiteral("10.0.0.7"), 6001, 1, QStringLiteral("10.0.0.7:6001/1"), true},
        {QStringLiteral("10.0.0.7"), 6001, 4, QStringLiteral("10.0.0.7:6001/2"), false}};
    std::vector<wire::TableListEntry> tables;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        wire::TableListEntry t;
        t.host = rows[i].host;
        t.port = rows[i].port;
        t.table = i == 2 ? 2 : 1;
        t.people = rows[i].people;
        t.seatsTaken = 4;
        tables.push_back(t);
    }
    std::vector<wire::TableListEntry> chosen;
    QObject::connect(&list, &HallWatchList::seatChosen,
                     [&](const wire::TableListEntry& t) { chosen.push_back(t); });
    list.setTables(tables);
    for (const Row& r : rows) {
        QPushButton* sit = list.findChild<QPushButton*>(QStringLiteral("sit") + r.key);
        ASSERT_TRUE(sit) << qPrintable(r.key);
        EXPECT_EQ(sit->isEnabled(), r.sit) << qPrintable(r.key);
        ASSERT_TRUE(list.findChild<QPushButton*>(QStringLiteral("watch") + r.key));
    }
    // The other server is shown by number, with its address only in the tooltip. The second check
    // makes sure no label text shows the address.
    const QList<QLabel*> labels = list.findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const QLabel* l) {
        return l->text().startsWith(QStringLiteral("2号服务器  1号桌  4/4人在座（玩家1）")) &&
               l->toolTip() == QStringLiteral("10.0.0.7:6001");
    }));
    EXPECT_FALSE(std::any_of(labels.begin(), labels.end(), [](const QLabel* l) {
        return l->text().contains(QStringLiteral("10.0.0.7"));
    }));
    list.findChild<QPushButton*>(QStringLiteral("sit10.0.0.7:6001/1"))->click();
    ASSERT_EQ(chosen.size(), 1u);
    // The chosen entry keeps its host and port, so the seat request can go to that server.
    EXPECT_EQ(chosen[0].host, QStringLiteral("10.0.0.7"));
    EXPECT_EQ(chosen[0].port, 6001);

    // The asked server gone: nothing listed can be chosen any more, and the list says why
    // until it answers again.
    const auto empty = [&list] {
        return list.findChild<QLabel*>(QStringLiteral("watchListEmpty"));
    };
    // Every row and button is dropped and the empty label shows the reason. Setting the tables
    // again hides it and puts its usual text back.
    list.setUnavailable(QStringLiteral("Connection refused"));
    EXPECT_TRUE(list.shown().empty());
    EXPECT_TRUE(list.findChildren<QPushButton*>().isEmpty());
    EXPECT_FALSE(empty()->isHidden());
    EXPECT_EQ(empty()->text(), QStringLiteral("无法取得牌桌列表：Connection refused"));
    list.setTables(tables);
    EXPECT_TRUE(empty()->isHidden());
    EXPECT_EQ(empty()->text(), QStringLiteral("暂无进行中的牌桌"));
    // A sit and a watch button for each of the three rows.
    EXPECT_EQ(list.findChildren<QPushButton*>().size(), 6);
}

// The hall sends the account and credential to a listed table's server, and puts its host in
// the client's launch line: only the asked server's own tables and hosts of a plain name or
// address with a port are taken from an answer.
TEST(TableListClient, TakesOnlyTablesAtPlainHostsWithAPort)
{
    const struct {
        const char* host;
        std::uint16_t port;
        bool taken;
    } rows[] = {
        {"", 0, true}, // the asked server's own
        {"10.0.0.7", 6001, true},
        {"tolvane-2.example", 6002, true},
        {"::1", 6003, true},
        {"evil$x$6000", 6004, false}, // would shift the launch line's fields
        {"a b", 6005, false},
        {"host\x01", 6006, false},
        {"10.0.0.8", 0, false}, // no port to connect to
    };
    // The table number is the row index plus one, so the expected list can be built from the rows
    // marked taken.
    std::vector<wire::TableListEntry> entries;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        wire::TableListEntry e;
        e.host = QString::fromLatin1(rows[i].host);
        e.port = rows[i].port;
        e.table = std::uint32_t(i + 1);
        entries.push_back(e);
    }
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    std::vector<wire::Packet> answer = wire::EncodeTableList(entries);
    // Written as a forged answer would carry them: our encoder leaves such hosts out.
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        wire::Packet& p = answer[i / wire::TableListPerPacket];
        const std::size_t at = wire::TableListEntryOffset +
                               wire::TableListEntryBytes * (i % wire::TableListPerPacket) + 12;
        for (std::size_t k = 0; rows[i].host[k]; ++k)
            p.SetU8(at + k, std::uint8_t(rows[i].host[k]));
    }
    // On connect, every packet of the answer is written back.
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* s = server.nextPendingConnection();
        for (const wire::Packet& p : answer)
            s->write(reinterpret_cast<const char*>(p.data()), qint64(p.size()));
    });
    TableListClient lister;
    std::vector<std::uint32_t> listed;
    bool answered = false;
    QObject::connect(&lister, &TableListClient::listed,
                     [&](const std::vector<wire::TableListEntry>& tables) {
                         for (const auto& t : tables)
                             listed.push_back(t.table);
                         answered = true;
                     });
    // The asked server's own row has port 0 and is kept. Another host with port 0, or with "$", a
    // space or a control byte in its name, is dropped. With that, the expected list comes to
    // tables 1 to 4.
    ASSERT_TRUE(lister.ask(QStringLiteral("127.0.0.1"), server.serverPort()));
    ASSERT_TRUE(WaitFor([&] { return answered; }, ProcessWaitMs));
    std::vector<std::uint32_t> expected;
    for (std::size_t i = 0; i < std::size(rows); ++i)
        if (rows[i].taken)
            expected.push_back(std::uint32_t(i + 1));
    EXPECT_EQ(listed, expected);
}
