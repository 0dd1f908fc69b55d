// Watchers over loopback at a table of four load-generator bots: what they read, what they may
// not say, how many a table takes, and the hall's table list.
#include "ScriptedClient.h"
#include "server/GameServer.h"
#include "server/ServerDrain.h"
#include "server/base/MetricsRegistry.h"
#include "server/base/ServerLog.h"
#include "server/loop/Poller.h"
#include "tools/loadgen/LoadBot.h"
#include "wire/ClientMessages.h"
#include "wire/ServerMessages.h"
#include "wire/WatchMessages.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

using namespace tolvane;
using namespace tolvane::loadgen;
using namespace tolvane::server;
using namespace tolvane::server::loop;
using namespace tolvane::server::base;

namespace
{

// A watch login for the given account and table, with a fixed credential.
Packet WatchLogin(const QByteArray& account, std::uint32_t table)
{
    return *wire::EncodeWatchLogin({account, "secret", table});
}

// A system line is a chat with seat flag 0, matched here by its exact text.
bool IsSystemLine(const Packet& p, const QString& text)
{
    const std::optional<wire::Chat> m = wire::DecodeChat(p);
    return m && m->seatFlag == 0 && m->text == text;
}

// Finds the rendered line that starts with the name and a space, and parses the rest; returns -1
// when no line has that name.
double Metric(const QByteArray& line)
{
    for (const QByteArray& l : MetricsRegistry::Global().render().split('\n')) {
        if (l.startsWith(line + ' '))
            return l.mid(line.size() + 1).toDouble();
    }
    return -1;
}

} // namespace

class Watching : public ::testing::Test
{
protected:
    // Logging is switched off for every test in this fixture.
    void SetUp() override { ServerLog::SetEnabled(false); }

    // A server whose first table is played by four load bots, each seat's packets recorded.
    void StartWithBots(int maxWatchers)
    {
        ServerOptions o;
        // Port 0 lets the server choose its port, which is read back through port() for the bots
        // and clients.
        o.port = 0;
        o.seed = 5;
        o.maxWatchers = maxWatchers;
        server_ = std::make_unique<GameServer>(o);
        // Each table the server creates records its per-seat packets in seen_ as they are sent.
        QObject::connect(server_.get(), &GameServer::tableCreated, [this](GameTable* t) {
            QObject::connect(t, &GameTable::packetToSeat,
                             [this](int seat, const Packet& p) { seen_[seat].push_back(p); });
        });
        QString error;
        ASSERT_TRUE(server_->start(&error)) << error.toStdString();
        clock_.start();
        LoadBot::Settings s;
        s.server = QHostAddress::LocalHost;
        s.port = server_->port();
        s.source = QHostAddress::LocalHost;
        s.thinkMs = 10;
        s.chatEvery = 0;
        for (int i = 0; i < 4; ++i) {
            bots_.push_back(std::make_unique<LoadBot>(i, s, clock_, &poller_));
            bots_.back()->start();
        }
        // Setup ends only once a single table exists with all four bots seated as humans, so tests
        // can use tables()[0] at once.
        ASSERT_TRUE(WaitUntil([this] {
            return server_->tables().size() == 1 && server_->tables()[0]->humanCount() == 4;
        }));
    }

    // Pumps the event loop in 5 ms slices until done holds or the time runs out, then asks done
    // once more, so a condition met on the last slice still counts.
    static bool WaitUntil(const std::function<bool()>& done, int ms = 20000)
    {
        QDeadlineTimer deadline(ms);
        while (!done() && !deadline.hasExpired()) {
            QEventLoop loop;
            QTimer::singleShot(5, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return done();
    }

    // True only when each of the four seats saw the line at least once.
    bool SeatsSaw(const QString& line) const
    {
        return std::all_of(seen_.begin(), seen_.end(), [&](const std::vector<Packet>& s) {
            return std::any_of(s.begin(), s.end(),
                               [&](const Packet& p) { return IsSystemLine(p, line); });
        });
    }

    std::unique_ptr<GameServer> server_;
    tolvane::server::loop::Poller poller_;
    QElapsedTimer clock_;
    std::vector<std::unique_ptr<LoadBot>> bots_;
    // One list per seat, filled by the tableCreated connection and cleared between passes by the
    // looping tests.
    std::array<std::vector<Packet>, 4> seen_;
};

TEST_F(Watching, AWatcherSeesPlaysAndResultsButNoHandAndCannotTakePart)
{
    // A limit of one, so the next watcher further down is refused by the limit.
    StartWithBots(1);
    const std::uint32_t table = std::uint32_t(server_->tables()[0]->id());
    ScriptedClient watcher;
    ASSERT_TRUE(watcher.connectTo(server_->port()));
    watcher.send(WatchLogin("eve", table));
    const Packet result = watcher.waitForCommand(wire::CmdLoginResult);
    EXPECT_EQ(result.U8(15), wire::LoginAccepted);
    // Four player info packets follow the login result, each with 0 at offset 6.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(watcher.waitForCommand(wire::CmdPlayerInfo).U8(6), 0);
    EXPECT_TRUE(WaitUntil([&] { return SeatsSaw(QStringLiteral("eve 进来旁观")); }));

    // What a watcher says is dropped and counted: no seat ever reads it.
    const double droppedBefore = Metric("tolvane_watcher_packets_dropped_total");
    wire::PlayOrPass play;
    play.seatFlag = 1;
    play.action = wire::ActionPlay;
    play.count = 1;
    watcher.send(wire::EncodePlayOrPass(play));
    wire::Chat chat;
    chat.text = QStringLiteral("看我的");
    watcher.send(wire::EncodeChat(chat));
    watcher.send(wire::EncodeKeepAlive({}));
    EXPECT_TRUE(WaitUntil(
        [&] { return Metric("tolvane_watcher_packets_dropped_total") == droppedBefore + 2; }));

    // Plays and a whole hand's results reach the watcher; not one card of a hand does.
    const Packet deal = watcher.waitForCommand(wire::CmdHandStart, 20000);
    ASSERT_EQ(deal.CommandCode(), wire::CmdHandStart);
    // The watcher's deal lists no cards, and its bytes 16 to 115 are checked to be all zero below.
    EXPECT_EQ(deal.U8(8), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(watcher.waitForCommand(wire::CmdHandResult, 30000).CommandCode(),
                  wire::CmdHandResult);
    int plays = 0;
    // Goes over all the watcher received: counts turns that list at least one card, checks that
    // every deal's card area is blank, and checks that its own chat never came back.
    for (const Packet& p : watcher.history()) {
        if (p.CommandCode() == wire::CmdTurn)
            plays += p.U8(17) > 0 ? 1 : 0;
        if (p.CommandCode() == wire::CmdHandStart)
            EXPECT_TRUE(std::all_of(p.bytes.begin() + 16, p.bytes.begin() + 116,
                                    [](std::uint8_t b) { return b == 0; }));
        if (const std::optional<wire::Chat> m = wire::DecodeChat(p))
            EXPECT_NE(m->text, chat.text);
    }
    EXPECT_GT(plays, 5);
    // Nor may the chat appear in any seat's packets.
    for (const std::vector<Packet>& s : seen_) {
        for (const Packet& p : s) {
            const std::optional<wire::Chat> m = wire::DecodeChat(p);
            EXPECT_FALSE(m && m->text.contains(chat.text)) << "a watcher's chat reached a seat";
        }
    }

    // One watcher is the limit here: the next is told the start failed and let go; so is one
    // asking for a table that is not there.
    for (const std::uint32_t asked : {table, table + 40}) {
        ScriptedClient late;
        ASSERT_TRUE(late.connectTo(server_->port()));
        // The second id is 40 above the only table, so it names none.
        late.send(WatchLogin("zed", asked));
        EXPECT_EQ(late.waitForCommand(wire::CmdLoginResult).U8(15), wire::LoginStartFailed);
        EXPECT_TRUE(late.waitForDisconnect());
    }

    // Leaving is a leave notice; the players are told.
    watcher.send(wire::EncodeLeave(0));
    // The test waits for the server to close the connection after the leave notice.
    EXPECT_TRUE(watcher.waitForDisconnect());
    EXPECT_TRUE(WaitUntil([&] { return SeatsSaw(QStringLiteral("eve 离开旁观")); }));
}

// A stop, drained or at once: a watcher reads what the players read of it, then its own notice
// at the end, and is let go.
TEST_F(Watching, AWatcherIsToldOfAServerStopAndLetGo)
{
    // The drained pass requests once; the at-once pass requests a second time right away.
    for (const bool atOnce : {false, true}) {
        SCOPED_TRACE(atOnce ? "at once" : "drained");
        // The previous pass's bots and packets are dropped before a new server replaces the old
        // one.
        bots_.clear();
        for (auto& s : seen_)
            s.clear();
        StartWithBots(8);
        ScriptedClient watcher;
        ASSERT_TRUE(watcher.connectTo(server_->port()));
        watcher.send(WatchLogin("eve", std::uint32_t(server_->tables()[0]->id())));
        ASSERT_EQ(watcher.waitForCommand(wire::CmdLoginResult).U8(15), wire::LoginAccepted);
        ASSERT_EQ(watcher.waitForCommand(wire::CmdHandStart, 20000).CommandCode(),
                  wire::CmdHandStart);

        ServerDrain drain(*server_, 60);
        drain.request();
        if (atOnce)
            drain.request();
        // The stopping line reaches the watcher as a chat before its game-over notice.
        const Packet stopping = watcher.waitFor(
            [](const Packet& p) { return IsSystemLine(p, ServerDrain::StoppingLine); }, 20000);
        EXPECT_EQ(stopping.CommandCode(), wire::CmdChat);
        const std::optional<wire::GameOverNotice> notice =
            wire::DecodeGameOverNotice(watcher.waitForCommand(wire::CmdGameOver, 30000));
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->text, ServerDrain::WatchStoppedText);
        EXPECT_TRUE(watcher.waitForDisconnect());
        EXPECT_TRUE(SeatsSaw(ServerDrain::StoppingLine));
        // Only one game-over packet: the watcher's own stop notice, with the players' notice kept
        // from it.
        const int notices = int(
            std::count_if(watcher.history().begin(), watcher.history().end(),
                          [](const Packet& p) { return p.CommandCode() == wire::CmdGameOver; }));
        EXPECT_EQ(notices, 1) << "the players' notice reached the watcher too";
    }
}

TEST_F(Watching, TheTableListSaysWhoPlaysAndWatchesAndWhetherATableTakesWatchers)
{
    // 0 turns watching off; 8 takes the one watcher joined below.
    for (const int max : {0, 8}) {
        SCOPED_TRACE(max);
        bots_.clear();
        for (auto& s : seen_)
            s.clear();
        StartWithBots(max);
        ScriptedClient watcher;
        if (max > 0) {
            ASSERT_TRUE(watcher.connectTo(server_->port()));
            watcher.send(WatchLogin("eve", std::uint32_t(server_->tables()[0]->id())));
            ASSERT_EQ(watcher.waitForCommand(wire::CmdLoginResult).U8(15), wire::LoginAccepted);
        }
        // Asked without a login, as the hall asks.
        ScriptedClient hall;
        ASSERT_TRUE(hall.connectTo(server_->port()));
        hall.send(wire::EncodeTableListRequest());
        const std::optional<wire::TableListPart> part =
            wire::DecodeTableList(hall.waitForCommand(wire::CmdTableList));
        ASSERT_TRUE(part);
        // One table fits in one part, so that part is the last.
        EXPECT_TRUE(part->last);
        ASSERT_EQ(part->entries.size(), 1u);
        const wire::TableListEntry& e = part->entries[0];
        EXPECT_EQ(e.table, std::uint32_t(server_->tables()[0]->id()));
        EXPECT_EQ(e.port, server_->port());
        EXPECT_EQ(e.host, QStringLiteral("127.0.0.1"));
        EXPECT_EQ(e.seatsTaken, 4);
        // Four bots fill the seats; a watcher is not counted among the people.
        EXPECT_EQ(e.people, 4);
        EXPECT_EQ(e.watchers, max > 0 ? 1 : 0);
        EXPECT_EQ(e.acceptsWatchers, max > 0);
        if (max == 0) {
            // With a limit of 0 a watch login gets a failed start, matching acceptsWatchers false.
            ScriptedClient refused;
            ASSERT_TRUE(refused.connectTo(server_->port()));
            refused.send(WatchLogin("eve", e.table));
            EXPECT_EQ(refused.waitForCommand(wire::CmdLoginResult).U8(15), wire::LoginStartFailed);
        }
    }
}

TEST(TableListPackets, LongListsSpanPacketsAndOddHostsAreLeftOut)
{
    std::vector<wire::TableListEntry> entries(9);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entries[i].table = std::uint32_t(100 + i);
        entries[i].port = 6000;
        entries[i].host = i == 3 ? QStringLiteral("服务器") : QStringLiteral("10.0.0.%1").arg(i);
        entries[i].watchers = std::uint8_t(i);
    }
    const std::vector<Packet> packets = wire::EncodeTableList(entries);
    // Nine entries come back as three parts, with only the third marked last.
    ASSERT_EQ(packets.size(), 3u);
    std::vector<wire::TableListEntry> back;
    for (std::size_t k = 0; k < packets.size(); ++k) {
        const std::optional<wire::TableListPart> part = wire::DecodeTableList(packets[k]);
        ASSERT_TRUE(part);
        EXPECT_EQ(part->last, k == 2);
        back.insert(back.end(), part->entries.begin(), part->entries.end());
    }
    // Entry 3's host is not a dotted address and decodes empty, so it is cleared before the round
    // trip is compared.
    entries[3].host.clear();
    EXPECT_EQ(back, entries);
    // An empty list still encodes to one packet.
    EXPECT_EQ(wire::EncodeTableList({}).size(), 1u);
    Packet bad = packets[0];
    // Writing 5 into byte 4 of a valid part must make it undecodable.
    bad.SetU8(4, 5);
    EXPECT_FALSE(wire::DecodeTableList(bad));
}
