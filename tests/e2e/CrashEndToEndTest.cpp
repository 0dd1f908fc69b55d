// A crash end to end: the real hall seats the real client with bots, the real server is killed
// with SIGKILL in the middle of the hand and started again on the same port and database; the
// client's silent reconnect finds its seat and the hand goes on to one stored result. The
// client's own seat plays by its countdown (turn 1 s): had its cards drifted from the server's,
// the server would refuse its plays.
#include "ServerRun.h"
#include "TestWait.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <csignal>
#include <gtest/gtest.h>

namespace
{

// Moves in a hand's journal: its records after the deal (each 8 bytes of framing and more).
int JournalRecords(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray b = f.readAll();
    int records = 0;
    for (qsizetype at = 0; at + 8 <= b.size(); ++records) {
        const quint32 length = quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 |
                               quint32(quint8(b[at + 2])) << 16 | quint32(quint8(b[at + 3])) << 24;
        at += 8 + qsizetype(length);
    }
    return records - 1;
}

TEST(CrashEndToEnd, TheClientsHandGoesOnAfterTheServerIsKilled)
{
    HallRun hall;
    ASSERT_TRUE(hall.valid());
    const QString db = hall.path("players.db");
    const QString journal = db + QStringLiteral(".hands/table-1.journal");
    const QStringList arguments = {
        "--turn", "1", "--seed",      "12",  "--first-hand-wait", "1",
        "--db",   db,  "--bot-delay", "400", "--server-id",       "crashy"};
    const QString firstLog = hall.path("first.log");
    const QString secondLog = hall.path("second.log");
    auto first = std::make_unique<ServerRun>();
    first->process().setProcessEnvironment(hall.environment());
    QString why;
    ASSERT_TRUE(first->start(arguments + QStringList{"--log", firstLog}, &why))
        << why.toStdString();
    const quint16 port = first->port();
    ASSERT_TRUE(hall.start(port));

    // In the middle of the hand, some plays in.
    ASSERT_TRUE(WaitFor([&] { return JournalRecords(journal) >= 10; }, 120000))
        << hall.output().toStdString() << ReadAll(firstLog).toStdString();
    ::kill(pid_t(first->process().processId()), SIGKILL);
    ASSERT_TRUE(first->process().waitForFinished(10000));
    first.reset();

    ServerRun second;
    second.process().setProcessEnvironment(hall.environment());
    ASSERT_TRUE(second.start(QStringList{"--port", QString::number(port)} + arguments +
                                 QStringList{"--log", secondLog},
                             &why))
        << why.toStdString();
    ASSERT_TRUE(WaitFor(
        [&] { return CountMatches(secondLog, QRegularExpression("tester reconnected")) >= 1; },
        60000))
        << ReadAll(secondLog).toStdString();
    EXPECT_EQ(CountMatches(secondLog, QRegularExpression("hand 1 resumed after")), 1);
    ASSERT_TRUE(WaitFor(
        [&] { return CountMatches(secondLog, QRegularExpression("hand 1 over")) >= 1; }, 120000))
        << ReadAll(secondLog).toStdString();
    EXPECT_EQ(CountMatches(secondLog, QRegularExpression("refused play")), 0)
        << ReadAll(secondLog).toStdString();
    EXPECT_EQ(CountMatches(secondLog, QRegularExpression("hand 1 dealt")), 0) << "dealt again";

    // One result stored, its coins counted once.
    second.process().kill();
    second.process().waitForFinished(10000);
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "crash");
        raw.setDatabaseName(db);
        ASSERT_TRUE(raw.open());
        QSqlQuery q(raw);
        ASSERT_TRUE(
            q.exec("SELECT COUNT(*), SUM(CASE account_1 WHEN 'tester' THEN coins_1 ELSE 0 "
                   "END + CASE account_2 WHEN 'tester' THEN coins_2 ELSE 0 END + CASE "
                   "account_3 WHEN 'tester' THEN coins_3 ELSE 0 END + CASE account_4 WHEN "
                   "'tester' THEN coins_4 ELSE 0 END) FROM hands WHERE void_reason IS NULL"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 1);
        const qint64 won = q.value(1).toLongLong();
        QSqlQuery v(raw);
        ASSERT_TRUE(v.exec("SELECT COUNT(*) FROM hands WHERE void_reason IS NOT NULL"));
        ASSERT_TRUE(v.next());
        EXPECT_EQ(v.value(0).toInt(), 0) << "a voided hand";
        QSqlQuery p(raw);
        ASSERT_TRUE(p.exec("SELECT coins FROM players WHERE account = 'tester'"));
        ASSERT_TRUE(p.next());
        EXPECT_EQ(p.value(0).toLongLong(), 20000 + won);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("crash"));
}

} // namespace
