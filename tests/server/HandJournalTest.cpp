// The hand journal as a restarted server reads it: a damaged journal voids its own hand (a log
// line, an audit row, the file set aside) and never another's or the start; and a hand stored
// again after a crash is stored once.
#include "ScriptedClient.h"
#include "server/GameServer.h"
#include "server/base/ServerLog.h"
#include "server/storage/Storage.h"
#include "server/table/Bot.h"
#include "server/table/CardDeck.h"
#include "server/table/HandPlay.h"
#include "server/table/JournaledHand.h"
#include "wire/HandFile.h"
#include "wire/ServerMessages.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::server;
using namespace tolvane::server::table;

namespace
{

// A hand of bots but seat 0, dealt from seed and played `moves` moves by the bots' choice.
QByteArray Journal(int table, const QByteArray& person, quint16 token, int moves)
{
    QRandomGenerator random(quint32(table * 31 + 7));
    const std::vector<int> ids = CardDeck::Shuffled(random);
    JournaledHand j;
    j.table = table;
    j.handNumber = 3;
    j.handId = QStringLiteral("hand-%1").arg(table);
    j.stake = 10;
    j.leader = 1;
    std::array<std::vector<rules::CardWord>, 4> dealt;
    for (int i = 0; i < 54; ++i)
        dealt[std::size_t(i < 28 ? i / 14 : 2 + (i - 28) / 13)].push_back(
            CardDeck::WordOf(ids[std::size_t(i)]));
    for (int seat = 0; seat < 4; ++seat) {
        JournaledHand::Seat& s = j.seats[std::size_t(seat)];
        s.profile.account = seat == 0 ? person : QByteArray("robot") + QByteArray::number(seat);
        s.profile.nickname = QString::fromLatin1(s.profile.account);
        s.profile.coins = 20000;
        s.profile.bot = seat != 0;
        s.token = seat == 0 ? token : 0;
        s.dealt = dealt[std::size_t(seat)];
    }
    QByteArray out = JournaledHand::Start(j, 1000);
    HandPlay play;
    play.deal(dealt, j.leader);
    for (int k = 0; k < moves && !play.over(); ++k) {
        const int seat = play.actor();
        const Bot::Choice c = Bot::Decide(play.hand(seat), play.mustLead(), play.lastType(),
                                          play.lastCards(), play.trickPoints());
        if (c.pass) {
            play.pass(seat);
            out += JournaledHand::Passed(seat, 1000 + k);
        } else {
            play.play(seat, c.cardIds);
            out += JournaledHand::Played(seat, c.cardIds, 1000 + k);
        }
    }
    return out;
}

// The record framing's checksum made right again after a change to the first payload.
QByteArray Reframed(QByteArray bytes)
{
    const quint32 length = quint32(quint8(bytes[0])) | quint32(quint8(bytes[1])) << 8 |
                           quint32(quint8(bytes[2])) << 16 | quint32(quint8(bytes[3])) << 24;
    const quint32 crc = wire::Crc32(
        {reinterpret_cast<const std::uint8_t*>(bytes.constData()) + 8, std::size_t(length)});
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = char((crc >> (8 * i)) & 0xFF);
    return bytes;
}

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

struct Damage {
    const char* name;
    std::function<QByteArray(const QByteArray&)> make;
    bool resumes; // a cut-short last record is the crash's own: the hand goes on without it
};

} // namespace

TEST(HandJournal, ADamagedJournalVoidsItsHandAloneAndNeverTheStart)
{
    const Damage damages[] = {
        {"a flipped byte", [](QByteArray b) { return b[40] = char(b[40] ^ 0x10), b; }, false},
        {"another version",
         // The start's payload: kind, seat, time (10 bytes), magic (4), then the version.
         [](QByteArray b) { return b[8 + 14 + 3] = char(b[8 + 14 + 3] + 1), Reframed(b); }, false},
        {"not a journal", [](const QByteArray& b) { return QByteArray(b.size(), 'x'); }, false},
        {"empty", [](const QByteArray&) { return QByteArray(); }, false},
        {"a move the deal cannot make",
         [](const QByteArray& b) {
             return b + JournaledHand::Played(0, std::vector<int>{53, 53}, 5000);
         },
         false},
        {"a last record cut short", [](const QByteArray& b) { return b.left(b.size() - 3); }, true},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        QTemporaryDir dir;
        const QString hands = dir.filePath(QStringLiteral("hands"));
        ASSERT_TRUE(QDir().mkpath(hands));
        const QString damagedPath = QDir(hands).filePath(QStringLiteral("table-4.journal"));
        ASSERT_TRUE(Write(QDir(hands).filePath(QStringLiteral("table-2.journal")),
                          Journal(2, "anna", 0x1234, 9)));
        ASSERT_TRUE(Write(damagedPath, d.make(Journal(4, "bert", 0x4321, 12))));

        ServerOptions o;
        o.port = 0;
        o.botDelayMs = Never;
        o.turnSeconds = 200;
        o.database = dir.filePath(QStringLiteral("players.db"));
        o.journal = hands;
        o.serverId = QStringLiteral("resumer");
        {
            GameServer server(o);
            QString error;
            ASSERT_TRUE(server.start(&error)) << error.toStdString();
            EXPECT_TRUE(server.awaitsReconnect("anna")) << "the good hand is resumed";
            EXPECT_EQ(server.awaitsReconnect("bert"), d.resumes);
            EXPECT_EQ(server.tableCount(), d.resumes ? 2 : 1);
            EXPECT_EQ(QFile::exists(damagedPath + QStringLiteral(".void")), !d.resumes);

            // The resumed seat answers its old token, and a new table takes the next number.
            ScriptedClient c;
            ASSERT_TRUE(c.connectTo(server.port()));
            c.reconnectLogin("anna", 0x1234);
            EXPECT_EQ(c.waitForCommand(wire::CmdReconnectResult).U8(15), wire::LoginAccepted);
            ScriptedClient n;
            ASSERT_TRUE(n.connectTo(server.port()));
            n.login("carl");
            ASSERT_EQ(n.waitForCommand(wire::CmdLoginResult).U8(15), wire::LoginAccepted);
            EXPECT_EQ(server.tables().back()->id(), 5);
        }
        int voided = 0;
        {
            QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "audit");
            raw.setDatabaseName(o.database);
            ASSERT_TRUE(raw.open());
            QSqlQuery q(raw);
            q.exec(QStringLiteral("SELECT table_id FROM hands WHERE void_reason = 'journal'"));
            while (q.next()) {
                ++voided;
                EXPECT_EQ(q.value(0).toInt(), 4);
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("audit"));
        EXPECT_EQ(voided, d.resumes ? 0 : 1);
    }
}

// The store finished before the crash and the journal had not gone yet: the resumed hand is
// stored again under its own id, which the database already holds.
TEST(HandJournal, AHandStoredTwiceUnderItsIdCountsOnce)
{
    QTemporaryDir dir;
    QString error;
    const std::unique_ptr<storage::Storage> db =
        storage::Storage::Open(dir.filePath(QStringLiteral("players.db")), &error);
    ASSERT_TRUE(db) << error.toStdString();
    storage::PlayerRecord start;
    start.account = "anna";
    start.nickname = QStringLiteral("anna");
    start.coins = 1000;
    start.region = QStringLiteral("here");
    start.title = QStringLiteral("new");
    storage::HandRecord record;
    record.time = QStringLiteral("2026-01-01T00:00:00Z");
    record.serverId = QStringLiteral("s");
    record.accounts = {"anna", "robot1", "robot2", "robot3"};
    record.coins = {-30, 10, 10, 10};
    record.handId = QStringLiteral("the-one-hand");
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::vector<storage::PlayerRecord> after;
        ASSERT_TRUE(db->applyHand({{"anna", -30, -3, start}}, &after, &error, &record))
            << attempt << error.toStdString();
        ASSERT_EQ(after.size(), 1u);
        EXPECT_EQ(after[0].coins, 970) << attempt;
    }
    EXPECT_EQ(db->handStored(record.handId, &error), std::optional<bool>(true));
}
