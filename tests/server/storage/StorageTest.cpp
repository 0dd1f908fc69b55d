// The storage layer on SQLite files in a temporary directory.
#include "server/storage/Storage.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::server::storage;

namespace
{

PlayerRecord Fresh(const QByteArray& account, std::int64_t coins = 20000)
{
    PlayerRecord r;
    r.account = account;
    r.nickname = QString::fromLatin1(account);
    r.region = QStringLiteral("本地");
    r.title = QStringLiteral("新手上路");
    r.coins = coins;
    return r;
}

std::unique_ptr<Storage> OpenOk(const QString& target)
{
    QString error;
    std::unique_ptr<Storage> s = Storage::Open(target, &error);
    EXPECT_TRUE(s) << error.toStdString();
    return s;
}

PlayerRecord Load(Storage& s, const QByteArray& account)
{
    QString error;
    const std::optional<PlayerRecord> r = s.loadPlayer(Fresh(account, 1), &error);
    EXPECT_TRUE(r) << error.toStdString();
    return r.value_or(PlayerRecord{});
}

// Runs statements on the file directly, as an older program or another tool would.
void Execute(const QString& path, const QStringList& statements)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "raw");
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        for (const QString& sql : statements) {
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
        }
    }
    QSqlDatabase::removeDatabase("raw");
}

// Runs one query on the file directly and hands its first row to `check`.
void Query(const QString& path, const QString& sql,
           const std::function<void(const QSqlQuery&)>& check)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "raw");
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(sql) && q.next()) << sql.toStdString();
        check(q);
    }
    QSqlDatabase::removeDatabase("raw");
}

} // namespace

TEST(Storage, PlayersHandsDropsAndLoginsSurviveReopening)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("players.db"));
    {
        std::unique_ptr<Storage> s = OpenOk(path);
        ASSERT_TRUE(s);
        QString error;
        // A new player comes back as given, and is stored from that start with its first hand;
        // a known one keeps what is stored.
        const std::optional<PlayerRecord> ann = s->loadPlayer(Fresh("ann", 20000), &error);
        ASSERT_TRUE(ann);
        EXPECT_EQ(ann->coins, 20000);
        EXPECT_EQ(ann->title, QStringLiteral("新手上路"));

        // Changes come back in the order given; coins and score points stop at zero.
        std::vector<PlayerRecord> after;
        ASSERT_TRUE(s->applyHand({{"dee", -450, -45, Fresh("dee", 300)},
                                  {"ann", 388, 40, Fresh("ann", 20000)},
                                  {"bob", 0, 0, Fresh("bob", 300)},
                                  {"cy", 97, 10, Fresh("cy", 300)}},
                                 &after, &error))
            << error.toStdString();
        ASSERT_EQ(after.size(), 4u);
        EXPECT_EQ(after[0].account, "dee");
        EXPECT_EQ(after[0].coins, 0);
        EXPECT_EQ(after[0].scorePoints, 0);
        EXPECT_EQ(after[0].losses, 1);
        EXPECT_EQ(after[1].coins, 20388);
        EXPECT_EQ(after[1].scorePoints, 40);
        EXPECT_EQ(after[1].wins, 1);
        EXPECT_EQ(after[2].wins + after[2].losses, 0);
        EXPECT_EQ(after[3].coins, 397);
        EXPECT_EQ(after[1].title, QStringLiteral("新手上路"));
        // A start given for a stored player changes nothing.
        ASSERT_TRUE(s->applyHand({{"ann", -100, -10, Fresh("ann", 5)}}, &after, &error));
        EXPECT_TRUE(s->recordDrop("ann", &error));
        EXPECT_TRUE(s->countLogin("ann", &error));
        EXPECT_TRUE(s->countLogin("ann", &error));
    }
    std::unique_ptr<Storage> s = OpenOk(path);
    ASSERT_TRUE(s);
    const PlayerRecord ann = Load(*s, "ann");
    EXPECT_EQ(ann.coins, 20288);
    EXPECT_EQ(ann.scorePoints, 30);
    EXPECT_EQ(ann.wins, 1);
    EXPECT_EQ(ann.losses, 1);
    EXPECT_EQ(ann.hands, 2);
    EXPECT_EQ(ann.drops, 1);
    EXPECT_EQ(ann.logins, 2);
    EXPECT_EQ(Load(*s, "cy").coins, 397);
}

TEST(Storage, AHandIsKeptWholeOrNotAtAll)
{
    QTemporaryDir dir;
    std::unique_ptr<Storage> s = OpenOk(dir.filePath(QStringLiteral("players.db")));
    ASSERT_TRUE(s);
    QString error;
    std::vector<PlayerRecord> after;
    ASSERT_TRUE(s->applyHand({{"bob", 0, 0, Fresh("bob", 1)}}, &after, &error));
    after.clear();
    // The third seat (without a row or a start) fails after the first two were written: none
    // of them may stay, not even the new row.
    EXPECT_FALSE(s->applyHand(
        {{"ann", 50, 5, Fresh("ann", 1)}, {"bob", -50, -5, Fresh("bob", 1)}, {"zed", 0, 0, {}}},
        &after, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("zed"))) << error.toStdString();
    EXPECT_TRUE(after.empty());
    EXPECT_EQ(Load(*s, "ann").coins, 1);
    EXPECT_EQ(Load(*s, "ann").hands, 0);
    EXPECT_EQ(Load(*s, "bob").hands, 1);
    // The storage is usable again afterwards.
    EXPECT_TRUE(s->applyHand({{"ann", 50, 5, Fresh("ann", 1)}}, &after, &error))
        << error.toStdString();
    EXPECT_EQ(Load(*s, "ann").coins, 51);
}

TEST(Storage, OnlyPlayersWhoFinishAHandHaveARow)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("players.db"));
    {
        std::unique_ptr<Storage> s = OpenOk(path);
        ASSERT_TRUE(s);
        QString error;
        // Names that log in, count a login and a drop, and never finish a hand.
        for (int i = 0; i < 50; ++i) {
            const QByteArray name = "guest" + QByteArray::number(i);
            const std::optional<PlayerRecord> r = s->loadPlayer(Fresh(name, 20000), &error);
            ASSERT_TRUE(r) << error.toStdString();
            EXPECT_EQ(r->coins, 20000);
            EXPECT_TRUE(s->countLogin(name, &error)) << error.toStdString();
            EXPECT_TRUE(s->recordDrop(name, &error)) << error.toStdString();
        }
        std::vector<PlayerRecord> after;
        PlayerRecord start = Fresh("kim", 20000);
        start.logins = 1;
        ASSERT_TRUE(s->applyHand({{"kim", -300, -30, start}}, &after, &error))
            << error.toStdString();
    }
    int rows = -1;
    Query(path, QStringLiteral("SELECT COUNT(*), MIN(coins), MIN(logins), MIN(hands) FROM players"),
          [&](const QSqlQuery& q) {
              rows = q.value(0).toInt();
              EXPECT_EQ(q.value(1).toLongLong(), 19700);
              EXPECT_EQ(q.value(2).toInt(), 1);
              EXPECT_EQ(q.value(3).toInt(), 1);
          });
    EXPECT_EQ(rows, 1);
}

TEST(Storage, AnOlderSchemaIsMigratedAndANewerOneRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("players.db"));
    // A database as the first schema left it, with a player in it.
    QFile first(QStringLiteral(":/storage/migrations/001_players.sql"));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    QStringList statements;
    for (const QString& sql : QString::fromUtf8(first.readAll()).split(QLatin1Char(';')))
        if (!sql.trimmed().isEmpty())
            statements << sql;
    statements << QStringLiteral("UPDATE schema_version SET version = 1")
               << QStringLiteral(
                      "INSERT INTO players (account, nickname, avatar, sex, region, "
                      "title, coins, wins) VALUES ('old', '老', 'w2', 0, '', '', 777, 3)");
    Execute(path, statements);

    {
        std::unique_ptr<Storage> s = OpenOk(path);
        ASSERT_TRUE(s);
        const PlayerRecord old = Load(*s, "old");
        EXPECT_EQ(old.coins, 777);
        EXPECT_EQ(old.wins, 3);
        EXPECT_EQ(old.nickname, QStringLiteral("老"));
        EXPECT_EQ(old.hands, 0);
        QString error;
        EXPECT_EQ(s->hasCredentials(&error), std::optional<bool>(false));
    }

    Execute(path, {QStringLiteral("UPDATE schema_version SET version = %1")
                       .arg(Storage::SchemaVersion() + 1)});
    QString error;
    EXPECT_FALSE(Storage::Open(path, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("newer"))) << error.toStdString();
}

TEST(Storage, UnusableTargetsFailWithAMessage)
{
    QTemporaryDir dir;
    QFile text(dir.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("these are not the players you are looking for\n");
    text.close();
    const QStringList targets = {
        dir.filePath(QStringLiteral("missing/players.db")), // no such directory
        text.fileName(),                                    // not a database
        QStringLiteral("postgresql://host:99999/db"),       // bad port
        QStringLiteral("postgresql://host/"),               // no database name
        QStringLiteral("postgresql://host/db?options=x;y"), // a setting that smuggles another
    };
    for (const QString& target : targets) {
        QString error;
        EXPECT_FALSE(Storage::Open(target, &error)) << target.toStdString();
        EXPECT_FALSE(error.isEmpty()) << target.toStdString();
    }
}

TEST(Storage, CredentialsAreStoredReplacedAndNeverShown)
{
    QTemporaryDir dir;
    std::unique_ptr<Storage> s = OpenOk(dir.filePath(QStringLiteral("players.db")));
    ASSERT_TRUE(s);
    QString error;
    bool failed = true;
    EXPECT_FALSE(s->credential("ann", &failed, &error));
    EXPECT_FALSE(failed);
    ASSERT_TRUE(
        s->storeCredentials({{"ann", {1000, "salt", "hash"}}, {"bob", {5, "s", "h"}}}, &error));
    ASSERT_TRUE(s->storeCredentials({{"ann", {2000, "salt2", "hash2"}}}, &error));
    const std::optional<CredentialHash> ann = s->credential("ann", &failed, &error);
    ASSERT_TRUE(ann);
    EXPECT_EQ(ann->iterations, 2000);
    EXPECT_EQ(ann->salt, "salt2");
    EXPECT_EQ(ann->hash, "hash2");
    EXPECT_EQ(s->hasCredentials(&error), std::optional<bool>(true));

    for (const QString& url :
         {QStringLiteral("postgresql://tolvane:hunter2@db.example:5433/players"),
          QStringLiteral("postgresql:///players?host=/run/pg&password=hunter2")}) {
        const QString shown = Storage::Describe(url);
        EXPECT_FALSE(shown.contains(QStringLiteral("hunter2"))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("players"))) << shown.toStdString();
    }
}

// The accounts file is imported line by line once: what the operators did since with
// tolvane-admin (a removal, another credential) stays, and a new line for the account counts.
TEST(Storage, AnAccountsFileLineIsImportedOnceAndAdminChangesStay)
{
    QTemporaryDir dir;
    std::unique_ptr<Storage> s = OpenOk(dir.filePath(QStringLiteral("players.db")));
    ASSERT_TRUE(s);
    const CredentialHash fileLine{1000, "salt", "hash"};
    const CredentialHash adminSet{2000, "salt2", "hash2"};
    const CredentialHash newLine{1000, "salt3", "hash3"};
    const struct {
        const char* step;
        std::function<void()> before;
        CredentialHash line;
        int added;
        QList<QByteArray> removed, differing;
        QByteArray stored; // the hash kept afterwards, empty for none
    } steps[] = {
        {"first import", [] {}, fileLine, 1, {}, {}, "hash"},
        {"the same file again", [] {}, fileLine, 0, {}, {}, "hash"},
        {"after remove-account",
         [&] {
             QString e;
             ASSERT_TRUE(s->removeCredential("ann", &e));
         },
         fileLine,
         0,
         {"ann"},
         {},
         ""},
        {"after add-account with a new credential",
         [&] {
             QString e;
             ASSERT_TRUE(s->storeCredentials({{"ann", adminSet}}, &e));
         },
         fileLine,
         0,
         {},
         {"ann"},
         "hash2"},
        {"a changed line while the database has another", [] {}, newLine, 0, {}, {"ann"}, "hash2"},
        {"a changed line after another removal",
         [&] {
             QString e;
             ASSERT_TRUE(s->removeCredential("ann", &e));
         },
         newLine,
         1,
         {},
         {},
         "hash3"},
    };
    for (const auto& step : steps) {
        step.before();
        QString error;
        const std::optional<CredentialImport> done =
            s->importCredentials({{"ann", step.line}}, &error);
        ASSERT_TRUE(done) << step.step << ": " << error.toStdString();
        EXPECT_EQ(done->added, step.added) << step.step;
        EXPECT_EQ(done->removed, step.removed) << step.step;
        EXPECT_EQ(done->differing, step.differing) << step.step;
        bool failed = true;
        const std::optional<CredentialHash> kept = s->credential("ann", &failed, &error);
        EXPECT_EQ(kept ? kept->hash : QByteArray(), step.stored) << step.step;
    }
}

// SQLite's side files hold what the database holds: made private, but a link at their name is
// never followed to someone else's file.
TEST(Storage, SideFilesAreMadePrivateWithoutFollowingLinks)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("players.db"));
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString victim = dir.filePath(QStringLiteral("victim") + QLatin1String(suffix));
        QFile v(victim);
        ASSERT_TRUE(v.open(QIODevice::WriteOnly));
        v.close();
        ASSERT_TRUE(QFile::setPermissions(victim, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ReadGroup |
                                                      QFileDevice::ReadOther));
        ASSERT_TRUE(QFile::link(victim, db + QLatin1String(suffix)));
    }
    QString error; // whether SQLite then takes the links is its own affair
    const std::unique_ptr<Storage> s = Storage::Open(db, &error);
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString victim = dir.filePath(QStringLiteral("victim") + QLatin1String(suffix));
        EXPECT_TRUE(QFile::permissions(victim) & QFileDevice::ReadOther)
            << suffix << ": the link's target was made private";
    }
    EXPECT_FALSE(QFile::permissions(db) & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
}

// A deleted account leaves nothing that names it: credential, row and restrictions go, its kept
// hands and audit rows name the placeholder, and the others' stay as they were.
TEST(Storage, ADeletedAccountsHandsKeepAPlaceholder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("players.db"));
    std::unique_ptr<Storage> s = OpenOk(path);
    ASSERT_TRUE(s);
    QString error;
    ASSERT_TRUE(s->storeCredentials({{"ann", {5, "s", "h"}}, {"bob", {5, "s", "h"}}}, &error));
    HandReplayRecord hand;
    hand.id = 7;
    hand.atMs = 1000;
    hand.serverId = QStringLiteral("here");
    hand.accounts = {"bob", "ann", "robot1", "robot2"};
    hand.data = "x";
    ASSERT_TRUE(s->keepHandReplay(hand, &error)) << error.toStdString();
    Execute(path, {QStringLiteral("INSERT INTO players (account, nickname, avatar, sex, region, "
                                  "title, coins) VALUES ('ann', 'ann', '', 0, '', '', 5)"),
                   QStringLiteral("INSERT INTO hands (at, server_id, table_id, hand, account_1, "
                                  "account_2, account_3, account_4, points_1, points_2, points_3, "
                                  "points_4, coins_1, coins_2, coins_3, coins_4, tax) VALUES "
                                  "('t', 'here', 1, 1, 'ann', 'bob', 'robot1', 'robot2', 0, 0, "
                                  "0, 0, 0, 0, 0, 0, 0)")});

    ASSERT_TRUE(s->deleteAccount("ann", "gone 1", &error)) << error.toStdString();
    bool failed = false;
    EXPECT_FALSE(s->credential("ann", &failed, &error));
    EXPECT_TRUE(s->credential("bob", &failed, &error));
    EXPECT_EQ(Load(*s, "ann").coins, 1); // no row: the fresh record
    EXPECT_TRUE(s->handReplays("ann", 10, &error)->empty());
    const std::optional<std::vector<HandReplayRecord>> kept = s->handReplays("gone 1", 10, &error);
    ASSERT_TRUE(kept && kept->size() == 1);
    EXPECT_EQ((*kept)[0].accounts,
              (std::array<QByteArray, 4>{"bob", "gone 1", "robot1", "robot2"}));
    Query(path, QStringLiteral("SELECT account_1, account_2 FROM hands"), [](const QSqlQuery& q) {
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("gone 1"));
        EXPECT_EQ(q.value(1).toString(), QStringLiteral("bob"));
    });
    // Again: nothing to delete, and no error.
    EXPECT_FALSE(s->deleteAccount("ann", "gone 2", &error));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
}
