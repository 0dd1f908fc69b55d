// A crash loses no hand: the real server killed with SIGKILL at several points of a hand and
// started again on the same database; the player's reconnect finds its seat, the hand goes on
// with the bots and ends with one stored result, its coins counted once. The test watches the
// hand's journal to pick the moment; with the database locked the kill lands in the store.
#include "HandPlayer.h"
#include "PostgresCluster.h"
#include "ScriptedClient.h"
#include "ServerRun.h"
#include "TestWait.h"
#include "server/table/HandJournal.h"
#include "server/table/HandPlay.h"
#include "server/table/JournaledHand.h"
#include "wire/ServerMessages.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace tolvane;
using namespace tolvane::server::table;

namespace
{

// Yields nullopt when the file is missing (before the deal, or after the store removed it) or when
// Read rejects it, as it may when a record is read half-written; the reason is dropped because the
// polling loop just reads again.
std::optional<JournaledHand> ReadJournal(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = f.readAll();
    QString why;
    return JournaledHand::Read(
        {reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())},
        &why);
}

// Rebuilds the state the journal describes: the journaled deal and leader, then every move in
// order. A move the engine refuses fails the test, since then journal and engine disagree.
HandPlay Replayed(const JournaledHand& j)
{
    HandPlay play;
    std::array<std::vector<rules::CardWord>, 4> dealt;
    for (int i = 0; i < 4; ++i)
        dealt[i] = j.seats[std::size_t(i)].dealt;
    play.deal(dealt, j.leader);
    for (const JournaledHand::Move& m : j.moves) {
        if (!(m.pass ? play.pass(m.seat) : play.play(m.seat, m.ids)))
            ADD_FAILURE() << "a journaled move does not replay";
    }
    return play;
}

// Seats out so far.
int SeatsOut(const JournaledHand& j)
{
    const HandPlay play = Replayed(j);
    int out = 0;
    // finishOrder is 0 for a seat still holding cards and its place once out, so an order of {1,
    // 0, 2, 0} counts 2.
    for (int i = 0; i < 4; ++i)
        out += play.finishOrder(i) > 0 ? 1 : 0;
    return out;
}

quint16 TokenOf(const ScriptedClient& c)
{
    const Packet& p = c.history().back();
    // The token is two little-endian bytes of the client's last received packet, so bytes 0x34
    // then 0x12 give 0x1234; the history must not be empty.
    return quint16(p.U8(wire::TokenOffset) | p.U8(wire::TokenOffset + 1) << 8);
}

struct Stored {
    int finished = 0; // hands with a result naming the account
    int voided = 0;
    qint64 coinsInRows = 0; // the account's coins in those rows
    // Stays -1 when the database does not open or has no player row, so a missing balance cannot
    // pass for zero.
    qint64 coins = -1;      // its balance
};

Stored StoredFor(const QString& db, const QByteArray& account, const QString& driver)
{
    Stored s;
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(driver, QStringLiteral("check"));
        // For PostgreSQL, host, port and user come from the query items of the cluster's URL and
        // the database name is fixed to postgres; for SQLite the argument is the file path.
        if (driver == QStringLiteral("QPSQL")) {
            const QUrl url(db);
            const QUrlQuery query(url);
            raw.setDatabaseName(QStringLiteral("postgres"));
            raw.setHostName(query.queryItemValue(QStringLiteral("host")));
            raw.setPort(query.queryItemValue(QStringLiteral("port")).toInt());
            raw.setUserName(query.queryItemValue(QStringLiteral("user")));
        } else {
            raw.setDatabaseName(db);
        }
        if (raw.open()) {
            QSqlQuery q(raw);
            q.exec(QStringLiteral("SELECT account_1, account_2, account_3, account_4, coins_1, "
                                  "coins_2, coins_3, coins_4, void_reason FROM hands"));
            while (q.next()) {
                // Columns 0–3 are the seats' accounts, 4–7 their coins and 8 the void reason. A
                // null reason marks a finished hand, whose coins for the matching seat i sit in
                // column 4 + i.
                for (int i = 0; i < 4; ++i) {
                    if (q.value(i).toByteArray() != account)
                        continue;
                    if (q.value(8).isNull()) {
                        ++s.finished;
                        s.coinsInRows += q.value(4 + i).toLongLong();
                    } else {
                        ++s.voided;
                    }
                }
            }
            QSqlQuery c(raw);
            c.exec(QStringLiteral("SELECT coins FROM players WHERE account = '%1'")
                       .arg(QString::fromLatin1(account)));
            if (c.next())
                s.coins = c.value(0).toLongLong();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return s;
}

// WhileHeld: the player's connection was lost a few moves before the kill, so the reconnect
// must bring it the moves it missed.
enum class KillAt { AfterDeal, MidTrick, TwoOut, InStore, WhileHeld };

struct Case {
    const char* name;
    KillAt at;
};

// The whole story on one database: a hand, a kill at `at`, a restart, the reconnect, the end.
void CrashAndResume(const Case& c, const QString& db, const QString& journalDir,
                    const QString& driver,
                    const std::function<void(const QByteArray&)>& whileDown = {})
{
    SCOPED_TRACE(c.name);
    const QStringList common = {QStringLiteral("--db"),
                                db,
                                QStringLiteral("--journal"),
                                journalDir,
                                QStringLiteral("--server-id"),
                                QStringLiteral("crashy"),
                                QStringLiteral("--seed"),
                                QStringLiteral("12"),
                                QStringLiteral("--bot-delay"),
                                QStringLiteral("150"),
                                QStringLiteral("--turn"),
                                QStringLiteral("1"),
                                QStringLiteral("--first-hand-wait"),
                                QStringLiteral("1")};
    const QString journal = QDir(journalDir).filePath(QStringLiteral("table-1.journal"));
    // The account differs per kill point, for example kim1 for MidTrick, so no case's rows can
    // count for another.
    const QByteArray account = QByteArray("kim") + QByteArray::number(int(c.at));

    const QString firstLog = journalDir + QStringLiteral(".first.log");
    const QString secondLog = journalDir + QStringLiteral(".second.log");
    auto first = std::make_unique<ServerRun>();
    QString why;
    ASSERT_TRUE(first->start(common + QStringList{QStringLiteral("--log"), firstLog}, &why))
        << why.toStdString();
    const quint16 port = first->port();
    ScriptedClient client;
    HandPlayer kim(client);
    ASSERT_EQ(kim.join(port, account), 1);

    std::optional<QSqlDatabase> lock;
    int seat = 0;
    // The seat flag is 1 << seat, so a flag of 4 gives seat 2; the loop stops at 3, so seat 3
    // needs no match.
    while (seat < 3 && client.ownFlag() != 1 << seat)
        ++seat;
    // The journal's move count at the moment the connection was dropped; 0 until then.
    std::size_t droppedAt = 0;
    // Given the latest readable journal, says whether to kill the server now.
    const auto due = [&](const JournaledHand& j) {
        switch (c.at) {
        case KillAt::WhileHeld:
            // The connection drops at the fifth move. The kill waits until the journal marks the
            // seat held and three more moves are made (move 8 when dropped at 5), so the reconnect
            // has moves to catch up on.
            if (droppedAt == 0 && j.moves.size() >= 5) {
                client.drop();
                droppedAt = j.moves.size();
            }
            return droppedAt > 0 && j.seats[std::size_t(seat)].held &&
                   j.moves.size() >= droppedAt + 3;
        case KillAt::AfterDeal:
            // Any readable journal already holds the deal.
            return true;
        case KillAt::MidTrick:
            // Seven moves in, with a play rather than a pass last, so a trick is open at the kill.
            return j.moves.size() >= 7 && !j.moves.back().pass;
        case KillAt::TwoOut:
            return SeatsOut(j) >= 2;
        case KillAt::InStore:
            // With two seats out, an SQLite write lock is taken once, so the store at the hand's
            // end blocks. The kill waits for a third seat out, when the hand is over and its store
            // is stuck behind the lock.
            if (SeatsOut(j) >= 2 && !lock) {
                // From here on the store waits for the test's lock.
                lock = QSqlDatabase::addDatabase(driver, QStringLiteral("lock"));
                lock->setDatabaseName(db);
                EXPECT_TRUE(lock->open());
                EXPECT_TRUE(QSqlQuery(*lock).exec(QStringLiteral("BEGIN IMMEDIATE")))
                    << lock->lastError().text().toStdString();
            }
            return SeatsOut(j) >= 3;
        }
        return false;
    };
    // The client is stepped and the journal reread until the kill is due or sixty seconds pass.
    const QDeadlineTimer deadline(60000);
    std::optional<JournaledHand> seen;
    while (!deadline.hasExpired()) {
        kim.step(5);
        seen = ReadJournal(journal);
        if (seen && due(*seen))
            break;
    }
    ASSERT_TRUE(seen) << "no journal";
    ::kill(pid_t(first->process().processId()), SIGKILL);
    // SIGKILL gives the server no chance to finish anything; waiting for the exit ensures the
    // process is gone before its state is read.
    ASSERT_TRUE(first->process().waitForFinished(10000));
    kim.step(50); // what was sent before the kill
    // Taken before the restart, since the reconnect has to present this token.
    const quint16 token = TokenOf(client);
    // The lock is released only after the kill, so the blocked store never committed; the handle
    // is reset before removeDatabase so no handle to the connection remains.
    if (lock) {
        QSqlQuery(*lock).exec(QStringLiteral("ROLLBACK"));
        lock->close();
        lock.reset();
        QSqlDatabase::removeDatabase(QStringLiteral("lock"));
    }
    // What the client holds is what the journal says its seat holds.
    std::vector<rules::CardWord> held = kim.hand();
    std::sort(held.begin(), held.end());
    const std::optional<JournaledHand> last = ReadJournal(journal);
    ASSERT_TRUE(last);
    std::vector<rules::CardWord> journaled = Replayed(*last).hand(seat);
    std::sort(journaled.begin(), journaled.end());
    // In WhileHeld the client missed the moves after its drop, so its cards lag behind the
    // journal's.
    if (c.at != KillAt::WhileHeld)
        EXPECT_EQ(held, journaled) << "the same cards in hand";

    // Runs while no server holds the hand.
    if (whileDown)
        whileDown(account);

    ServerRun second;
    // The same port lets the player reconnect where it was, and the same common arguments give the
    // same database, journal directory and server id; a fresh log keeps the two runs apart.
    ASSERT_TRUE(second.start(QStringList{QStringLiteral("--port"), QString::number(port)} + common +
                                 QStringList{QStringLiteral("--log"), secondLog},
                             &why))
        << why.toStdString();
    EXPECT_FALSE(ReadAll(firstLog).contains(QStringLiteral(" over: ")))
        << "killed before the result";
    // The resume must report exactly the journal's move count, neither losing a move nor adding
    // one.
    EXPECT_TRUE(ReadAll(secondLog).contains(
        QStringLiteral("hand 1 resumed after %1 moves").arg(last->moves.size())));
    ScriptedClient again;
    ASSERT_TRUE(again.connectTo(port));
    again.reconnectLogin(account, token);
    const Packet answer = again.waitForCommand(wire::CmdReconnectResult);
    // Byte 15 of the reconnect answer carries the login result.
    ASSERT_EQ(answer.U8(15), wire::LoginAccepted) << "the seat is held after the restart";
    // The new client never received a seat assignment, so it takes the old flag, and it starts
    // from kim's cards so the missed moves apply to them.
    again.setOwnFlag(client.ownFlag());
    HandPlayer resumed(again);
    resumed.keepHand(kim.hand());
    const QDeadlineTimer end(60000);
    // Steps until the results arrive or sixty seconds pass; the assertion after the loop reports
    // which.
    while (!end.hasExpired() && !resumed.step())
        ;
    ASSERT_TRUE(resumed.step(0)) << "the hand's results";
    // The client ends with the cards the server ends with: it was told every move it missed.
    for (const Packet& p : again.history()) {
        // A hand start here would mean the hand was dealt again rather than resumed.
        EXPECT_NE(p.CommandCode(), wire::CmdHandStart) << "a second deal";
        const auto result =
            p.CommandCode() == wire::CmdHandResult ? wire::DecodeHandResult(p) : std::nullopt;
        if (result && result->seatFlag == client.ownFlag()) {
            // Only the first count entries of the result's remaining cards are real.
            std::vector<rules::CardWord> left(result->remaining.begin(),
                                              result->remaining.begin() + result->count);
            std::vector<rules::CardWord> own = resumed.hand();
            std::sort(left.begin(), left.end());
            std::sort(own.begin(), own.end());
            EXPECT_EQ(own, left) << "the cards left at the end";
        }
    }
    // Stored once, the journal gone with it.
    ASSERT_TRUE(WaitFor([&] { return !QFile::exists(journal); }, 10000));
    const Stored stored = StoredFor(db, account, driver);
    EXPECT_EQ(stored.finished, 1);
    EXPECT_EQ(stored.voided, 0);
    // The balance must equal the coins at login plus those in the hand's row, and those must equal
    // what the client was told. A result counted twice would break the first equality.
    EXPECT_EQ(stored.coins, kim.coinsAtLogin() + stored.coinsInRows);
    EXPECT_EQ(stored.coinsInRows, resumed.coinChange());
}

} // namespace

TEST(CrashResume, AKilledServerResumesItsHandAtEveryPoint)
{
    const Case cases[] = {
        {"after the deal", KillAt::AfterDeal},
        {"in the middle of a trick", KillAt::MidTrick},
        {"with two seats out", KillAt::TwoOut},
        {"during the hand's store", KillAt::InStore},
        {"with the player's connection lost", KillAt::WhileHeld},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        // Each case gets its own temporary directory, so a fresh SQLite database and journal
        // directory.
        CrashAndResume(c, dir.filePath(QStringLiteral("players.db")),
                       dir.filePath(QStringLiteral("hands")), QStringLiteral("QSQLITE"));
    }
}

// On PostgreSQL, with a second server on the same database: while the first is down its
// player's seat lease holds, so the player cannot be seated there meanwhile.
TEST(CrashResume, OnPostgresTheSeatLeaseWaitsForTheRestart)
{
    const QString bin = PostgresCluster::FindBin();
    if (bin.isEmpty())
        GTEST_SKIP() << "PostgreSQL is not installed (Debian package postgresql)";
    ASSERT_TRUE(QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        << "Qt's PostgreSQL driver is missing (Debian package libqt6sql6-psql)";
    PostgresCluster cluster;
    QString why;
    ASSERT_TRUE(cluster.start(bin, &why)) << why.toStdString();
    // A second server on the same database, with no journal of its own.
    ServerRun other;
    ASSERT_TRUE(other.start({QStringLiteral("--db"), cluster.url(), QStringLiteral("--server-id"),
                             QStringLiteral("other")},
                            &why))
        << why.toStdString();
    QTemporaryDir dir;
    CrashAndResume(
        {"in the middle of a trick", KillAt::MidTrick}, cluster.url(),
        dir.filePath(QStringLiteral("hands")), QStringLiteral("QPSQL"),
        [&](const QByteArray& account) {
            ScriptedClient elsewhere;
            ASSERT_TRUE(elsewhere.connectTo(other.port()));
            elsewhere.login(account);
            EXPECT_EQ(elsewhere.waitForCommand(wire::CmdLoginResult).U8(15), wire::LoginElsewhere)
                << "seated at the crashed server";
        });
}
