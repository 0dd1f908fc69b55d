// The real server as an operator runs it: its config file, a stop that lets hands finish, a
// reload, the metrics and health endpoints, systemd's readiness message, and the audit trail.
#include "HandPlayer.h"
#include "ServerRun.h"
#include "TestCertificates.h"
#include "TestWait.h"
#include "TolvaneVersion.h"
#include "server/ops/HttpResponder.h"
#include "server/ops/ServerConfig.h"
#include "wire/ClientMessages.h"
#include "wire/Commands.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace tolvane;
using namespace tolvane::server::ops;

namespace
{

struct HttpReply {
    int status = 0;
    QByteArray head;
    QByteArray body;
};

// Sends one GET and reads until the server closes the connection or 5 s pass with no data, so it
// relies on the server closing after each reply. On a failed connect it returns the default reply,
// whose status of 0 matches no HTTP code.
HttpReply Get(quint16 port, const QByteArray& path)
{
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!s.waitForConnected(5000))
        return {};
    s.write("GET " + path + " HTTP/1.1\r\nHost: localhost\r\n\r\n");
    QByteArray all;
    // waitForReadyRead returns false both when the peer closes and on timeout, so this loop ends
    // either way.
    while (s.state() == QAbstractSocket::ConnectedState && s.waitForReadyRead(5000))
        all += s.readAll();
    // Picks up bytes that arrived together with the close and were not read inside the loop.
    all += s.readAll();
    HttpReply r;
    // The head is everything before the first blank line and the body everything after its four
    // bytes.
    const qsizetype end = all.indexOf("\r\n\r\n");
    r.head = all.left(end);
    r.body = all.mid(end + 4);
    // Bytes 9 to 11 are the code after the nine-byte "HTTP/1.1 " prefix. For "HTTP/1.1 503 Service
    // Unavailable" this gives 503.
    r.status = all.mid(9, 3).toInt();
    return r;
}

// The value of one sample line ("name{label} value") of a scrape.
double Sample(const QByteArray& scrape, const QByteArray& series)
{
    // The series must be followed by a space, so a name that only shares a prefix does not match.
    // For "tolvane_connections 1" and the series "tolvane_connections" the result is 1.
    for (const QByteArray& line : scrape.split('\n')) {
        if (line.startsWith(series + ' '))
            return line.mid(series.size() + 1).toDouble();
    }
    // -1 marks an absent series, so a missing line fails every equality check against 0 and every
    // positive lower bound in these tests.
    return -1;
}

// Truncates any earlier content. The tests use it both to create a config and to replace one in
// place before a SIGHUP.
QString Write(const QTemporaryDir& dir, const QString& name, const QByteArray& text)
{
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text);
    return f.fileName();
}

// The metrics port from the server's second line.
quint16 MetricsPort(ServerRun& server)
{
    QByteArray line = server.startOutput();
    // Keeps reading stdout until the "metrics on" line shows up or 10 s pass with nothing new.
    while (!line.contains("metrics on") && server.process().waitForReadyRead(10000))
        line += server.process().readAllStandardOutput();
    const auto m = QRegularExpression(QStringLiteral("metrics on [^\\n]*:(\\d+)"))
                       .match(QString::fromLatin1(line));
    return m.hasMatch() ? quint16(m.captured(1).toUInt()) : 0;
}

bool WaitForHandStart(ScriptedClient& c, HandPlayer& p)
{
    // Each round advances the player once and then rescans the whole history. A hand start
    // received in any earlier round therefore still counts.
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        p.step();
        for (const Packet& q : c.history()) {
            if (q.CommandCode() == wire::CmdHandStart)
                return true;
        }
    }
    return false;
}

bool PlayUntilResults(HandPlayer& p)
{
    // A full hand can take long with bot delays, hence two minutes. The loop ends at the first
    // step() that reports true.
    const QDeadlineTimer deadline(120000);
    while (!deadline.hasExpired()) {
        if (p.step())
            return true;
    }
    return false;
}

// One stored hand. The four seat names are joined by spaces. coins is the named account's column,
// or 0 when that account did not sit in the hand. voidReason may be replaced by "malformed row".
struct AuditRow {
    QString accounts;
    qint64 coins = 0; // of account_1 .. 4, the one named
    qint64 tax = 0;
    QString voidReason;
};

// Opens a separate connection named "audit" on the server's file. The inner scope destroys the
// QSqlDatabase and QSqlQuery handles before removeDatabase, which Qt expects when a connection is
// removed.
std::vector<AuditRow> AuditRows(const QString& db, const QByteArray& account)
{
    std::vector<AuditRow> rows;
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "audit");
        raw.setDatabaseName(db);
        // If the file cannot be opened the result is empty, which the callers' size assertions
        // catch.
        if (!raw.open())
            return rows;
        QSqlQuery q(raw);
        // Ordering by the timestamp makes rows[0] the earliest hand; the tests with two hands
        // depend on that order.
        q.exec(QStringLiteral("SELECT account_1, account_2, account_3, account_4, coins_1, "
                              "coins_2, coins_3, coins_4, tax, void_reason, at, server_id "
                              "FROM hands ORDER BY at"));
        while (q.next()) {
            AuditRow r;
            QStringList names;
            // Columns 0 to 3 are the seats and 4 to 7 their coins. For an account in account_3,
            // coins comes from column 6.
            for (int i = 0; i < 4; ++i) {
                names << q.value(i).toString();
                if (q.value(i).toString().toLatin1() == account)
                    r.coins = q.value(4 + i).toLongLong();
            }
            r.accounts = names.join(' ');
            r.tax = q.value(8).toLongLong();
            r.voidReason = q.value(9).toString();
            // ISO 8601 with the offset, and a server id.
            if (!QRegularExpression(
                     QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT[\\d:.]+[+-]\\d\\d:\\d\\d$"))
                     .match(q.value(10).toString())
                     .hasMatch() ||
                q.value(11).toString().isEmpty())
                r.voidReason = QStringLiteral("malformed row");
            // A timestamp without an explicit offset (for example a trailing "Z") or an empty
            // server id turns up as a non-empty void reason, so every caller's check fails
            // visibly.
            rows.push_back(r);
        }
    }
    // Runs after the scope above has closed, so no handle to the connection is still alive.
    QSqlDatabase::removeDatabase("audit");
    return rows;
}

} // namespace

TEST(ServerOperator, EveryProgramAnswersVersionWithoutADisplay)
{
    // Dropping every display variable means --version has to succeed with no GUI platform
    // available.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QByteArray version;
    for (const QString& program : {QStringLiteral("server/tolvane-server"),
                                   QStringLiteral("vexo-hall"), QStringLiteral("tolvane")}) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(BuildDir() + QLatin1Char('/') + program, {QStringLiteral("--version")});
        ASSERT_TRUE(p.waitForFinished(20000)) << program.toStdString();
        EXPECT_EQ(p.exitCode(), 0) << program.toStdString();
        const QByteArray out = p.readAllStandardOutput().trimmed();
        // The expected prefix is the file name only, so "server/tolvane-server" must print
        // "tolvane-server x.y.z".
        const QByteArray name = QFileInfo(program).fileName().toLatin1();
        ASSERT_TRUE(out.startsWith(name + ' ')) << out.constData();
        const QByteArray v = out.mid(name.size() + 1);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$"))
                        .match(QString::fromLatin1(v))
                        .hasMatch())
            << out.constData();
        // The first program's version becomes the reference that each later one must equal.
        if (version.isEmpty())
            version = v;
        EXPECT_EQ(v, version) << "one version for the three programs";
    }
}

TEST(ServerOperator, AConfigFileLineThatIsWrongStopsTheStartNamingFileLineAndKey)
{
    QTemporaryDir dir;
    struct Case {
        QByteArray text;
        QByteArray message; // after "FILE:"
    };
    for (const Case& k : std::vector<Case>{
             {"port = 0\nfrobnicate = 1\n", "2: frobnicate: unknown key"},
             {"# a comment\n\nturn = 256\n", "3: turn: --turn needs a whole number"},
             {"max-connections = many\n", "1: max-connections: --max-connections needs"},
             {"port 6000\n", "1: port 6000: expected 'key = value'"},
             {"open = maybe\n", "1: open: needs true or false"},
             {"stake = 10\nstake = 20\n", "2: stake: given twice"},
             {"config = other.conf\n", "1: config: not allowed"},
             {"--port = 1\n", "1: --port: a key is an option name"},
             {"bind = nowhere\n", "1: bind: --bind needs an IP address"},
             {"metrics = 127.0.0.1:70000\n", "1: metrics: --metrics needs"},
             {"advertise = host$name\n", "1: advertise: --advertise needs"},
         }) {
        const QString file = Write(dir, QStringLiteral("server.conf"), k.text);
        QProcess server;
        server.start(ServerProgram(), {QStringLiteral("--config"), file, QStringLiteral("--db"),
                                       dir.filePath(QStringLiteral("players.db"))});
        ASSERT_TRUE(server.waitForFinished(20000));
        // Exit code 2 is the configuration-error status expected for every case.
        EXPECT_EQ(server.exitCode(), 2) << k.text.constData();
        const QByteArray err = server.readAllStandardError();
        EXPECT_TRUE(err.contains(file.toUtf8() + ':' + k.message)) << err.constData();
        // The database must not exist after any rejected file. Because every case reuses the same
        // path, this also shows each check happens before the database is created.
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("players.db"))));
    }

    // Good lines, a trailing comment, and the command line winning over the file.
    const QString file =
        Write(dir, QStringLiteral("server.conf"),
              "# the operator's file\nturn = 12   # seconds\ntimeout-limit = 3\nopen = false\n"
              "game-over-text = 再见#1\nport = 1\n");
    // Captured before the start, so the check after login can show the server never rewrote the
    // file.
    const QByteArray before = ReadAll(file).toUtf8();
    ServerRun server;
    QString why;
    // The file's port = 1 is overridden by --port 0, and its timeout-limit 3 by 4 on the command
    // line.
    ASSERT_TRUE(
        server.start({QStringLiteral("--config"), file, QStringLiteral("--db"),
                      QStringLiteral(":memory:"), QStringLiteral("--port"), QStringLiteral("0"),
                      QStringLiteral("--timeout-limit"), QStringLiteral("4")},
                     &why))
        << why.toStdString();
    ScriptedClient c;
    ASSERT_TRUE(c.connectTo(server.port()));
    c.login("erin");
    const Packet result = c.waitForCommand(wire::CmdLoginResult);
    // Byte 15 is the login result compared with wire::LoginAccepted in the certificate test. The
    // values 12 and 4 below show byte 11 carries the turn and byte 9 the timeout limit.
    EXPECT_EQ(result.U8(15), 1);
    EXPECT_EQ(result.U8(11), 12); // from the file
    EXPECT_EQ(result.U8(9), 4);   // the command line wins
    EXPECT_EQ(ReadAll(file).toUtf8(), before) << "the file is never written";
    ServerConfig config;
    QString error;
    // Loading the same file in-process checks the parsing directly. The '#' inside the game-over
    // text is kept, while the one after spaces on the turn line starts a comment.
    ASSERT_TRUE(config.load(file, &error)) << error.toStdString();
    EXPECT_EQ(config.values().value(QStringLiteral("game-over-text")), QStringLiteral("再见#1"));
}

// The service's defaults: the state directory, a private database, nothing on disk before the
// port is bound, and systemd told when the server is ready and when it stops.
TEST(ServerOperator, UnderSystemdItIsReadyInItsStateDirectoryAndKeepsTheDatabasePrivate)
{
    QTemporaryDir dir;
    const QString socketPath = dir.filePath(QStringLiteral("notify"));
    // Plays systemd's side: a datagram Unix socket whose path is passed to the server as
    // NOTIFY_SOCKET.
    const int notify = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(notify, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copying at most size-1 bytes keeps the last byte zero from the {} initialisation, so the
    // path must fit within sun_path.
    std::strncpy(address.sun_path, socketPath.toLocal8Bit().constData(),
                 sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(notify, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Polls in 200 ms slices for up to 20 s. Each datagram may hold several newline-separated
    // KEY=VALUE lines, and datagrams without the wanted line are read and dropped. READY=1 is
    // therefore consumed before STOPPING=1 is looked for.
    const auto receive = [&](const QByteArray& wanted) {
        const QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            pollfd p{notify, POLLIN, 0};
            if (::poll(&p, 1, 200) <= 0)
                continue;
            char buffer[512];
            const ssize_t n = ::recv(notify, buffer, sizeof buffer, 0);
            if (n > 0 && QByteArray(buffer, int(n)).split('\n').contains(wanted))
                return true;
        }
        return false;
    };

    const QString state = dir.filePath(QStringLiteral("state"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NOTIFY_SOCKET"), socketPath);
    env.insert(QStringLiteral("STATE_DIRECTORY"), state);
    ServerRun server;
    server.process().setProcessEnvironment(env);
    QString why;
    // No arguments at all, so the database path comes from STATE_DIRECTORY.
    ASSERT_TRUE(server.start({}, &why)) << why.toStdString();
    EXPECT_TRUE(receive("READY=1"));
    const QString db = state + QStringLiteral("/players.db");
    ASSERT_TRUE(QFile::exists(db));
    // The write-ahead file must exist too, since stat is asserted. Both files must be readable and
    // writable by the owner only.
    for (const QString& file : {db, db + QStringLiteral("-wal")}) {
        struct stat st {
        };
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0) << file.toStdString();
        EXPECT_EQ(st.st_mode & 0777, 0600u) << file.toStdString();
    }

    // A second server on the same port fails before it makes anything.
    const QString other = dir.filePath(QStringLiteral("other"));
    env.insert(QStringLiteral("STATE_DIRECTORY"), other);
    QProcess second;
    second.setProcessEnvironment(env);
    // Same port as the running server: it must exit 1 and must never create its own state
    // directory. That shows the port is bound before anything is put on disk.
    second.start(ServerProgram(), {QStringLiteral("--port"), QString::number(server.port())});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_FALSE(QFileInfo::exists(other));

    // Nowhere to keep the database: a message, never the root directory.
    QProcessEnvironment homeless;
    homeless.insert(QStringLiteral("PATH"), env.value(QStringLiteral("PATH")));
    homeless.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")));
    QProcess lost;
    lost.setProcessEnvironment(homeless);
    lost.start(ServerProgram(), {QStringLiteral("--port"), QStringLiteral("0")});
    ASSERT_TRUE(lost.waitForFinished(20000));
    EXPECT_NE(lost.exitCode(), 0);
    EXPECT_TRUE(lost.readAllStandardError().contains("no data directory"));

    ::kill(pid_t(server.process().processId()), SIGTERM);
    EXPECT_TRUE(receive("STOPPING=1"));
    ASSERT_TRUE(server.process().waitForFinished(20000));
    EXPECT_EQ(server.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(server.process().exitCode(), 0);
    ::close(notify);
}

// SIGTERM mid-hand: the player is told, the hand is played out and kept, nobody new gets in,
// /healthz says so, and the server ends with status 0. The metrics count what happened.
TEST(ServerOperator, AStopLetsTheRunningHandFinishAndKeepsIt)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("players.db"));
    ServerRun server;
    QString why;
    // A fixed seed and 150 ms bot delay keep the hand reproducible. Metrics on port 0 take any
    // free port, which MetricsPort reads back from stdout.
    ASSERT_TRUE(server.start(
        {QStringLiteral("--db"), db, QStringLiteral("--seed"), QStringLiteral("5"),
         QStringLiteral("--bot-delay"), QStringLiteral("150"), QStringLiteral("--metrics"),
         QStringLiteral("127.0.0.1:0"), QStringLiteral("--server-id"), QStringLiteral("east-1")},
        &why))
        << why.toStdString();
    const quint16 metrics = MetricsPort(server);
    ASSERT_NE(metrics, 0);

    HttpReply scrape = Get(metrics, "/metrics");
    ASSERT_EQ(scrape.status, 200);
    // The Prometheus text exposition content type. promtool then validates the whole body fed on
    // stdin, and the test needs promtool installed.
    EXPECT_TRUE(scrape.head.contains("Content-Type: text/plain; version=0.0.4"));
    QProcess promtool;
    promtool.start(QStringLiteral("promtool"),
                   {QStringLiteral("check"), QStringLiteral("metrics")});
    ASSERT_TRUE(promtool.waitForStarted(10000)) << "promtool (Debian package prometheus)";
    promtool.write(scrape.body);
    // Closing stdin gives promtool end of input so it can finish.
    promtool.closeWriteChannel();
    ASSERT_TRUE(promtool.waitForFinished(20000));
    EXPECT_EQ(promtool.exitCode(), 0) << promtool.readAll().constData() << scrape.body.constData();
    // Before anyone joins, no person sits anywhere.
    EXPECT_EQ(Sample(scrape.body, "tolvane_seats{kind=\"person\"}"), 0);
    EXPECT_EQ(Get(metrics, "/healthz").body, "ok\n");
    EXPECT_EQ(Get(metrics, "/nothing").status, 404);

    ScriptedClient c;
    HandPlayer kim(c);
    ASSERT_EQ(kim.join(server.port(), "kim"), 1);
    ASSERT_TRUE(WaitForHandStart(c, kim));
    scrape = Get(metrics, "/metrics");
    // One person and three bots fill a table of four, matching the four account columns of the
    // audit table.
    EXPECT_EQ(Sample(scrape.body, "tolvane_seats{kind=\"person\"}"), 1);
    EXPECT_EQ(Sample(scrape.body, "tolvane_seats{kind=\"bot\"}"), 3);
    EXPECT_EQ(Sample(scrape.body, "tolvane_connections"), 1);
    EXPECT_EQ(Sample(scrape.body, "tolvane_tables{state=\"playing\"}"), 1);
    EXPECT_EQ(Sample(scrape.body, "tolvane_logins_total{result=\"accepted\"}"), 1);

    ::kill(pid_t(server.process().processId()), SIGTERM);
    // After SIGTERM, /healthz is polled until it turns 503. New game connections must then be
    // refused even while the hand continues.
    ASSERT_TRUE(WaitFor([&] { return Get(metrics, "/healthz").status == 503; }, 10000));
    EXPECT_EQ(Get(metrics, "/healthz").body, "draining\n");
    QTcpSocket late;
    late.connectToHost(QStringLiteral("127.0.0.1"), server.port());
    EXPECT_FALSE(late.waitForConnected(3000)) << "a new connection during the stop";

    // The hand runs to its results without further signals from the test.
    ASSERT_TRUE(PlayUntilResults(kim));
    bool told = false;
    for (const Packet& p : c.history()) {
        // Non-chat packets map to nullopt, so only decoded chats with seat flag 0 and the stop
        // text count.
        const auto chat = p.CommandCode() == wire::CmdChat ? wire::DecodeChat(p) : std::nullopt;
        told = told || (chat && chat->seatFlag == 0 && chat->text.contains(QStringLiteral("停机")));
    }
    EXPECT_TRUE(told) << "the stop line";
    // The server must exit on its own once the hand is done.
    ASSERT_TRUE(server.process().waitForFinished(20000));
    EXPECT_EQ(server.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(server.process().exitCode(), 0);

    const std::vector<AuditRow> rows = AuditRows(db, "kim");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].voidReason.isEmpty()) << rows[0].voidReason.toStdString();
    EXPECT_TRUE(rows[0].accounts.contains(QStringLiteral("kim")));
    // The coin change stored for kim must equal what the player saw during play.
    EXPECT_EQ(rows[0].coins, kim.coinChange());
    EXPECT_GT(rows[0].tax, 0);
}

// A full disk voids every hand while the database still answers queries (a trigger plays the
// disk here): after three hands that could not be stored /healthz says so, and the first hand
// stored again clears it. The metrics count the failed statements, time every one, and give the
// process's own figures.
TEST(ServerOperator, HandsThatCannotBeStoredFailTheHealthCheckUntilOneIs)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("players.db"));
    ServerRun server;
    QString why;
    ASSERT_TRUE(
        server.start({QStringLiteral("--db"), db, QStringLiteral("--seed"), QStringLiteral("5"),
                      QStringLiteral("--metrics"), QStringLiteral("127.0.0.1:0")},
                     &why))
        << why.toStdString();
    const quint16 metrics = MetricsPort(server);
    ASSERT_NE(metrics, 0);
    // A second connection named "disk" on the live file. A failed ASSERT inside the lambda only
    // returns from the lambda, but still marks the test failed.
    const auto disk = [&](const char* sql) {
        {
            QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "disk");
            raw.setDatabaseName(db);
            ASSERT_TRUE(raw.open());
            QSqlQuery q(raw);
            ASSERT_TRUE(q.exec(QString::fromLatin1(sql)));
        }
        QSqlDatabase::removeDatabase("disk");
    };
    // Whether the hand was stored (its results came) or voided (a game-over notice came).
    const auto playHand = [&](const QByteArray& account) {
        ScriptedClient c;
        HandPlayer p(c);
        EXPECT_EQ(p.join(server.port(), account), 1);
        const QDeadlineTimer deadline(120000);
        while (!deadline.hasExpired()) {
            if (p.step())
                return std::optional<bool>(true);
            for (const Packet& q : c.history()) {
                if (q.CommandCode() == wire::CmdGameOver)
                    return std::optional<bool>(false);
            }
        }
        return std::optional<bool>();
    };

    // The trigger aborts each insert into hands with SQLite's full-disk message, while reads and
    // other tables keep working.
    disk("CREATE TRIGGER full_disk BEFORE INSERT ON hands "
         "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
    // Health is checked before each hand: still 200 after 0, 1 and 2 failed stores, and 503 only
    // after the third.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Get(metrics, "/healthz").status, 200) << "after " << i << " failed stores";
        ASSERT_EQ(playHand("kim" + QByteArray::number(i)), std::optional<bool>(false));
    }
    const HttpReply sick = Get(metrics, "/healthz");
    EXPECT_EQ(sick.status, 503);
    EXPECT_EQ(sick.body, "hands not being stored\n");
    const QByteArray scrape = Get(metrics, "/metrics").body;
    EXPECT_EQ(Sample(scrape, "tolvane_store_failures_in_a_row"), 3);
    EXPECT_EQ(Sample(scrape, "tolvane_hands_voided_total{reason=\"store\"}"), 3);
    // At least one error per failed store; other statements may add to it.
    EXPECT_GE(Sample(scrape, "tolvane_db_errors_total"), 3);
    EXPECT_GT(Sample(scrape, "tolvane_db_query_seconds_count"), 10);
    // The version macro is pasted into the label, so build_info must report the same version the
    // test was built with.
    EXPECT_EQ(Sample(scrape, "tolvane_build_info{version=\"" TOLVANE_VERSION "\"}"), 1);
    EXPECT_EQ(Sample(scrape, "tolvane_moderation_events_total{kind=\"ban\"}"), 0);
    EXPECT_EQ(Sample(scrape, "tolvane_logins_total{result=\"elsewhere\"}"), 0);
    EXPECT_GT(Sample(scrape, "process_resident_memory_bytes"), 1e6);
    EXPECT_GT(Sample(scrape, "process_open_fds"), 3);
    EXPECT_GT(Sample(scrape, "process_cpu_seconds_total"), 0);
    const double started = Sample(scrape, "process_start_time_seconds");
    const double now = double(QDateTime::currentSecsSinceEpoch());
    // The start time must lie within the last ten minutes and at most one second ahead, allowing
    // for rounding.
    EXPECT_TRUE(started > now - 600 && started <= now + 1) << started << " at " << now;

    disk("DROP TRIGGER full_disk");
    // With the trigger gone the next hand is stored, which must reset the streak and bring health
    // back to 200.
    ASSERT_EQ(playHand("kim9"), std::optional<bool>(true));
    EXPECT_EQ(Get(metrics, "/healthz").status, 200);
    EXPECT_GT(Sample(Get(metrics, "/metrics").body, "tolvane_kept_hand_bytes_total"), 1000);
}

// A second SIGTERM does not wait: the hand is voided, recorded with its reason, and the
// server ends at once. A player who runs away voids a hand too.
TEST(ServerOperator, ASecondStopEndsAtOnceAndVoidedHandsAreRecorded)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("players.db"));
    const QString log = dir.filePath(QStringLiteral("server.log"));
    ServerRun server;
    QString why;
    // A reconnect grace of 0 voids a dropped player's hand at once. The 500 ms bot delay keeps
    // kim's hand running while both signals arrive.
    ASSERT_TRUE(server.start({QStringLiteral("--db"), db, QStringLiteral("--bot-delay"),
                              QStringLiteral("500"), QStringLiteral("--log"), log,
                              QStringLiteral("--reconnect-grace"), QStringLiteral("0")},
                             &why))
        << why.toStdString();
    {
        ScriptedClient c;
        HandPlayer ann(c);
        ASSERT_EQ(ann.join(server.port(), "ann"), 1);
        ASSERT_TRUE(WaitForHandStart(c, ann));
        // Dropping the connection mid-hand voids ann's hand; the log line about the table closing
        // marks that this is finished.
        c.drop();
    }
    ASSERT_TRUE(WaitFor([&] { return ReadAll(log).contains("table 1 closed"); }, 20000));
    ScriptedClient c;
    HandPlayer kim(c);
    ASSERT_EQ(kim.join(server.port(), "kim"), 1);
    ASSERT_TRUE(WaitForHandStart(c, kim));
    const pid_t pid = pid_t(server.process().processId());
    ::kill(pid, SIGTERM);
    // The second SIGTERM is sent only after the first is logged, so the server sees it as a second
    // stop.
    ASSERT_TRUE(WaitFor([&] { return ReadAll(log).contains("stopping:"); }, 10000));
    ::kill(pid, SIGTERM);
    ASSERT_TRUE(server.process().waitForFinished(10000));
    EXPECT_EQ(server.process().exitCode(), 0);
    EXPECT_TRUE(ReadAll(log).contains("1 voided"));

    const std::vector<AuditRow> rows = AuditRows(db, "kim");
    // Rows in time order: ann's hand voided as "left", then kim's voided by the stop, with no
    // coins moved for kim.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].voidReason, QStringLiteral("left"));
    EXPECT_TRUE(rows[0].accounts.contains(QStringLiteral("ann")));
    EXPECT_EQ(rows[1].voidReason, QStringLiteral("stop"));
    EXPECT_TRUE(rows[1].accounts.contains(QStringLiteral("kim")));
    EXPECT_EQ(rows[1].coins, 0);
}

// SIGHUP after a log rotation: the log starts anew under its name, a changed limit takes effect,
// and a key that needs a restart is reported and kept.
TEST(ServerOperator, AReloadReopensTheLogAndTakesTheChangedLimits)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("server.log"));
    // The log path is in the config as well, so after the reload the same path is reopened.
    const QString config = Write(dir, QStringLiteral("server.conf"),
                                 "max-connections = 10\nturn = 15\nlog = " + log.toUtf8() + "\n");
    ServerRun server;
    QString why;
    ASSERT_TRUE(server.start(
        {QStringLiteral("--config"), config, QStringLiteral("--db"), QStringLiteral(":memory:")},
        &why))
        << why.toStdString();
    ScriptedClient first;
    ASSERT_TRUE(first.connectTo(server.port()));
    // The first client only connects; it is not logged in here.
    ASSERT_TRUE(WaitFor([&] { return ReadAll(log).contains("connected"); }));

    // Renaming like a log rotation leaves the server's open handle on the renamed file. Lines
    // appear under the old name only if SIGHUP reopens it.
    ASSERT_TRUE(QFile::rename(log, log + QStringLiteral(".1")));
    // The new file lowers max-connections, which takes effect, and changes turn, which is reported
    // and kept. The log checks show the reopen happens before any reload line is written.
    Write(dir, QStringLiteral("server.conf"),
          "max-connections = 1\nturn = 20\nlog = " + log.toUtf8() + "\n");
    ::kill(pid_t(server.process().processId()), SIGHUP);
    ASSERT_TRUE(WaitFor([&] { return ReadAll(log).contains("server.conf read"); }, 10000));
    const QString fresh = ReadAll(log);
    EXPECT_TRUE(fresh.contains("reload: turn changed")) << fresh.toStdString();
    EXPECT_FALSE(fresh.contains("max-connections changed"));
    EXPECT_TRUE(ReadAll(log + QStringLiteral(".1")).contains("connected"));
    EXPECT_FALSE(ReadAll(log + QStringLiteral(".1")).contains("reload"));

    // The first client counts as the one allowed connection, so this one is closed.
    ScriptedClient second; // over the new limit of one connection: closed at once
    second.connectTo(server.port());
    EXPECT_TRUE(WaitFor([&] { return ReadAll(log).contains("too many connections (1 in all"); }));
    EXPECT_FALSE(second.connected());
    EXPECT_TRUE(first.connected());
    first.login("erin");
    // Byte 11 of the login result still carries the old turn of 15, not 20.
    EXPECT_EQ(first.waitForCommand(wire::CmdLoginResult).U8(11), 15) << "the turn is kept";
}

// SIGHUP after a certificate was renewed: the server reads it again, newcomers get it, and a
// player connected in TLS before stays and plays on.
TEST(ServerOperator, AReloadReadsARenewedCertificateWhilePlayersStay)
{
    QTemporaryDir dir;
    // Two separate authorities. anna trusts only the first and bert only the second, so bert's
    // handshake succeeds only if the server now presents the renewed certificate.
    TestCertificates before(dir.path(), QStringLiteral("before"));
    TestCertificates after(dir.path(), QStringLiteral("after"));
    const TestCertificates::Issued first = before.issue(QStringLiteral("first"));
    const TestCertificates::Issued renewed = after.issue(QStringLiteral("renewed"));
    ASSERT_TRUE(before.ok() && after.ok());
    const QString certificate = dir.filePath(QStringLiteral("live.pem"));
    const QString key = dir.filePath(QStringLiteral("live.key"));
    ASSERT_TRUE(QFile::copy(first.certificate, certificate) && QFile::copy(first.key, key));
    const QString log = dir.filePath(QStringLiteral("server.log"));
    ServerRun server;
    QString why;
    ASSERT_TRUE(server.start({QStringLiteral("--port"), QStringLiteral("none"),
                              QStringLiteral("--tls-port"), QStringLiteral("0"),
                              QStringLiteral("--tls-cert"), certificate,
                              QStringLiteral("--tls-key"), key, QStringLiteral("--db"),
                              QStringLiteral(":memory:"), QStringLiteral("--log"), log},
                             &why))
        << why.toStdString();
    ScriptedClient anna;
    ASSERT_TRUE(anna.connectEncrypted(server.port(), before.trusting()));
    anna.login("anna");
    ASSERT_EQ(anna.waitForCommand(wire::CmdLoginResult).U8(15), wire::LoginAccepted);
    anna.setOwnFlag(anna.waitForCommand(20).U8(6));

    // The old file is removed first because QFile::copy does not overwrite an existing file.
    for (const auto& [from, to] : {std::pair{renewed.certificate, certificate}, {renewed.key, key}})
        ASSERT_TRUE(QFile::remove(to) && QFile::copy(from, to));
    ::kill(pid_t(server.process().processId()), SIGHUP);
    ASSERT_TRUE(WaitFor([&] { return ReadAll(log).contains("TLS certificate"); }, 10000))
        << ReadAll(log).toStdString();
    ScriptedClient bert;
    ASSERT_TRUE(bert.connectEncrypted(server.port(), after.trusting()))
        << bert.socket().errorString().toStdString();
    bert.login("bert");
    EXPECT_EQ(bert.waitForCommand(wire::CmdLoginResult).U8(15), wire::LoginAccepted);
    // anna's session, opened under the old certificate, must still answer after the reload.
    const std::vector<Packet> beforeEcho = anna.barrier();
    EXPECT_TRUE(beforeEcho.empty() || beforeEcho.back().CommandCode() != 0)
        << "anna still plays over her first session";
}

// The monitoring endpoint answers only what it is for and never waits on a request it will not
// read: every request is answered by its status line, or nothing while it may still be coming.
TEST(ServerOperator, TheMonitoringEndpointIsStrictAboutWhatItReads)
{
    // The handler knows only /metrics; any other path gets nullopt, which the responder turns into
    // 404.
    const HttpResponder responder(
        [](const QByteArray& path) -> std::optional<HttpResponder::Response> {
            if (path == "/metrics")
                return HttpResponder::Response{200, "text/plain; version=0.0.4", "x 1\n"};
            return std::nullopt;
        });
    struct Case {
        QByteArray request;
        QByteArray status; // empty: waits for more
    };
    // With "GET /metrics HTTP/1.1\r\n" (23 bytes) and "X: " (3 bytes) in front, this request is
    // MaxRequestBytes + 26 bytes with no blank line. It must be rejected with 431 rather than left
    // waiting.
    const QByteArray big(HttpResponder::MaxRequestBytes, 'a');
    for (const Case& k : std::vector<Case>{
             {"GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 200 "},
             {"GET /metrics?x=1 HTTP/1.0\r\n\r\n", "HTTP/1.1 200 "},
             {"HEAD /metrics HTTP/1.1\r\n\r\n", "HTTP/1.1 200 "},
             {"GET /metrics HTTP/1.1\r\nHost: x\r\n", ""},
             {"GET /other HTTP/1.1\r\n\r\n", "HTTP/1.1 404 "},
             {"POST /metrics HTTP/1.1\r\n\r\n", "HTTP/1.1 405 "},
             {"GET /metrics HTTP/1.1\r\nContent-Length: 5\r\n\r\n", "HTTP/1.1 400 "},
             {"GET /metrics HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", "HTTP/1.1 400 "},
             {"GET /metrics HTTP/2\r\n\r\n", "HTTP/1.1 400 "},
             {"GET metrics HTTP/1.1\r\n\r\n", "HTTP/1.1 400 "},
             {"GET /metrics HTTP/1.1\r\nno colon\r\n\r\n", "HTTP/1.1 400 "},
             {"GET /metrics HTTP/1.1\r\nX: " + big, "HTTP/1.1 431 "},
         }) {
        // nullopt means the request may still be incomplete, as in the case whose headers lack the
        // final blank line.
        const std::optional<QByteArray> reply = responder.answer(k.request);
        if (k.status.isEmpty()) {
            EXPECT_FALSE(reply) << k.request.constData();
            continue;
        }
        ASSERT_TRUE(reply) << k.request.left(80).constData();
        EXPECT_TRUE(reply->startsWith(k.status))
            << k.request.left(80).constData() << " -> " << reply->left(40).constData();
        // Every reply closes the connection, which is what Get relies on to know a reply is
        // complete.
        EXPECT_TRUE(reply->contains("Connection: close\r\n"));
        // A HEAD reply ends right after its headers.
        if (k.request.startsWith("HEAD")) {
            EXPECT_TRUE(reply->endsWith("\r\n\r\n")) << "no body for HEAD";
        }
    }
}
