// Finished hands kept for replays: recorded from a table of bots, stored, listed and exported by
// tolvane-admin, and read back by the hand file reader.
#include "ReplayStorageCheck.h"
#include "ServerRun.h"
#include "server/base/ServerLog.h"
#include "server/storage/HandFilePacking.h"
#include "server/storage/Storage.h"
#include "server/table/GameTable.h"
#include "server/table/HandRecorder.h"
#include "server/table/HandRetention.h"
#include "wire/Commands.h"
#include "wire/HandFile.h"
#include "wire/ServerMessages.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>

using namespace tolvane;
using namespace tolvane::server::storage;
using namespace tolvane::server::base;
using namespace tolvane::server::table;

namespace
{

// Holds the result of one tool run; status -1 and empty text mean the tool did not finish normally
// within the wait.
struct AdminRun {
    int status = -1;
    QString out;
    QString err; // where the tool names its database and says why it refused
};

// Runs the built tolvane-admin with the given arguments and waits up to 60 s for it to exit.
AdminRun Admin(const QStringList& arguments)
{
    QProcess p;
    p.start(BuildDir() + QStringLiteral("/server/admin/tolvane-admin"), arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// A read error fails the test without stopping it, and the returned hand is whatever the reader
// produced.
wire::HandFile Decode(const QByteArray& data)
{
    const auto* b = reinterpret_cast<const std::uint8_t*>(data.constData());
    const wire::HandFileRead read = wire::DecodeHandFile({b, std::size_t(data.size())});
    EXPECT_TRUE(read.ok) << read.error;
    return read.hand;
}

// A hand counts as having a bomb when any recorded turn plays cards whose play type is ordered at
// or above rules::PointTrio.
bool HasBomb(const wire::HandFile& hand)
{
    for (const wire::HandFilePacket& r : hand.packets)
        if (const auto t = wire::DecodeTurn(r.packet);
            t && t->count > 0 && t->playType >= rules::PointTrio)
            return true;
    return false;
}

// What a hand file must hold: the public deal (no card of anyone's hand), every dealt card
// either played once or left in a hand at the end, and the four results last.
void CheckHandFile(const wire::HandFile& hand, const GameTable::HandSummary& summary)
{
    // Each card id is counted across played turns and the cards left in the results, so a card
    // played twice, or both played and left, counts 2 and fails below.
    std::map<int, int> seen; // card id -> times played or left
    int deals = 0, results = 0;
    for (const wire::HandFilePacket& r : hand.packets) {
        if (const auto deal = wire::DecodeHandStart(r.packet)) {
            ++deals;
            // The recorded deal is the public one, so both the count and every card slot must be
            // zero.
            EXPECT_EQ(deal->count, 0) << "a watcher's deal holds no card";
            EXPECT_EQ(deal->cards, (std::array<std::uint32_t, wire::HandStartCardSlots>{}));
        }
        if (const auto t = wire::DecodeTurn(r.packet))
            for (int i = 0; i < t->count; ++i)
                ++seen[rules::CardIdOf(rules::CardWord(t->cards[std::size_t(i)]))];
        if (const auto res = wire::DecodeHandResult(r.packet)) {
            ++results;
            for (int i = 0; i < res->count; ++i)
                ++seen[rules::CardIdOf(rules::CardWord(res->remaining[std::size_t(i)]))];
        }
    }
    EXPECT_EQ(deals, 1);
    EXPECT_EQ(results, 4);
    EXPECT_EQ(hand.packets.back().packet.CommandCode(), wire::CmdHandResult);
    int dealt = 0;
    for (int seat = 0; seat < 4; ++seat) {
        const auto& cards = summary.dealt[std::size_t(seat)];
        ASSERT_EQ(hand.seats[std::size_t(seat)].dealt.size(), cards.size());
        for (std::size_t i = 0; i < cards.size(); ++i) {
            EXPECT_EQ(hand.seats[std::size_t(seat)].dealt[i], std::uint32_t(cards[i]));
            // Every dealt card must match the summary's deal in order and be seen exactly once.
            EXPECT_EQ(seen[rules::CardIdOf(cards[i])], 1) << "card " << rules::CardIdOf(cards[i]);
            ++dealt;
        }
    }
    // The four seats' dealt cards must add up to 54.
    EXPECT_EQ(dealt, 54);
}

} // namespace

TEST(HandReplays, KeptExportedAndReadByATableOfHands)
{
    ServerLog::SetEnabled(false);
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("players.db"));
    QString error;
    std::unique_ptr<Storage> storage = Storage::Open(db, &error);
    ASSERT_TRUE(storage) << qPrintable(error);

    GameTable::Settings s;
    s.botDelayMs = 0;
    s.graceMs = 0;
    // A fixed seed is used, so each run of the test deals the same sequence of hands.
    GameTable table(1, s, 20261213);
    std::vector<HandReplayRecord> kept;
    std::map<int, GameTable::HandSummary> summaries; // by hand number
    // Each hand the recorder hands over is stored in the database and also remembered in kept, so
    // later checks can compare the tool's output with it.
    new HandRecorder(&table, QStringLiteral("test-server"), [&](const HandReplayRecord& r) {
        kept.push_back(r);
        QString why;
        EXPECT_TRUE(storage->keepHandReplay(r, &why)) << qPrintable(why);
    });
    QObject::connect(&table, &GameTable::handFinished,
                     [&](const GameTable::HandSummary& h) { summaries[h.handNumber] = h; });
    table.fillEmptySeatsWithBots();
    // Hands until one with a bomb, then one more voided in the middle.
    const auto bombKept = [&] {
        return std::any_of(kept.begin(), kept.end(),
                           [](const HandReplayRecord& r) { return HasBomb(Decode(r.data)); });
    };
    QDeadlineTimer deadline(120000);
    // The event loop is pumped in 2 ms slices so the table's timers run, until at least two hands
    // are kept and one of them has a bomb, or 120 s pass.
    while (!(kept.size() >= 2 && bombKept()) && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    ASSERT_TRUE(bombKept()) << "no bomb in " << kept.size() << " hands";
    // Waits for the next hand to begin, so that stopHand voids a hand in progress.
    while (!table.inHand() && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
    const std::size_t before = kept.size();
    table.stopHand(QStringLiteral("stop"));
    EXPECT_EQ(kept.size(), before) << "a voided hand is not kept";
    // Equal sizes show that the voided hand sent no handFinished either.
    ASSERT_EQ(summaries.size(), kept.size());
    // The storage is closed before the admin tool opens the same database file.
    storage.reset();

    // A normal hand and a hand with a bomb: listed, exported, read.
    const HandReplayRecord* normal = nullptr;
    const HandReplayRecord* bomb = nullptr;
    int number = 0;
    std::map<std::int64_t, int> handNumber;
    for (const HandReplayRecord& r : kept) {
        // Record ids are mapped to their 1-based order in kept, which is used as the hand number
        // that keys summaries.
        handNumber[r.id] = ++number;
        (HasBomb(Decode(r.data)) ? bomb : normal) = &r;
    }
    ASSERT_TRUE(normal && bomb);
    for (const HandReplayRecord* r : {normal, bomb}) {
        // Seat 2 is a bot at every hand of this table, so listing its account should give every
        // kept hand after one header line.
        const QString account = QString::fromLatin1(r->accounts[2]);
        const AdminRun listed = Admin({QStringLiteral("--db"), db, QStringLiteral("hands"), account,
                                       QStringLiteral("--limit"), QStringLiteral("100")});
        ASSERT_EQ(listed.status, 0) << qPrintable(listed.out);
        QStringList lines = listed.out.trimmed().split(u'\n');
        ASSERT_EQ(lines.size(), qsizetype(kept.size()) + 1) << qPrintable(listed.out);
        EXPECT_TRUE(lines.takeFirst().startsWith(QStringLiteral("id "))) << "a header first";
        // The newest hand, the last one kept, must come first.
        EXPECT_TRUE(lines.first().startsWith(QString::number(kept.back().id) + u' '))
            << "newest first: " << qPrintable(lines.first());
        const QStringList mine =
            lines.filter(QRegularExpression(QStringLiteral("^%1 ").arg(r->id)));
        ASSERT_EQ(mine.size(), 1);
        // Each seat's points won or lost, as the hand's results said them.
        QStringList points;
        // Each seat's delta is written with a sign, e.g. 30, -10, -10, -10 becomes "+30 -10 -10
        // -10", and the hand's row must end with that text.
        for (const HandScoring::SeatOutcome& o : summaries[handNumber[r->id]].outcomes)
            points << (o.delta > 0   ? QStringLiteral("+%1").arg(o.delta)
                       : o.delta < 0 ? QString::number(o.delta)
                                     : QStringLiteral("0"));
        EXPECT_TRUE(mine[0].endsWith(points.join(u' '))) << qPrintable(mine[0]);

        const QString out = dir.filePath(QStringLiteral("%1.hand").arg(r->id));
        const AdminRun exported = Admin({QStringLiteral("--db"), db, QStringLiteral("export-hand"),
                                         QString::number(r->id), out});
        ASSERT_EQ(exported.status, 0) << qPrintable(exported.out);
        const wire::HandFileRead read = wire::LoadHandFile(out.toStdString());
        ASSERT_TRUE(read.ok) << read.error;
        // The exported file must decode to exactly the stored data and carry the record's id and
        // the recorder's server name.
        EXPECT_EQ(read.hand, Decode(r->data));
        EXPECT_EQ(read.hand.handId, std::uint64_t(r->id));
        EXPECT_EQ(read.hand.server, "test-server");
        CheckHandFile(read.hand, summaries[handNumber[r->id]]);

        // Every packet of it passes the client's own checks, to the record board at the end.
        QProcess replay;
        replay.setProcessChannelMode(QProcess::MergedChannels);
        // The replay tool plays the exported file and takes a screenshot; a nonzero exit code
        // fails the test and prints its merged output.
        replay.start(BuildDir() + QStringLiteral("/replay/tolvane-replay"),
                     {out, QStringLiteral("--at"), QStringLiteral("1000"),
                      QStringLiteral("--screenshot"), out + QStringLiteral(".png")});
        ASSERT_TRUE(replay.waitForFinished(60000));
        EXPECT_EQ(replay.exitCode(), 0) << replay.readAll().toStdString();
    }
    // Exporting an id that was never kept must exit with status 1 and name the missing id.
    const AdminRun missing = Admin({QStringLiteral("--db"), db, QStringLiteral("export-hand"),
                                    QStringLiteral("77"), dir.filePath(QStringLiteral("x"))});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("no kept hand 77"))) << qPrintable(missing.err);
    // Listing hands without an account must exit with status 2.
    EXPECT_EQ(Admin({QStringLiteral("--db"), db, QStringLiteral("hands")}).status, 2);
}

TEST(HandReplays, StoredListedAndCleanedUpOnSqlite)
{
    ServerLog::SetEnabled(false);
    QString error;
    std::unique_ptr<Storage> storage = Storage::Open(QStringLiteral(":memory:"), &error);
    ASSERT_TRUE(storage) << qPrintable(error);
    // The same storage checks run here on an in-memory SQLite database.
    CheckReplayStorage(*storage);
    // With "now" at day 10 and 3 days kept, the cutoff is day 7.
    EXPECT_EQ(HandRetention::CutoffMs(10 * HandRetention::DayMs, 3), 7 * HandRetention::DayMs);
}

// Kept hands are stored compressed; rows kept before as plain hand files read as they are, and
// a damaged stream reads as nothing, which the hand file's reader refuses.
TEST(HandReplays, PackedFilesRoundTripAndPlainOnesReadAsTheyAre)
{
    using namespace tolvane::server::storage;
    // A synthetic hand file: the 8-byte magic, then 90 packets of 272 bytes that are all zero
    // except the first byte, so 8 + 90 × 272 = 24488 bytes.
    QByteArray handFile = QByteArray(wire::HandFileMagic.data(), 8);
    for (int i = 0; i < 90; ++i) // a hand's worth of mostly empty 272-byte packets
        handFile += QByteArray(1, char(i % 7)) + QByteArray(271, '\0');
    const QByteArray packed = HandFilePacking::Pack(handFile);
    EXPECT_TRUE(packed.startsWith(HandFilePacking::Magic));
    // Packing must shrink the data below a tenth of its size, under 2449 bytes here.
    EXPECT_LT(packed.size() * 10, handFile.size());
    EXPECT_EQ(HandFilePacking::Unpack(packed), handFile);
    // Input that does not start with the packing magic comes back unchanged.
    EXPECT_EQ(HandFilePacking::Unpack(handFile), handFile) << "a plain file from before";
    QByteArray damaged = packed;
    // One middle byte is flipped and the last 3 bytes are cut off, and the damaged stream must
    // unpack to empty.
    damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x5a);
    damaged.chop(3);
    EXPECT_TRUE(HandFilePacking::Unpack(damaged).isEmpty());
}
