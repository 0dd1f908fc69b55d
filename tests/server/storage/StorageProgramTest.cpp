// The real server with its database: crashes, accounts, and databases it cannot use.
#include "HandPlayer.h"
#include "ServerRun.h"
#include "server/session/Accounts.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::server::session;

TEST(StorageProgram, AServerKilledAfterAHandRestartsWithThatHandsCoins)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("players.db"));
    ServerRun server;
    QString why;
    // One server id for both runs: the restarted server gives up the seat leases it held.
    ASSERT_TRUE(
        server.start({QStringLiteral("--db"), db, QStringLiteral("--seed"), QStringLiteral("5"),
                      QStringLiteral("--server-id"), QStringLiteral("one")},
                     &why))
        << why.toStdString();
    ScriptedClient c;
    HandPlayer kim(c);
    ASSERT_EQ(kim.join(server.port(), "kim"), 1);
    EXPECT_EQ(kim.coinsAtLogin(), 20000);
    const QDeadlineTimer deadline(90000);
    while (!kim.step() && !deadline.hasExpired()) {
    }
    ASSERT_FALSE(deadline.hasExpired()) << "the hand did not end";
    ASSERT_NE(kim.coinChange(), 0) << "this seed should not give a draw";
    // SIGKILL the moment the results are in: they were kept before they were sent.
    server.kill();

    ServerRun again;
    ASSERT_TRUE(again.start(
        {QStringLiteral("--db"), db, QStringLiteral("--server-id"), QStringLiteral("one")}, &why))
        << why.toStdString();
    ScriptedClient c2;
    HandPlayer kimAgain(c2);
    ASSERT_EQ(kimAgain.join(again.port(), "kim"), 1);
    EXPECT_EQ(kimAgain.coinsAtLogin(), 20000 + kim.coinChange());
}

TEST(StorageProgram, NamesThatLeaveWithoutFinishingAHandStoreNothing)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("players.db"));
    ServerRun server;
    QString why;
    ASSERT_TRUE(server.start(
        {QStringLiteral("--db"), db, QStringLiteral("--seed"), QStringLiteral("5")}, &why))
        << why.toStdString();
    for (int i = 0; i < 20; ++i) {
        ScriptedClient c;
        HandPlayer guest(c);
        ASSERT_EQ(guest.join(server.port(), "guest" + QByteArray::number(i)), 1);
        ASSERT_TRUE(guest.leave());
    }
    ScriptedClient c;
    HandPlayer kim(c);
    ASSERT_EQ(kim.join(server.port(), "kim"), 1);
    const QDeadlineTimer deadline(90000);
    while (!kim.step() && !deadline.hasExpired()) {
    }
    ASSERT_FALSE(deadline.hasExpired()) << "the hand did not end";
    ASSERT_TRUE(kim.leave());
    server.kill();

    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "rows");
        raw.setDatabaseName(db);
        ASSERT_TRUE(raw.open());
        QSqlQuery q(raw);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT account, coins, logins, hands FROM players")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("kim"));
        EXPECT_EQ(q.value(1).toLongLong(), 20000 + kim.coinChange());
        EXPECT_EQ(q.value(2).toInt(), 1);
        EXPECT_EQ(q.value(3).toInt(), 1);
        EXPECT_FALSE(q.next()) << "a name that finished no hand has a row: "
                               << q.value(0).toString().toStdString();
    }
    QSqlDatabase::removeDatabase("rows");
}

TEST(StorageProgram, AccountsAddedOrImportedAreChecked)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("players.db"));
    QProcess add;
    add.start(ServerProgram(),
              {QStringLiteral("--db"), db, QStringLiteral("--add-account"), QStringLiteral("alice"),
               QStringLiteral("--hash-iterations"), QStringLiteral("10000")});
    ASSERT_TRUE(add.waitForStarted(10000));
    add.write("opensesame\n");
    add.closeWriteChannel();
    ASSERT_TRUE(add.waitForFinished(30000));
    ASSERT_EQ(add.exitCode(), 0) << add.readAllStandardError().constData();
    EXPECT_FALSE(add.readAll().contains("opensesame"));

    QFile file(dir.filePath(QStringLiteral("accounts")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    file.write(Accounts::MakeLine("bob", "hunter2", 1000) + "\n");
    file.close();
    ServerRun server;
    QString why;
    ASSERT_TRUE(server.start(
        {QStringLiteral("--db"), db, QStringLiteral("--accounts"), file.fileName()}, &why))
        << why.toStdString();

    struct Case {
        QByteArray account;
        QByteArray credential;
        int outcome;
    };
    for (const Case& k : std::vector<Case>{{"alice", "opensesam", 3},
                                           {"carol", "anything", 3},
                                           {"alice", "opensesame", 1},
                                           {"bob", "hunter2", 1}}) {
        ScriptedClient c;
        ASSERT_TRUE(c.connectTo(server.port()));
        c.login(k.account, k.credential);
        EXPECT_EQ(c.waitForCommand(18).U8(15), k.outcome)
            << k.account.constData() << " " << k.credential.constData();
    }
}

// A name or credential the hall's launch line or the client's login cannot carry is refused at
// the door, saying why; a credential beyond ASCII is stored in the one form the client sends.
TEST(StorageProgram, WhatCouldNeverLogInIsRefusedWhenAdded)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("players.db"));
    struct Case {
        QString name;
        QByteArray input; // UTF-8, as typed
        int exitCode;
        const char* why;
    };
    const Case cases[] = {
        {QStringLiteral("bad$name"), "pw\n", 2, "'$'"},
        {QStringLiteral("carol"), "pa$$\n", 2, "'$'"},
        {QStringLiteral("carol"), "\n", 2, "empty"},
        {QStringLiteral("carol"), "密码\n", 2, "cannot send"},
        {QStringLiteral("carol"), QByteArray(229, 'x') + "\n", 2, "228"},
        {QStringLiteral("carol"), "pässwörd\n", 0, "stored"},
    };
    for (const Case& c : cases) {
        for (const QString& mode :
             {QStringLiteral("--add-account"), QStringLiteral("--hash-credential")}) {
            QProcess add;
            add.start(ServerProgram(),
                      {QStringLiteral("--db"), db, mode, c.name,
                       QStringLiteral("--hash-iterations"), QStringLiteral("10000")});
            ASSERT_TRUE(add.waitForStarted(10000));
            add.write(c.input);
            add.closeWriteChannel();
            ASSERT_TRUE(add.waitForFinished(30000));
            EXPECT_EQ(add.exitCode(), c.exitCode)
                << mode.toStdString() << " " << c.input.constData();
            if (c.exitCode != 0) {
                EXPECT_TRUE(add.readAllStandardError().contains(c.why))
                    << mode.toStdString() << " " << c.input.constData();
            }
        }
    }
    QFile file(dir.filePath(QStringLiteral("accounts")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    file.write(Accounts::MakeLine("bad$name", "pw", 1000) + "\n");
    file.close();
    ServerRun refused;
    QString why;
    EXPECT_FALSE(refused.start(
        {QStringLiteral("--db"), db, QStringLiteral("--accounts"), file.fileName()}, &why));

    // The client sends "pässwörd" one byte per character.
    ServerRun server;
    ASSERT_TRUE(server.start({QStringLiteral("--db"), db}, &why)) << why.toStdString();
    ScriptedClient c;
    ASSERT_TRUE(c.connectTo(server.port()));
    c.login("carol", QStringLiteral("pässwörd").toLatin1());
    EXPECT_EQ(c.waitForCommand(18).U8(15), 1);
}

TEST(StorageProgram, ADatabaseItCannotUseStopsTheServerAtStart)
{
    QTemporaryDir dir;
    const QString newer = dir.filePath(QStringLiteral("newer.db"));
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "newer");
        raw.setDatabaseName(newer);
        ASSERT_TRUE(raw.open());
        QSqlQuery q(raw);
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE schema_version (version INTEGER)")));
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO schema_version VALUES (999)")));
    }
    QSqlDatabase::removeDatabase("newer");

    struct Case {
        QString db;
        QByteArray message;
    };
    for (const Case& k :
         std::vector<Case>{{newer, "newer than this program"},
                           {dir.filePath(QStringLiteral("no/such/dir/players.db")), "cannot open"},
                           {QStringLiteral("postgresql://127.0.0.1:1/players?connect_timeout=5"),
                            "cannot open"}}) {
        QProcess server;
        server.start(ServerProgram(),
                     {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"), k.db});
        ASSERT_TRUE(server.waitForFinished(30000));
        EXPECT_EQ(server.exitCode(), 3) << k.db.toStdString();
        const QByteArray err = server.readAllStandardError();
        EXPECT_TRUE(err.contains(k.message)) << err.constData();
        EXPECT_FALSE(server.readAllStandardOutput().contains("listening"));
    }
}
