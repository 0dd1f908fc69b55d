// tolvane-admin on a SQLite file: what it refuses as bad use, and the audit rows it leaves.
#include "AdminRun.h"
#include "HandPlayer.h"
#include "ModerationScenario.h"
#include "ServerRun.h"
#include "TestWait.h"
#include "server/session/Accounts.h"
#include "server/storage/Storage.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <signal.h>

using namespace tolvane;
using namespace tolvane::server::storage;
using tolvane::server::session::Accounts;

namespace
{

// Each test gets its own fresh temporary directory, so the database, configuration and accounts
// files of one test never meet another's; the helpers below read the database over their own named
// SQLite connections rather than through Storage.
class AdminOnSqlite : public ::testing::Test
{
protected:
    // Only a path: nothing makes the file until admin() or a test opens Storage on it, which is
    // what lets the bad-use test check that it never appeared.
    QString db() const { return dir_.filePath(QStringLiteral("players.db")); }
    // tolvane-admin on the database a server would have made.
    AdminResult admin(QStringList arguments, const QByteArray& input = {})
    {
        // The database is made the way a server would make it before the first run of the tool, so
        // commands that refuse a missing database still find one here.
        if (!QFile::exists(db())) {
            QString error;
            EXPECT_TRUE(Storage::Open(db(), &error)) << error.toStdString();
        }
        // The two prepends run in reverse, so the arguments begin "--db <path>" and the command
        // follows.
        arguments.prepend(db());
        arguments.prepend(QStringLiteral("--db"));
        return RunAdmin(arguments, input);
    }
    // The audit trail as "user|action|account|details" lines, oldest first.
    // The stored hash of account's credential; empty without one.
    QString hashOf(const QString& account)
    {
        // Stays empty when no row matches, so an empty result also means the account does not
        // exist.
        QString hash;
        {
            // The connection and query live in the inner block so both are destroyed before
            // removeDatabase; Qt warns about, and keeps, a connection still in use.
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "hash");
            d.setDatabaseName(db());
            EXPECT_TRUE(d.open());
            QSqlQuery q(d);
            q.prepare(QStringLiteral("SELECT hash FROM accounts WHERE account = ?"));
            q.addBindValue(account);
            EXPECT_TRUE(q.exec());
            if (q.next())
                hash = q.value(0).toString();
        }
        QSqlDatabase::removeDatabase("hash");
        return hash;
    }

    // Reads admin_actions in insertion order; the "at" column is checked for being set but left
    // out of each line, so tests can compare lines without knowing the time.
    QStringList auditRows()
    {
        QStringList rows;
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "audit");
            d.setDatabaseName(db());
            EXPECT_TRUE(d.open());
            QSqlQuery q(d);
            EXPECT_TRUE(q.exec(QStringLiteral("SELECT unix_user, action, account, details, at "
                                              "FROM admin_actions ORDER BY rowid")));
            while (q.next()) {
                // Every audit row must carry a timestamp, even though the line built below omits
                // it.
                EXPECT_FALSE(q.value(4).toString().isEmpty());
                rows << QStringLiteral("%1|%2|%3|%4")
                            .arg(q.value(0).toString(), q.value(1).toString(),
                                 q.value(2).toString(), q.value(3).toString());
            }
        }
        QSqlDatabase::removeDatabase("audit");
        return rows;
    }

    QTemporaryDir dir_;
};

} // namespace

// Misuse must exit with status 2, print the expected message on standard error, write nothing to
// standard output and leave no database behind.
TEST_F(AdminOnSqlite, BadUseIsStatusTwoWithAMessageAndChangesNothing)
{
    const struct {
        QStringList arguments;
        const char* message;
    } cases[] = {
        {{}, "no command given"},
        {{"frobnicate"}, "unknown command 'frobnicate'"},
        {{"--bogus", "players"}, "unknown option --bogus"},
        {{"--db"}, "--db needs"},
        {{"--config", "/nonexistent/server.conf", "add-account", "pat"}, "server.conf"},
        {{"add-account"}, "missing NAME"},
        {{"add-account", "a:b"}, "GBK text"},
        {{"add-account", "pat", "extra"}, "unexpected argument 'extra'"},
        {{"invite", "--count", "0"}, "--count"},
        {{"remove-account", "--force", "pat"}, "unknown option --force"},
        {{"servers", "--online"}, "unknown option --online"},
        {{"servers", "--forget"}, "--forget needs a value"},
        {{"tables", "--forget", "x"}, "unknown option --forget"},
        {{"players", "extra"}, "unexpected argument 'extra'"},
        {{"ban", "pat", "--reason", "spam"}, "--minutes is required"},
        {{"ban", "pat", "--minutes", "0", "--reason", "spam"}, "--minutes takes a whole number"},
        {{"ban", "pat", "--minutes", "ten", "--reason", "spam"}, "--minutes takes a whole number"},
        {{"ban", "pat", "--minutes", "5", "--minutes", "6", "--reason", "x"}, "given twice"},
        {{"mute", "pat", "--minutes", "5"}, "--reason is required"},
        {{"mute", "pat", "--minutes", "5", "--reason", " "}, "--reason is required"},
        {{"mute", "--minutes", "5", "--reason", "x"}, "missing ACCOUNT"},
        {{"kick", "pat"}, "--reason is required"},
        {{"kick", "pat", "--reason"}, "--reason needs a value"},
        {{"kick", "pat", "--reason", QString(200, u'x')}, "too long"},
        {{"notice"}, "missing TEXT"},
        {{"notice", ""}, "the notice is empty"},
        {{"notice", "a", "b"}, "unexpected argument 'b'"},
        {{"notice", "\U0001F600"}, "cannot show"},
        {{"unban"}, "missing ACCOUNT"},
        {{"audit", "--since", "yesterday"}, "--since takes a time ago"},
        {{"audit", "extra"}, "unexpected argument 'extra'"},
        {{"backup"}, "missing FILE"},
        {{"backup", "a.db", "b.db"}, "unexpected argument 'b.db'"},
        {{"restore"}, "missing FILE"},
        {{"restore", "--force", "a.db"}, "unknown option --force"},
    };
    for (const auto& c : cases) {
        // The cases that name no database use the test's, so nothing outside it is touched.
        QStringList arguments = c.arguments;
        // A case that brings its own --db or --config is run as written, since those are the
        // options under test; for example {"--db"} stays a lone "--db" with no value.
        if (!arguments.contains(QStringLiteral("--db")) &&
            !arguments.contains(QStringLiteral("--config")))
            arguments = QStringList{QStringLiteral("--db"), db()} + arguments;
        // A credential is fed on standard input so a case that gets as far as reading one cannot
        // wait for input.
        const AdminResult r = RunAdmin(arguments, "secret\n");
        EXPECT_EQ(r.status, 2) << qPrintable(arguments.join(' '));
        EXPECT_TRUE(r.err.contains(c.message))
            << qPrintable(arguments.join(' ')) << ": " << r.err.constData();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.constData();
    }
    // Help succeeds with status 0 and must list every command's usage, including options such as
    // "players [--online]" and "servers [--forget ID]".
    const AdminResult help = RunAdmin({QStringLiteral("--help")});
    EXPECT_EQ(help.status, 0);
    for (const char* command :
         {"servers", "tables", "players [--online]", "ban ACCOUNT", "unban ACCOUNT", "bans",
          "mute ACCOUNT", "unmute ACCOUNT", "kick ACCOUNT", "notice TEXT", "add-account NAME",
          "reset-credential NAME", "remove-account NAME", "invite [--count N]", "backup FILE",
          "restore FILE", "audit [--since WHEN] [--json]", "servers [--forget ID]"})
        EXPECT_TRUE(help.out.contains(command)) << command;
    // The loop used RunAdmin directly, never admin(), so the file exists only if the tool itself
    // made it.
    EXPECT_FALSE(QFile::exists(db())) << "bad use opened the database";
    EXPECT_EQ(RunAdmin({QStringLiteral("--version")}).status, 0);
}

TEST_F(AdminOnSqlite, AccountsComeAndGoWithAnAuditRowEach)
{
    // The credential comes from standard input, here "secret".
    AdminResult r = admin({QStringLiteral("add-account"), QStringLiteral("pat")}, "secret\n");
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(r.out, "account pat stored\n");
    // Kept to prove the reset stored a different hash, not the same one again.
    const QString before = hashOf("pat");
    // A forgotten credential: a new one for an account that exists, never a new account.
    r = admin({QStringLiteral("reset-credential"), QStringLiteral("pat")}, "newer\n");
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(r.out, "account pat credential reset\n");
    EXPECT_NE(hashOf("pat"), before);
    EXPECT_FALSE(hashOf("pat").isEmpty());
    // A misspelled name: the reset fails with status 1 and must not create the account as a side
    // effect.
    r = admin({QStringLiteral("reset-credential"), QStringLiteral("pta")}, "newer\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("no account pta")) << r.err.constData();
    EXPECT_TRUE(hashOf("pta").isEmpty());
    // --json comes before the command, and the reply is one JSON object naming the account.
    r = admin({QStringLiteral("--json"), QStringLiteral("remove-account"), QStringLiteral("pat")});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(QJsonDocument::fromJson(r.out).object().value("account").toString(), "pat");
    // Removing it again is refused and leaves no row.
    r = admin({QStringLiteral("remove-account"), QStringLiteral("pat")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("no account pat"));

    // Three rows only: the failed reset of "pta" and the second removal must not have added any.
    const QStringList rows = auditRows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[0].endsWith("|add-account|pat|")) << qPrintable(rows[0]);
    EXPECT_TRUE(rows[1].endsWith("|reset-credential|pat|")) << qPrintable(rows[1]);
    EXPECT_TRUE(rows[2].endsWith("|remove-account|pat|")) << qPrintable(rows[2]);
    // Each line starts with the Unix user who ran the tool, so an empty first field would mean the
    // user went unrecorded.
    EXPECT_FALSE(rows[0].startsWith('|')) << "no Unix user";

    // The trail read back: plain with a header, or JSON; --since leaves out what came before.
    r = admin({QStringLiteral("audit")});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    // One header line starting "at " plus the three actions gives four lines after trimming.
    const QList<QByteArray> lines = r.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 4) << r.out.constData();
    EXPECT_TRUE(lines[0].startsWith("at ")) << lines[0].constData();
    EXPECT_TRUE(lines[3].contains("remove-account")) << "oldest first";
    // "1h" and a date long past both include all three rows; a time far in the future includes
    // none, which checks that --since takes both a duration and an absolute time.
    for (const auto& [since, count] : {std::pair{"1h", 3}, std::pair{"2000-01-01", 3},
                                       std::pair{"2099-01-01T00:00:00+08:00", 0}}) {
        r = admin({QStringLiteral("audit"), QStringLiteral("--since"), QString::fromLatin1(since),
                   QStringLiteral("--json")});
        ASSERT_EQ(r.status, 0) << r.err.constData();
        const QJsonArray trail = QJsonDocument::fromJson(r.out).array();
        EXPECT_EQ(trail.size(), count) << since;
        // The JSON trail is also oldest first, so its first entry is the account's creation.
        if (count > 0)
            EXPECT_EQ(trail[0].toObject().value("action").toString(), "add-account");
    }
}

// Invite codes: as many as asked, all different, each good for one sign-up.
TEST_F(AdminOnSqlite, InviteCodesAreStoredForOneUseEach)
{
    const AdminResult r =
        admin({QStringLiteral("invite"), QStringLiteral("--count"), QStringLiteral("3")});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    // One code per output line; SkipEmptyParts drops the empty piece left by the final newline.
    const QStringList codes = QString::fromLatin1(r.out).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(codes.size(), 3);
    // Three distinct entries in the set means no code was handed out twice.
    EXPECT_EQ(QSet<QString>(codes.begin(), codes.end()).size(), 3);
    QString why;
    std::unique_ptr<Storage> storage = Storage::Open(db(), &why);
    ASSERT_TRUE(storage) << why.toStdString();
    for (const QString& code : codes) {
        // useInvite gives an optional result; value_or(false) on the first use and value_or(true)
        // on the second make an empty result, such as a storage error, fail either check.
        EXPECT_TRUE(storage->useInvite(code, "pat", &why).value_or(false)) << qPrintable(code);
        EXPECT_FALSE(storage->useInvite(code, "pam", &why).value_or(true)) << qPrintable(code);
    }
    EXPECT_FALSE(storage->useInvite(QStringLiteral("NOSUCHCODE"), "pat", &why).value_or(true));
    const QStringList rows = auditRows();
    ASSERT_EQ(rows.size(), 1);
    // An invite row names no account, so that field is empty and the details carry the count.
    EXPECT_TRUE(rows[0].endsWith("|invite||3 codes")) << qPrintable(rows[0]);
}

TEST_F(AdminOnSqlite, ModerationReachesASeatedPlayerWithAnAuditRowEach)
{
    // The server runs on the same database file, so the tool's moderation commands reach a player
    // seated at it.
    ServerRun server;
    QString why;
    ASSERT_TRUE(server.start({QStringLiteral("--db"), db()}, &why)) << qPrintable(why);
    CheckModerationReachesSeatedPlayer(db(), server.port());
    QStringList actions;
    // section(1, 2) keeps "action|account"; a notice names no account, hence "notice|".
    for (const QString& row : auditRows())
        actions << row.section(u'|', 1, 2);
    EXPECT_EQ(actions, (QStringList{"notice|", "mute|mallory", "unmute|mallory", "kick|mallory",
                                    "ban|mallory", "unban|mallory"}));
    // Refused, with nothing to act on: no row. An account nobody knows is a typo.
    const struct {
        QStringList arguments;
        const char* message;
    } refused[] = {
        {{"kick", "nobody", "--reason", "x"}, "nobody is not seated"},
        {{"ban", "nobody", "--minutes", "5", "--reason", "x"}, "no account nobody"},
        {{"mute", "nobody", "--minutes", "5", "--reason", "x"}, "no account nobody"},
        {{"unban", "mallory"}, "mallory has no ban in force"},
    };
    // Each refusal exits with status 1 and leaves the row count where the six actions left it, as
    // checked after the loop.
    for (const auto& c : refused) {
        const AdminResult r = admin(c.arguments);
        EXPECT_EQ(r.status, 1) << qPrintable(c.arguments.join(' '));
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.constData();
    }
    EXPECT_EQ(auditRows().size(), actions.size());
}

// Once a database has had accounts, removing the last one lets nobody in.
TEST_F(AdminOnSqlite, RemovingTheLastAccountNeverReopensTheServer)
{
    // The database has had an account and now has none; the server must still refuse, not treat an
    // empty account table as open to anyone.
    ASSERT_EQ(admin({QStringLiteral("add-account"), QStringLiteral("pat")}, "secret\n").status, 0);
    ASSERT_EQ(admin({QStringLiteral("remove-account"), QStringLiteral("pat")}).status, 0);
    ServerRun server;
    QString why;
    // The refusal costs a stand-in hash: a cheap one keeps the test quick under the sanitizers.
    ASSERT_TRUE(server.start({QStringLiteral("--db"), db(), QStringLiteral("--hash-iterations"),
                              QStringLiteral("10000")},
                             &why))
        << qPrintable(why);
    ScriptedClient c;
    HandPlayer anyone(c);
    // Signing in as the removed account is expected to end with 3, not with a seat.
    EXPECT_EQ(anyone.join(server.port(), "pat"), 3);
}

// A database the tools would make is one no server uses: a ban there lets the player in.
TEST_F(AdminOnSqlite, OnlyAnExistingDatabaseIsOpenedAndTheOneUsedIsNamed)
{
    QTemporaryDir home; // the fallback data directory of a user who runs the tools
    const QString config = dir_.filePath(QStringLiteral("server.conf"));
    {
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A configuration whose only setting points at the test's database path.
        f.write("db = " + db().toUtf8() + "\n");
    }
    const struct {
        QStringList arguments;
        int status;
        const char* message;
    } cases[] = {
        {{"--db", db(), "players"}, 1, "no database"},
        {{"--config", config, "ban", "pat", "--minutes", "5", "--reason", "x"}, 1, "no database"},
        {{"players"}, 1, "no database"}, // the fallback in the user's own data directory
        {{"--db", db(), "--create-db", "players"}, 0, "database "},
        {{"--config", config, "players"}, 0, "database "},
    };
    for (const auto& c : cases) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
        p.setProcessEnvironment(env);
        p.start(AdminProgram(), c.arguments);
        ASSERT_TRUE(p.waitForFinished(60000));
        const QByteArray err = p.readAllStandardError();
        EXPECT_EQ(p.exitCode(), c.status) << qPrintable(c.arguments.join(' ')) << err.constData();
        EXPECT_TRUE(err.contains(c.message))
            << qPrintable(c.arguments.join(' ')) << err.constData();
        // A successful run reports on standard error the database it used, by its full path.
        if (c.status == 0)
            EXPECT_TRUE(err.contains(db().toUtf8())) << err.constData();
        // Checked after every case: no run may create anything in the fallback data directory.
        EXPECT_TRUE(QDir(home.path()).isEmpty()) << "a database was made in the fallback";
    }
    // The server's --add-account makes no database in the fallback either; one named, it may.
    for (const bool named : {false, true}) {
        QProcess add;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
        add.setProcessEnvironment(env);
        // The unnamed run comes first, so the file is absent then, and only the named run may
        // create it.
        const QString fresh = dir_.filePath(QStringLiteral("fresh.db"));
        add.start(ServerProgram(),
                  (named ? QStringList{QStringLiteral("--db"), fresh} : QStringList{}) +
                      QStringList{QStringLiteral("--add-account"), QStringLiteral("pat"),
                                  QStringLiteral("--hash-iterations"), QStringLiteral("10000")});
        ASSERT_TRUE(add.waitForStarted(10000));
        add.write("secret\n");
        add.closeWriteChannel();
        ASSERT_TRUE(add.waitForFinished(60000));
        // Without --db the server exits with status 3 and makes no database; with one it makes the
        // file and prints its path on standard output.
        EXPECT_EQ(add.exitCode(), named ? 0 : 3) << add.readAllStandardError().constData();
        EXPECT_EQ(QFile::exists(fresh), named);
        if (named)
            EXPECT_TRUE(add.readAllStandardOutput().contains(fresh.toUtf8()));
        EXPECT_TRUE(QDir(home.path()).isEmpty()) << "a database was made in the fallback";
    }
    // The shipped configuration names the service's database, so --config finds it.
    const AdminResult shipped = RunAdmin({QStringLiteral("--config"),
                                          qEnvironmentVariable("TOLVANE_SOURCE_DIR") +
                                              QStringLiteral("/server/examples/server.conf"),
                                          QStringLiteral("players")});
    // Only standard error is checked: whether or not that database exists on this machine, the
    // message names the path the shipped configuration gives.
    EXPECT_TRUE(shipped.err.contains("/var/lib/tolvane-server/players.db"))
        << shipped.err.constData();
}

// The accounts file is read at start only, and each of its lines once: what tolvane-admin
// removed or replaced stays so after a reload (the log-rotation signal) and a restart.
TEST_F(AdminOnSqlite, ARemovedOrReplacedCredentialStaysSoAfterAReloadOrARestart)
{
    const QString accounts = dir_.filePath(QStringLiteral("accounts"));
    {
        QFile f(accounts);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        // The accounts file is made readable by its owner only, since a server refuses any broader
        // permissions.
        f.write(Accounts::MakeLine("ann", "old", 1000) + "\n");
    }
    const QString log = dir_.filePath(QStringLiteral("server.log"));
    const QStringList arguments{QStringLiteral("--db"),       db(),
                                QStringLiteral("--accounts"), accounts,
                                QStringLiteral("--log"),      log};
    // Each call opens Storage afresh, so it sees what the server and the tool have committed to
    // the file; it gives nothing when the database cannot be opened.
    auto stored = [&]() -> std::optional<CredentialHash> {
        QString error;
        bool failed = true;
        const std::unique_ptr<Storage> s = Storage::Open(db(), &error);
        EXPECT_TRUE(s) << error.toStdString();
        return s ? s->credential("ann", &failed, &error) : std::nullopt;
    };
    auto matches = [](const std::optional<CredentialHash>& c, const QByteArray& credential) {
        return c && Accounts::Matches({c->iterations, c->salt, c->hash}, credential);
    };
    QString why;
    {
        ServerRun server;
        ASSERT_TRUE(server.start(arguments, &why)) << qPrintable(why);
        // At start the server copied the file's line into the database, so the stored credential
        // is the old one.
        ASSERT_TRUE(matches(stored(), "old"));
        ASSERT_EQ(admin({QStringLiteral("remove-account"), QStringLiteral("ann")}).status, 0);
        ASSERT_EQ(admin({QStringLiteral("add-account"), QStringLiteral("ann")}, "new\n").status, 0);
        ::kill(pid_t(server.process().processId()), SIGHUP);
        ASSERT_TRUE(WaitFor([&] { return ReadAll(log).contains("reload: log reopened"); }, 10000));
        // The reload must not read the accounts file again and overwrite the credential the tool
        // stored.
        EXPECT_TRUE(matches(stored(), "new")) << "a reload brought the old credential back";
        EXPECT_FALSE(matches(stored(), "old"));
    }
    {
        ServerRun server;
        ASSERT_TRUE(server.start(arguments, &why)) << qPrintable(why);
        // The file still holds the old line, but the restart keeps the database's credential and
        // logs that one account in the file differs.
        EXPECT_TRUE(matches(stored(), "new")) << "a restart brought the old credential back";
        EXPECT_TRUE(ReadAll(log).contains("1 accounts in " + accounts + " differ"));
        ASSERT_EQ(admin({QStringLiteral("remove-account"), QStringLiteral("ann")}).status, 0);
    }
    ServerRun server;
    // After the removal, a third start must not bring ann back from the file, and the log says so.
    ASSERT_TRUE(server.start(arguments, &why)) << qPrintable(why);
    EXPECT_FALSE(stored()) << "a revoked account came back";
    EXPECT_TRUE(ReadAll(log).contains("stay removed: ann"));
}

// Hashes can be guessed at offline: a server refuses an accounts file others may read.
TEST_F(AdminOnSqlite, AnAccountsFileOthersMayReadIsRefused)
{
    const QString accounts = dir_.filePath(QStringLiteral("accounts"));
    QFile f(accounts);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Accounts::MakeLine("ann", "pw", 1000) + "\n");
    f.close();
    // Each extra permission is tried on its own: group read, other read or other write alone is
    // enough for the server to refuse, with a hint naming chmod 600.
    for (const QFileDevice::Permissions extra :
         {QFileDevice::Permissions(QFileDevice::ReadGroup),
          QFileDevice::Permissions(QFileDevice::ReadOther),
          QFileDevice::Permissions(QFileDevice::WriteOther)}) {
        ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | extra));
        ServerRun server;
        QString why;
        EXPECT_FALSE(server.start(
            {QStringLiteral("--db"), db(), QStringLiteral("--accounts"), accounts}, &why));
        EXPECT_TRUE(why.contains("chmod 600")) << qPrintable(why);
    }
    // Owner read and write only, the same file is accepted.
    ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ServerRun server;
    QString why;
    EXPECT_TRUE(
        server.start({QStringLiteral("--db"), db(), QStringLiteral("--accounts"), accounts}, &why))
        << qPrintable(why);
}

// A gone server's row is forgotten on request; one that still heartbeats, or none, is refused.
TEST_F(AdminOnSqlite, ServersForgetTakesOnlyAGoneServersRow)
{
    {
        QString why;
        const std::unique_ptr<Storage> storage = Storage::Open(db(), &why);
        ASSERT_TRUE(storage) << qPrintable(why);
        // "old" last heartbeated an hour ago and counts as gone; "up" heartbeats now and counts as
        // running.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (const auto& [id, heartbeat] :
             {std::pair{"old", now - 3600000}, std::pair{"up", now}}) {
            ServerEntry e;
            e.serverId = QString::fromLatin1(id);
            e.address = QStringLiteral("127.0.0.1");
            e.port = 6000;
            e.startedAt = QStringLiteral("2026-12-13T10:00:00.000+00:00");
            e.heartbeatMs = heartbeat;
            ASSERT_TRUE(storage->registerServer(e, &why)) << qPrintable(why);
        }
    }
    const struct {
        const char* id;
        int status;
        const char* message;
    } cases[] = {
        {"up", 1, "server up is up"},
        {"nobody", 1, "no server nobody"},
        {"old", 0, ""},
        {"old", 1, "no server old"},
    };
    for (const auto& c : cases) {
        const AdminResult r = admin(
            {QStringLiteral("servers"), QStringLiteral("--forget"), QString::fromLatin1(c.id)});
        EXPECT_EQ(r.status, c.status) << c.id << ": " << r.err.constData();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.constData();
    }
    // The listing keeps the running server and has lost the forgotten one.
    const AdminResult list = admin({QStringLiteral("servers")});
    EXPECT_TRUE(list.out.contains("up")) << list.out.constData();
    EXPECT_FALSE(list.out.contains("old")) << list.out.constData();
    // A forget row names no account; the server id goes in the details field.
    EXPECT_TRUE(auditRows().last().contains("|forget-server||old"))
        << qPrintable(auditRows().last());
}
