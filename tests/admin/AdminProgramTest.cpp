// tolvane-admin on a SQLite file: what it refuses as bad use, and the audit rows it leaves.
#include "AdminRun.h"
#include "HandPlayer.h"
#include "ModerationScenario.h"
#include "ServerRun.h"
#include "server/storage/Storage.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::server::storage;

namespace
{

class AdminOnSqlite : public ::testing::Test
{
protected:
    QString db() const { return dir_.filePath(QStringLiteral("players.db")); }
    AdminResult admin(QStringList arguments, const QByteArray& input = {})
    {
        arguments.prepend(db());
        arguments.prepend(QStringLiteral("--db"));
        return RunAdmin(arguments, input);
    }
    // The audit trail as "user|action|account|details" lines, oldest first.
    // The stored hash of account's credential; empty without one.
    QString hashOf(const QString& account)
    {
        QString hash;
        {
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
    };
    for (const auto& c : cases) {
        // The cases that name no database use the test's, so nothing outside it is touched.
        QStringList arguments = c.arguments;
        if (!arguments.contains(QStringLiteral("--db")) &&
            !arguments.contains(QStringLiteral("--config")))
            arguments = QStringList{QStringLiteral("--db"), db()} + arguments;
        const AdminResult r = RunAdmin(arguments, "secret\n");
        EXPECT_EQ(r.status, 2) << qPrintable(arguments.join(' '));
        EXPECT_TRUE(r.err.contains(c.message))
            << qPrintable(arguments.join(' ')) << ": " << r.err.constData();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.constData();
    }
    const AdminResult help = RunAdmin({QStringLiteral("--help")});
    EXPECT_EQ(help.status, 0);
    for (const char* command :
         {"servers", "tables", "players [--online]", "ban ACCOUNT", "unban ACCOUNT", "bans",
          "mute ACCOUNT", "unmute ACCOUNT", "kick ACCOUNT", "notice TEXT", "add-account NAME",
          "reset-credential NAME", "remove-account NAME", "invite [--count N]"})
        EXPECT_TRUE(help.out.contains(command)) << command;
    EXPECT_FALSE(QFile::exists(db())) << "bad use opened the database";
    EXPECT_EQ(RunAdmin({QStringLiteral("--version")}).status, 0);
}

TEST_F(AdminOnSqlite, AccountsComeAndGoWithAnAuditRowEach)
{
    AdminResult r = admin({QStringLiteral("add-account"), QStringLiteral("pat")}, "secret\n");
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(r.out, "account pat stored\n");
    const QString before = hashOf("pat");
    // A forgotten credential: a new one for an account that exists, never a new account.
    r = admin({QStringLiteral("reset-credential"), QStringLiteral("pat")}, "newer\n");
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(r.out, "account pat credential reset\n");
    EXPECT_NE(hashOf("pat"), before);
    EXPECT_FALSE(hashOf("pat").isEmpty());
    r = admin({QStringLiteral("reset-credential"), QStringLiteral("pta")}, "newer\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("no account pta")) << r.err.constData();
    EXPECT_TRUE(hashOf("pta").isEmpty());
    r = admin({QStringLiteral("--json"), QStringLiteral("remove-account"), QStringLiteral("pat")});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(QJsonDocument::fromJson(r.out).object().value("account").toString(), "pat");
    // Removing it again is refused and leaves no row.
    r = admin({QStringLiteral("remove-account"), QStringLiteral("pat")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("no account pat"));

    const QStringList rows = auditRows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[0].endsWith("|add-account|pat|")) << qPrintable(rows[0]);
    EXPECT_TRUE(rows[1].endsWith("|reset-credential|pat|")) << qPrintable(rows[1]);
    EXPECT_TRUE(rows[2].endsWith("|remove-account|pat|")) << qPrintable(rows[2]);
    EXPECT_FALSE(rows[0].startsWith('|')) << "no Unix user";
}

// Invite codes: as many as asked, all different, each good for one sign-up.
TEST_F(AdminOnSqlite, InviteCodesAreStoredForOneUseEach)
{
    const AdminResult r =
        admin({QStringLiteral("invite"), QStringLiteral("--count"), QStringLiteral("3")});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const QStringList codes = QString::fromLatin1(r.out).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(codes.size(), 3);
    EXPECT_EQ(QSet<QString>(codes.begin(), codes.end()).size(), 3);
    QString why;
    std::unique_ptr<Storage> storage = Storage::Open(db(), &why);
    ASSERT_TRUE(storage) << why.toStdString();
    for (const QString& code : codes) {
        EXPECT_TRUE(storage->useInvite(code, "pat", &why).value_or(false)) << qPrintable(code);
        EXPECT_FALSE(storage->useInvite(code, "pam", &why).value_or(true)) << qPrintable(code);
    }
    EXPECT_FALSE(storage->useInvite(QStringLiteral("NOSUCHCODE"), "pat", &why).value_or(true));
    const QStringList rows = auditRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].endsWith("|invite||3 codes")) << qPrintable(rows[0]);
}

TEST_F(AdminOnSqlite, ModerationReachesASeatedPlayerWithAnAuditRowEach)
{
    ServerRun server;
    QString why;
    ASSERT_TRUE(server.start({QStringLiteral("--db"), db()}, &why)) << qPrintable(why);
    CheckModerationReachesSeatedPlayer(db(), server.port());
    QStringList actions;
    for (const QString& row : auditRows())
        actions << row.section(u'|', 1, 2);
    EXPECT_EQ(actions, (QStringList{"notice|", "mute|mallory", "unmute|mallory", "kick|mallory",
                                    "ban|mallory", "unban|mallory"}));
    // Refused, with nothing to act on: no row.
    EXPECT_EQ(admin({QStringLiteral("kick"), QStringLiteral("nobody"), QStringLiteral("--reason"),
                     QStringLiteral("x")})
                  .status,
              1);
    EXPECT_EQ(auditRows().size(), actions.size());
}

// Once a database has had accounts, removing the last one lets nobody in.
TEST_F(AdminOnSqlite, RemovingTheLastAccountNeverReopensTheServer)
{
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
    EXPECT_EQ(anyone.join(server.port(), "pat"), 3);
}
