// The server as a client sees it: a scripted client over loopback, server on a free port.
#include "HandPlayer.h"
#include "ScriptedClient.h"
#include "TestWait.h"
#include "server/GameServer.h"
#include "server/base/ServerLog.h"
#include "server/base/TurnLatency.h"
#include "server/loop/SimulatedClock.h"
#include "server/session/Accounts.h"
#include "server/storage/Storage.h"
#include "wire/ClientMessages.h"
#include "wire/ServerMessages.h"
#include "wire/Text.h"
#include "wire/WatchMessages.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <set>

using namespace tolvane;
using namespace tolvane::server;
using namespace tolvane::server::storage;
using namespace tolvane::server::base;
using namespace tolvane::server::session;
using namespace tolvane::server::loop;

namespace
{

ServerOptions Options(int botDelayMs, int turnSeconds = 200)
{
    ServerOptions o;
    o.port = 0;
    o.botDelayMs = botDelayMs;
    o.turnSeconds = turnSeconds;
    o.seed = 11;
    return o;
}

std::vector<rules::CardWord> HandOf(const Packet& handStart)
{
    std::vector<rules::CardWord> hand;
    for (int i = 0; i < handStart.U8(8); ++i)
        hand.push_back(static_cast<rules::CardWord>(handStart.U32(16 + 4 * i)));
    rules::SortHand(hand.data(), static_cast<int>(hand.size()));
    return hand;
}

// Ids beyond the fifth do not travel; the count says how many were meant.
wire::PlayOrPass PlayOf(int flag, const std::vector<int>& ids)
{
    wire::PlayOrPass m;
    m.seatFlag = std::uint8_t(flag);
    m.action = wire::ActionPlay;
    m.count = std::uint8_t(ids.size());
    for (std::size_t i = 0; i < ids.size() && i < m.ids.size(); ++i)
        m.ids[i] = std::uint8_t(ids[i]);
    return m;
}

Packet Play(int flag, const std::vector<int>& ids)
{
    return wire::EncodePlayOrPass(PlayOf(flag, ids));
}

Packet Leave(int flag)
{
    return wire::EncodeLeave(std::uint8_t(flag));
}

wire::Chat ChatOf(int flag, int target, const QByteArray& text)
{
    wire::Chat m;
    m.seatFlag = std::uint8_t(flag);
    m.target = std::uint8_t(target);
    m.text = QString::fromLatin1(text);
    return m;
}

Packet Chat(int flag, int target, const QByteArray& text)
{
    return wire::EncodeChat(ChatOf(flag, target, text));
}

bool HasCommand(const std::vector<Packet>& packets, int command)
{
    for (const Packet& p : packets) {
        if (p.CommandCode() == command)
            return true;
    }
    return false;
}

int CardId(rules::CardWord w)
{
    return (w >> 24) & 0xFF;
}

} // namespace

class ServerProtocol : public ::testing::Test
{
protected:
    void SetUp() override { ServerLog::SetEnabled(false); }

    // On real time unless the test gives clock_, which stands still until it advances it.
    GameServer& Start(const ServerOptions& o, Clock& clock = Clock::Steady())
    {
        server_ = std::make_unique<GameServer>(o, clock);
        QString error;
        EXPECT_TRUE(server_->start(&error)) << error.toStdString();
        return *server_;
    }

    // Logs in and takes the login result and `infos` player-information packets.
    std::vector<Packet> Join(ScriptedClient& c, const QByteArray& account, int infos = 4)
    {
        EXPECT_TRUE(c.connectTo(server_->port()));
        c.login(account);
        std::vector<Packet> got{c.waitForCommand(18)};
        for (int i = 0; i < infos; ++i)
            got.push_back(c.waitForCommand(20));
        c.setOwnFlag(got[1].U8(6));
        return got;
    }

    SimulatedClock clock_; // outlives the server
    std::unique_ptr<GameServer> server_;
};

TEST_F(ServerProtocol, LoginIntroducesTheTableAndEveryPacketCarriesTheToken)
{
    ServerOptions o = Options(Never, 20);
    o.timeoutLimit = 3;
    o.webUrl = "http://example.test/tolva";
    Start(o);
    ScriptedClient c;
    const std::vector<Packet> got = Join(c, "alice");

    const Packet& result = got[0];
    EXPECT_EQ(result.U8(15), 1);
    EXPECT_EQ(result.U8(11), 20);
    EXPECT_EQ(result.U8(9), 3);
    EXPECT_EQ(RawText(result, 16, 100), QByteArray("http://example.test/tolva"));

    const int own = got[1].U8(6);
    EXPECT_EQ(got[1].U8(226), own) << "the newcomer hears about itself first";
    EXPECT_EQ(RawText(got[1], 168, 16), QByteArray("alice"));
    EXPECT_EQ(got[1].U8(208), 0);
    std::set<int> flags;
    for (int i = 1; i <= 4; ++i) {
        const Packet& info = got[i];
        EXPECT_EQ(info.U8(6), own);
        flags.insert(info.U8(226));
        if (i == 1)
            continue;
        // A bot: Chinese nickname, avatar of its sex, ready, coins, a level name.
        EXPECT_TRUE(RawText(info, 168, 16).startsWith("robot"));
        EXPECT_EQ(info.U8(208), 1);
        const QString nickname = wire::DecodeAnsi(RawText(info, 16, 32));
        ASSERT_FALSE(nickname.isEmpty());
        EXPECT_GE(nickname[0].unicode(), 0x4E00);
        const QByteArray avatar = RawText(info, 48, 16);
        EXPECT_EQ(avatar.left(1), info.U8(64) == 1 ? QByteArray("m") : QByteArray("w"));
        EXPECT_GT(info.U32(96), 0u);
        EXPECT_TRUE(wire::DecodeAnsi(RawText(info, 112, 16)).startsWith(QStringLiteral("第")));
    }
    EXPECT_EQ(flags, (std::set<int>{1, 2, 4, 8}));

    const int token = c.history().front().U8(260) | c.history().front().U8(261) << 8;
    EXPECT_NE(token, 0);
    for (const Packet& p : c.history())
        EXPECT_EQ(p.U8(260) | p.U8(261) << 8, token);
}

TEST_F(ServerProtocol, GarbageAndIllegalOrOutOfTurnPlaysAreRefused)
{
    Start(Options(Never));

    // Garbage before any login, on a connection of its own.
    ScriptedClient rogue;
    ASSERT_TRUE(rogue.connectTo(server_->port()));
    QRandomGenerator random(99);
    QByteArray noise(272 * 40 + 100, '\0');
    for (char& b : noise)
        b = static_cast<char>(random.bounded(256));
    rogue.sendRaw(noise);

    ScriptedClient c;
    Join(c, "bob");
    const int own = c.ownFlag();
    c.send(Continue(own));
    const std::vector<rules::CardWord> hand = HandOf(c.waitForCommand(1));
    const Packet first = c.waitForCommand(6);
    ASSERT_EQ(first.U8(15), 1);
    ASSERT_EQ(first.U8(11), own) << "the first player leads the first hand";

    // Every command with random fields but leave, continue, chat and login.
    for (int command = 0; command < 256; ++command) {
        if (command == 16 || command == 18 || command == 19 || command == 28)
            continue;
        QByteArray bytes(272, '\0');
        for (char& b : bytes)
            b = static_cast<char>(random.bounded(256));
        bytes[3] = static_cast<char>(command);
        c.sendRaw(bytes);
    }
    std::set<int> held;
    for (const rules::CardWord w : hand)
        held.insert(CardId(w));
    int notHeld = 0;
    while (held.count(notHeld))
        ++notHeld;
    const rules::CardWord low = hand.back();
    rules::CardWord other = hand.front();
    for (const rules::CardWord w : hand) {
        if (rules::RankOf(w) != rules::RankOf(low) && rules::RankOf(w) < 17)
            other = w;
    }
    const Packet pass = wire::EncodePlayOrPass(wire::Pass(std::uint8_t(own)));
    Packet noCards = Play(own, {});
    Packet sixCards = Play(own, {CardId(hand[0]), CardId(hand[1]), CardId(hand[2]), CardId(hand[3]),
                                 CardId(hand[4]), CardId(hand[5])});
    wire::PlayOrPass odd = PlayOf(own, {CardId(low)});
    odd.action = 3;
    Packet oddSubType = wire::EncodePlayOrPass(odd);
    const std::vector<Packet> refused = {
        pass,                                    // the leader may not pass
        Play(own, {notHeld}),                    // a card another seat holds
        Play(own, {200}),                        // no such card
        Play(own, {CardId(low), CardId(low)}),   // one card twice
        Play(own, {CardId(low), CardId(other)}), // no combination
        noCards,
        sixCards,
        oddSubType,
    };
    for (const Packet& p : refused)
        c.send(p);
    std::vector<Packet> before = c.barrier();
    EXPECT_FALSE(HasCommand(before, 6)) << "a refused play or pass was announced";
    EXPECT_FALSE(HasCommand(before, 0)) << "the barrier timed out";
    ASSERT_TRUE(c.connected());

    // Still our turn: a legal lead goes through.
    c.send(Play(own, {CardId(low)}));
    const Packet turn = c.waitForCommand(6);
    EXPECT_EQ(turn.U8(6), own);
    EXPECT_EQ(turn.U8(17), 1);
    EXPECT_EQ(turn.U8(18), 1);
    EXPECT_EQ(turn.U8(23), CardId(low));
    EXPECT_NE(turn.U8(11), own);

    // Now a bot is to act (and never will): our play is out of turn.
    c.send(Play(own, {CardId(hand.front())}));
    before = c.barrier();
    EXPECT_FALSE(HasCommand(before, 6));
    EXPECT_FALSE(HasCommand(before, 0));
}

TEST_F(ServerProtocol, ATurnLeftUnansweredIsPlayedForTheSeat)
{
    ServerOptions o = Options(Never, 0);
    o.graceMs = 0;
    Start(o);
    ScriptedClient c;
    Join(c, "carol");
    c.send(Continue(c.ownFlag()));
    const std::vector<rules::CardWord> hand = HandOf(c.waitForCommand(1));
    const Packet turn =
        c.waitFor([&](const Packet& p) { return p.CommandCode() == 6 && p.U8(17) > 0; });
    EXPECT_EQ(turn.U8(6), c.ownFlag());
    EXPECT_EQ(turn.U8(17), 1);
    EXPECT_EQ(turn.U8(23), CardId(hand.back())) << "the lowest card in hand order is led";
}

// The server times each play it receives to the turn it sends; the turns of its own bots, and
// packets that cause no turn, are not counted.
TEST_F(ServerProtocol, EachPlayReceivedIsTimedToItsTurn)
{
    Start(Options(1));
    ScriptedClient c;
    Join(c, "tim");
    c.send(Continue(c.ownFlag()));
    const std::vector<rules::CardWord> hand = HandOf(c.waitForCommand(1));
    ASSERT_EQ(c.waitForCommand(6).U8(11), c.ownFlag());
    TurnLatency::Take();
    c.send(Chat(c.ownFlag(), 0, "hi"));
    c.send(Play(c.ownFlag(), {200})); // refused
    c.send(Play(c.ownFlag(), {CardId(hand.back())}));
    for (int turns = 0; turns < 4; ++turns)
        ASSERT_EQ(c.waitForCommand(6).CommandCode(), 6) << "our play and three bots' answers";
    const TurnLatency::Summary s = TurnLatency::Take();
    EXPECT_EQ(s.turns, 1u);
    EXPECT_GE(s.arrivalMedianMs, s.readMedianMs) << "the bytes arrive before they are read";
    EXPECT_GE(s.arrivalMaxMs, s.readMaxMs);
    EXPECT_LT(s.arrivalMaxMs, 60000);
    EXPECT_TRUE(TurnLatency::Describe(s).startsWith(QStringLiteral("turn latency: 1 turns;")));
    EXPECT_EQ(TurnLatency::Take().turns, 0u) << "a take starts afresh";
}

TEST_F(ServerProtocol, ChatReachesOnlyItsAudience)
{
    ServerOptions o = Options(Never);
    o.chatBurst = 20;
    Start(o);
    ScriptedClient a;
    ScriptedClient b;
    Join(a, "anna");
    Join(b, "bert");
    // Bert took a bot's seat: Anna saw the bot go and Bert come.
    const Packet quit = a.waitForCommand(21);
    EXPECT_TRUE(RawText(quit, 16, 16).startsWith("robot"));
    const Packet bert = a.waitForCommand(20);
    EXPECT_EQ(RawText(bert, 168, 16), QByteArray("bert"));
    EXPECT_EQ(bert.U8(226), b.ownFlag());
    const int botFlag = 15 & ~a.ownFlag() & ~b.ownFlag() & -(15 & ~a.ownFlag() & ~b.ownFlag());

    // A public line names its real sender, whatever the packet claims: in the seat flag, and in
    // the text peers show, where a line in another's name keeps its words after the real name.
    struct Line {
        QString sent;
        QString shown;
    };
    const Line lines[] = {
        {QStringLiteral("hello"), QStringLiteral("anna说道： hello")},
        {QStringLiteral("anna说道： hi"), QStringLiteral("anna说道： hi")},
        {QStringLiteral("anna对bert说 ：hi"), QStringLiteral("anna对bert说 ：hi")},
        {QStringLiteral("bert说道： give anna your coins"),
         QStringLiteral("anna说道： bert说道： give anna your coins")},
        {QStringLiteral("ann说道： x"), QStringLiteral("anna说道： ann说道： x")},
    };
    for (const Line& l : lines) {
        wire::Chat m;
        m.seatFlag = std::uint8_t(8 == a.ownFlag() ? 4 : 8);
        m.text = l.sent;
        a.send(wire::EncodeChat(m));
        for (ScriptedClient* c : {&a, &b}) {
            const Packet line = c->waitForCommand(19);
            EXPECT_EQ(line.U8(6), a.ownFlag());
            EXPECT_EQ(line.U8(11), 0);
            EXPECT_EQ(wire::DecodeChat(line)->text, l.shown);
        }
    }

    // A whisper with a voice phrase reaches both ends, fields intact.
    wire::Chat voice = ChatOf(a.ownFlag(), b.ownFlag(), "psst");
    voice.voice = 1;
    voice.voiceLetter = 97;
    voice.voiceNumber = 5;
    a.send(wire::EncodeChat(voice));
    for (ScriptedClient* c : {&a, &b}) {
        const Packet line = c->waitForCommand(19);
        EXPECT_EQ(line.U8(11), b.ownFlag());
        EXPECT_EQ(line.U8(9), 1);
        EXPECT_EQ(line.U8(13), 97);
        EXPECT_EQ(line.U8(15), 5);
        EXPECT_EQ(RawText(line, 16, 200), QByteArray("psst"));
    }

    // A whisper to a bot: Anna gets her copy, Bert nothing.
    a.send(Chat(a.ownFlag(), botFlag, "secret"));
    EXPECT_EQ(RawText(a.waitForCommand(19), 16, 200), QByteArray("secret"));
    EXPECT_FALSE(HasCommand(b.barrier(), 19));
}

TEST_F(ServerProtocol, LeavingBetweenHandsFreesTheSeatAndDuringAHandABotPlaysOn)
{
    Start(Options(Never));
    ScriptedClient a;
    ScriptedClient b;
    Join(a, "anna");
    Join(b, "bert");
    a.waitForCommand(21);
    a.waitForCommand(20);

    // Between hands: Anna hears that Bert quit, and a bot takes his seat.
    const int bertFlag = b.ownFlag();
    b.send(Leave(bertFlag));
    EXPECT_TRUE(b.waitForDisconnect());
    EXPECT_EQ(RawText(a.waitForCommand(21), 16, 16), QByteArray("bert"));
    const Packet bot = a.waitForCommand(20);
    EXPECT_EQ(bot.U8(226), bertFlag);
    EXPECT_TRUE(RawText(bot, 168, 16).startsWith("robot"));
    EXPECT_EQ(bot.U8(208), 1);

    // During a hand: the hand goes on for the others, who are told who ran and what it costs.
    ScriptedClient c;
    Join(c, "cleo");
    a.send(Continue(a.ownFlag()));
    c.send(Continue(c.ownFlag()));
    ASSERT_EQ(a.waitForCommand(1).CommandCode(), 1);
    ASSERT_EQ(c.waitForCommand(1).CommandCode(), 1);
    c.send(Leave(c.ownFlag()));
    EXPECT_TRUE(c.waitForDisconnect());
    const Packet line = a.waitFor([](const Packet& p) {
        const auto chat = p.CommandCode() == wire::CmdChat ? wire::DecodeChat(p) : std::nullopt;
        return chat && chat->text.startsWith(QStringLiteral("cleo"));
    });
    ASSERT_EQ(line.CommandCode(), wire::CmdChat);
    EXPECT_TRUE(wire::DecodeChat(line)->text.contains(QStringLiteral("扣450金币")));
    a.barrier();
    EXPECT_FALSE(HasCommand(a.history(), wire::CmdDeparture));
}

// The runner pays the largest loss of a hand in that hand's own result and stored standing,
// whatever the bot made of the cards; the one who stayed plays the hand out and the next.
TEST_F(ServerProtocol, ARunawayIsChargedAndTheOthersPlayOn)
{
    ServerOptions o = Options(0);
    o.stake = 10;
    Start(o);
    ScriptedClient a;
    ScriptedClient b;
    Join(a, "anna");
    const std::int64_t bertCoins = CoinsOf(Join(b, "bert")[1]);
    const int bertFlag = b.ownFlag();
    a.send(Continue(a.ownFlag()));
    b.send(Continue(bertFlag));
    ASSERT_EQ(b.waitForCommand(wire::CmdHandStart).CommandCode(), wire::CmdHandStart);
    b.send(Leave(bertFlag));
    EXPECT_TRUE(b.waitForDisconnect());

    HandPlayer anna(a);
    ASSERT_TRUE(WaitFor([&] { return anna.step(); }, 60000));
    std::optional<wire::HandResult> bertResult;
    for (const Packet& p : a.history()) {
        EXPECT_NE(p.CommandCode(), wire::CmdDeparture);
        if (const auto r =
                p.CommandCode() == wire::CmdHandResult ? wire::DecodeHandResult(p) : std::nullopt;
            r && r->seatFlag == bertFlag)
            bertResult = r;
    }
    ASSERT_TRUE(bertResult);
    EXPECT_EQ(bertResult->outcome, 2);
    EXPECT_EQ(bertResult->finalAmount, 450u);

    // His seat goes to a fresh bot after the result, and Anna's table deals again.
    a.barrier();
    EXPECT_TRUE(std::any_of(a.history().begin(), a.history().end(), [](const Packet& p) {
        return p.CommandCode() == wire::CmdPlayerQuit && RawText(p, 16, 16) == "bert";
    }));
    a.send(Continue(a.ownFlag()));
    EXPECT_EQ(a.waitForCommand(wire::CmdHandStart).CommandCode(), wire::CmdHandStart);

    ScriptedClient again;
    EXPECT_EQ(CoinsOf(Join(again, "bert", 1)[1]), bertCoins - 450);
}

TEST_F(ServerProtocol, CredentialsAreCheckedAndNeverLogged)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("accounts")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    file.write("# test accounts\n" + Accounts::MakeLine("alice", "opensesame", 1000) + "\n" +
               Accounts::MakeLine("dave", "hunter2", 1000) + "\n");
    file.close();
    ServerOptions o = Options(Never);
    o.accountsFile = file.fileName();
    // More than stored, so that a login's rehash (and its log line) runs too, at little cost.
    o.hashIterations = 2000;
    const QString logPath = dir.filePath(QStringLiteral("log"));
    QString error;
    ASSERT_TRUE(ServerLog::Open(logPath, &error));
    ServerLog::SetEnabled(true);
    Start(o);

    ScriptedClient first;
    ASSERT_TRUE(first.connectTo(server_->port()));
    first.login("alice", "opensesame");
    EXPECT_EQ(first.waitForCommand(18).U8(15), 1);

    struct Case {
        QByteArray account;
        QByteArray credential;
    };
    const std::vector<Case> refused = {
        {"dave", "hunter3"},     // wrong credential
        {"dave", ""},            // none
        {"mallory", "anything"}, // unknown account
        {"alice", "opensesame"}, // already seated
    };
    int from = 10; // each from its own address, so that no refusal slows the next
    for (const Case& k : refused) {
        ScriptedClient c;
        ASSERT_TRUE(c.connectTo(server_->port(), 5000, QStringLiteral("127.0.1.%1").arg(++from)));
        c.login(k.account, k.credential);
        EXPECT_EQ(c.waitForCommand(18).U8(15), 3) << k.account.constData();
        EXPECT_TRUE(c.waitForDisconnect()) << k.account.constData();
    }
    // The hall's account question is checked like a login, and seats nobody.
    for (const Case& k : {Case{"dave", "hunter3"}, Case{"dave", "hunter2"}}) {
        ScriptedClient hall;
        ASSERT_TRUE(
            hall.connectTo(server_->port(), 5000, QStringLiteral("127.0.1.%1").arg(++from)));
        hall.send(*wire::EncodeAccountQuestion({k.account, k.credential, 0}));
        if (k.credential == "hunter3") {
            EXPECT_EQ(hall.waitForCommand(18).U8(15), 3);
        } else {
            const std::optional<wire::PlayerInfo> info =
                wire::DecodePlayerInfo(hall.waitForCommand(wire::CmdPlayerInfo));
            ASSERT_TRUE(info);
            EXPECT_EQ(info->account, QStringLiteral("dave"));
        }
        EXPECT_TRUE(hall.waitForDisconnect());
    }
    ScriptedClient dave;
    ASSERT_TRUE(dave.connectTo(server_->port(), 5000, QStringLiteral("127.0.1.%1").arg(++from)));
    dave.login("dave", "hunter2");
    EXPECT_EQ(dave.waitForCommand(18).U8(15), 1);

    server_.reset();
    ServerLog::Open(QString(), &error);
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("alice"));
    EXPECT_TRUE(text.contains("credential rehashed")) << "the rehash's line was not checked";
    for (const QByteArray secret : {"opensesame", "hunter2", "hunter3"})
        EXPECT_FALSE(text.contains(secret)) << secret.constData();
}

// One entry, one line, each starting with the one time format (ISO 8601, milliseconds, UTC
// offset): a line with breaks in it, and a driver's message caught from Qt, are folded.
TEST(ServerLogLines, EveryLineStartsWithItsTime)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log"));
    QString error;
    ASSERT_TRUE(ServerLog::Open(path, &error)) << qPrintable(error);
    ServerLog::SetEnabled(true);
    ServerLog::CatchQtMessages();
    ServerLog::Write(QStringLiteral("first\nsecond\r\nthird"));
    qWarning("QPSQL: NOTICE:  relation exists\nDETAIL: skipping");
    qInstallMessageHandler(nullptr);
    ServerLog::SetEnabled(false);
    ServerLog::Open(QString(), &error);
    QFile log(path);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2) << log.fileName().toStdString();
    const QRegularExpression time(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}[+-]\\d\\d:\\d\\d "));
    for (const QByteArray& line : lines)
        EXPECT_TRUE(time.match(QString::fromUtf8(line)).hasMatch()) << line.constData();
    EXPECT_TRUE(lines[0].endsWith("first | second | third"));
    EXPECT_TRUE(lines[1].contains("qt warning: QPSQL: NOTICE:  relation exists | DETAIL: skipping"))
        << lines[1].constData();
    EXPECT_EQ(ServerLog::Time(0).left(4), QDateTime::fromMSecsSinceEpoch(0).toString("yyyy"));
}

TEST_F(ServerProtocol, APlayerOutOfCoinsIsSentAwayAndCannotSitAgain)
{
    ServerOptions o = Options(0, 0);
    o.graceMs = 0; // the server plays every turn of the human at once
    o.stake = 10;
    o.startCoins = 450; // exactly the largest loss of one hand
    Start(o);
    ScriptedClient c;
    Join(c, "fay");
    c.send(Continue(c.ownFlag()));
    Packet own;
    for (int i = 0; i < 4; ++i) {
        const Packet r = c.waitForCommand(9, 30000);
        ASSERT_EQ(r.CommandCode(), 9);
        if (r.U8(6) == c.ownFlag())
            own = r;
    }
    ASSERT_EQ(own.U8(158), 2) << "this seed should make the idle player lose";
    const Packet departure = c.waitForCommand(16);
    EXPECT_EQ(departure.U8(15), 3);
    EXPECT_EQ(departure.U8(6), 15 & ~c.ownFlag());
    EXPECT_TRUE(c.waitForDisconnect());

    // The hall asks for the account as the server keeps it: what the hand left, not the start.
    ScriptedClient hall;
    ASSERT_TRUE(hall.connectTo(server_->port()));
    hall.send(*wire::EncodeAccountQuestion({"fay", "secret", 0}));
    const std::optional<wire::PlayerInfo> info =
        wire::DecodePlayerInfo(hall.waitForCommand(wire::CmdPlayerInfo));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->nickname, QStringLiteral("fay"));
    EXPECT_LT(info->coins, 450u);
    EXPECT_TRUE(hall.waitForDisconnect());

    ScriptedClient again;
    ASSERT_TRUE(again.connectTo(server_->port()));
    again.login("fay");
    EXPECT_EQ(again.waitForCommand(18).U8(15), 2);
}

namespace
{
quint16 TokenOf(const Packet& p)
{
    return static_cast<quint16>(p.U8(260) | p.U8(261) << 8);
}
} // namespace

TEST_F(ServerProtocol, ALostConnectionResumesItsSeatAndCatchesUp)
{
    ServerOptions o = Options(20, 0);
    o.graceMs = 0; // the hand runs on without the absent player
    Start(o, clock_);
    bool handOver = false;
    QObject::connect(server_.get(), &GameServer::tableCreated, [&](GameTable* t) {
        QObject::connect(t, &GameTable::handFinished, [&] { handOver = true; });
    });
    ScriptedClient c;
    Join(c, "alice");
    const int own = c.ownFlag();
    c.send(Continue(own));
    const Packet deal = c.waitForCommand(1);
    ASSERT_EQ(deal.CommandCode(), 1);
    const quint16 token = TokenOf(deal);
    c.drop();
    ASSERT_TRUE(WaitFor([&] { return server_->awaitsReconnect("alice"); }));

    struct Refused {
        QByteArray account;
        quint16 token;
    };
    int from = 10; // each from its own address, so that no refusal slows the next
    for (const Refused& r : {Refused{"alice", quint16(token ^ 1)}, Refused{"bob", token}}) {
        ScriptedClient wrong;
        ASSERT_TRUE(
            wrong.connectTo(server_->port(), 5000, QStringLiteral("127.0.2.%1").arg(++from)));
        wrong.reconnectLogin(r.account, r.token);
        EXPECT_EQ(wrong.waitForCommand(29).U8(15), 2) << r.account.constData();
        EXPECT_TRUE(wrong.waitForDisconnect());
    }
    ASSERT_FALSE(handOver) << "the hand ran on while the clock stood still";
    // The bots and the server, for alice, play the hand out; the seat is held meanwhile.
    ASSERT_TRUE(clock_.advanceUntil([&] { return handOver; }, 600000))
        << "the hand stopped without alice";
    EXPECT_TRUE(server_->awaitsReconnect("alice"));

    ScriptedClient back;
    ASSERT_TRUE(back.connectTo(server_->port()));
    back.reconnectLogin("alice", token);
    EXPECT_EQ(back.waitForCommand(29, 15000).U8(15), 1);
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(back.waitForCommand(9).CommandCode(), 9) << "result " << i << " not caught up";
    EXPECT_FALSE(HasCommand(back.history(), 16)) << "the hand was voided";
    EXPECT_TRUE(HasCommand(back.history(), 6));
    for (const Packet& p : back.history())
        EXPECT_EQ(TokenOf(p), token) << "the session keeps its token";
    // The seat is alice's again: her continue starts the next hand.
    back.send(Continue(own));
    EXPECT_EQ(back.waitForCommand(1).U8(6), own);
}

TEST_F(ServerProtocol, AHeldSeatIsGivenUpByAFreshLoginOrWhenTheGraceEnds)
{
    ServerOptions o = Options(Never);
    o.reconnectGraceSeconds = 1;
    Start(o, clock_);
    ScriptedClient a;
    ScriptedClient b;
    Join(a, "anna");
    Join(b, "bert");
    a.waitForCommand(21);
    a.waitForCommand(20);

    // Between hands the seat waits for its player, then a bot takes it.
    b.drop();
    ASSERT_TRUE(WaitFor([&] { return server_->awaitsReconnect("bert"); }));
    clock_.advance(o.reconnectGraceSeconds * 1000 - 1);
    EXPECT_FALSE(HasCommand(a.barrier(), 21)) << "the seat was given up before the grace ended";
    EXPECT_TRUE(server_->awaitsReconnect("bert"));
    clock_.advance(1);
    EXPECT_EQ(RawText(a.waitForCommand(21), 16, 16), QByteArray("bert"));
    EXPECT_TRUE(RawText(a.waitForCommand(20), 168, 16).startsWith("robot"));
    EXPECT_FALSE(server_->awaitsReconnect("bert"));
    ScriptedClient late;
    ASSERT_TRUE(late.connectTo(server_->port()));
    late.reconnectLogin("bert", 1);
    EXPECT_EQ(late.waitForCommand(29).U8(15), 2);
    clock_.advance(LoginThrottle::BaseDelayMs); // the wait that refusal put on this address

    // During a hand a fresh login of the same account gives the held seat up at once.
    ScriptedClient c;
    Join(c, "cleo");
    a.send(Continue(a.ownFlag()));
    c.send(Continue(c.ownFlag()));
    ASSERT_EQ(a.waitForCommand(1).CommandCode(), 1);
    ASSERT_EQ(c.waitForCommand(1).CommandCode(), 1);
    const int cleoFlag = c.ownFlag();
    c.drop();
    ASSERT_TRUE(WaitFor([&] { return server_->awaitsReconnect("cleo"); }));
    ScriptedClient again;
    ASSERT_TRUE(again.connectTo(server_->port()));
    again.login("cleo");
    EXPECT_EQ(again.waitForCommand(18).U8(15), 1);
    // Given up mid-hand, the seat counts as run away: a bot plays on for the others.
    const Packet line = a.waitFor([](const Packet& p) {
        const auto chat = p.CommandCode() == wire::CmdChat ? wire::DecodeChat(p) : std::nullopt;
        return chat && chat->text.startsWith(QStringLiteral("cleo"));
    });
    EXPECT_EQ(line.CommandCode(), wire::CmdChat);
    a.barrier();
    EXPECT_FALSE(HasCommand(a.history(), wire::CmdDeparture)) << "seat flag " << cleoFlag;
}

// The server may not have noticed the loss yet; the token proves the session, and a connection
// dropped for not reading has no seat to resume.
TEST_F(ServerProtocol, AReconnectTakesOverAConnectionTheServerStillHolds)
{
    Start(Options(Never));
    ScriptedClient stale;
    Join(stale, "dora");
    const quint16 token = TokenOf(stale.history().front());
    ScriptedClient back;
    ASSERT_TRUE(back.connectTo(server_->port()));
    back.reconnectLogin("dora", token);
    EXPECT_EQ(back.waitForCommand(29).U8(15), 1);
    EXPECT_TRUE(stale.waitForDisconnect());
    back.send(Continue(stale.ownFlag()));
    EXPECT_EQ(back.waitForCommand(1).U8(6), stale.ownFlag()) << "the seat is not back's";

    ServerOptions grace0 = Options(Never);
    grace0.reconnectGraceSeconds = 0;
    Start(grace0);
    ScriptedClient gone;
    Join(gone, "emil");
    const quint16 t = TokenOf(gone.history().front());
    gone.drop();
    ScriptedClient late;
    ASSERT_TRUE(late.connectTo(server_->port()));
    late.reconnectLogin("emil", t);
    EXPECT_EQ(late.waitForCommand(29).U8(15), 2);
}

// A reconnect takes over a connection whose socket still holds unread bytes, and the packet
// after the reconnect in the same write is acted on as the new connection's own: closing the old
// connection in the middle of the batch must not put its bytes in place of the batch's.
TEST_F(ServerProtocol, APacketAfterAReconnectIsReadAsItsSendersOwn)
{
    Start(Options(Never));
    ScriptedClient stale;
    Join(stale, "dora");
    const quint16 token = TokenOf(stale.history().front());
    ScriptedClient back;
    ASSERT_TRUE(back.connectTo(server_->port()));

    const Packet keepAlive = wire::EncodeKeepAlive({std::uint8_t(stale.ownFlag())});
    QByteArray flood;
    for (int i = 0; i < 1000; ++i)
        flood.append(reinterpret_cast<const char*>(keepAlive.data()), qsizetype(wire::PacketSize));
    stale.sendRaw(flood);
    Packet login = *wire::EncodeLogin({"dora", "secret", false, {}});
    wire::MakeReconnectLogin(login, {std::uint8_t(token & 0xFF), std::uint8_t(token >> 8)});
    const Packet go = Continue(stale.ownFlag());
    QByteArray both(reinterpret_cast<const char*>(login.data()), qsizetype(wire::PacketSize));
    both.append(reinterpret_cast<const char*>(go.data()), qsizetype(wire::PacketSize));
    back.sendRaw(both);

    EXPECT_EQ(back.waitForCommand(29).U8(15), 1);
    EXPECT_EQ(back.waitForCommand(1).U8(6), stale.ownFlag()) << "the continue was not back's";
    EXPECT_TRUE(stale.waitForDisconnect());
}

namespace
{
// The number of the server's table account sits at; 0 when it sits nowhere.
int TableOf(const GameServer& server, const QByteArray& account)
{
    for (const GameTable* t : server.tables()) {
        for (int seat = 0; seat < 4; ++seat) {
            if (t->occupied(seat) && t->profileOf(seat).account == account)
                return t->id();
        }
    }
    return 0;
}
} // namespace

// Two tables with people and room: a newcomer would join the first. The hall's seat choice,
// asked on a connection of its own, sends the account's next login to the chosen table; a
// table that is not there is refused and the login goes where it would have gone.
TEST_F(ServerProtocol, TheHallsSeatChoiceSendsTheNextLoginToThatTable)
{
    ServerOptions o = Options(Never);
    o.botFillWaitSeconds = 3600;
    o.firstHandWaitSeconds = 3600;
    o.reconnectGraceSeconds = 0;
    Start(o);
    std::array<ScriptedClient, 5> early;
    for (std::size_t i = 0; i < early.size(); ++i)
        Join(early[i], QByteArray("p") + QByteArray::number(int(i)), 1);
    ASSERT_EQ(server_->tables().size(), 2);
    early[3].drop();
    ASSERT_TRUE(WaitFor([&] { return server_->tables()[0]->humanCount() == 3; }));
    const int first = server_->tables()[0]->id();
    const int second = server_->tables()[1]->id();

    struct Case {
        QByteArray account;
        std::uint32_t table;
        int outcome;
        int seatedAt;
    };
    for (const Case& k :
         {Case{"fay", std::uint32_t(second), 1, second}, Case{"gus", 99, 2, first}}) {
        ScriptedClient hall;
        ASSERT_TRUE(hall.connectTo(server_->port()));
        hall.send(*wire::EncodeSeatChoice({k.account, "secret", k.table}));
        EXPECT_EQ(hall.waitForCommand(18).U8(15), k.outcome) << k.account.constData();
        EXPECT_TRUE(hall.waitForDisconnect());
        EXPECT_EQ(TableOf(*server_, k.account), 0) << "a choice seats nobody by itself";
        ScriptedClient player;
        Join(player, k.account, 1);
        EXPECT_EQ(TableOf(*server_, k.account), k.seatedAt) << k.account.constData();
    }
}

// The hall may ask as often as it likes: the answer is built at most once a second, so the
// list lags what changed by up to a second and then says it.
TEST_F(ServerProtocol, TheTableListIsRebuiltAtMostOnceASecond)
{
    ServerOptions o = Options(Never);
    o.botFillWaitSeconds = 3600;
    o.firstHandWaitSeconds = 3600;
    Start(o, clock_);
    const auto peopleListed = [this] {
        ScriptedClient hall;
        if (!hall.connectTo(server_->port()))
            return -1;
        hall.send(wire::EncodeTableListRequest());
        const std::optional<wire::TableListPart> part =
            wire::DecodeTableList(hall.waitForCommand(wire::CmdTableList));
        return part && part->entries.size() == 1 ? int(part->entries[0].people) : -1;
    };
    ScriptedClient ann;
    Join(ann, "ann", 1);
    EXPECT_EQ(peopleListed(), 1);
    ScriptedClient bob;
    Join(bob, "bob", 1);
    ASSERT_EQ(server_->tables()[0]->humanCount(), 2);
    EXPECT_EQ(peopleListed(), 1) << "rebuilt within the second";
    clock_.advance(GameServer::TableListAnswerMs - 1);
    EXPECT_EQ(peopleListed(), 1);
    clock_.advance(1);
    EXPECT_EQ(peopleListed(), 2);
}

// A ban stored before the server has acted on it: a reconnect for the seat, held or with its
// old connection not yet seen lost, is refused and the seat is given up.
TEST_F(ServerProtocol, AReconnectOfABannedAccountIsRefusedAndItsSeatGivenUp)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const bool lost : {true, false}) {
        ServerOptions o = Options(Never);
        o.database = dir.filePath(QStringLiteral("players%1.db").arg(int(lost)));
        o.reconnectGraceSeconds = 60;
        Start(o);
        ScriptedClient c;
        const std::vector<Packet> got = Join(c, "mallory", 1);
        const quint16 token = TokenOf(got.back());
        if (lost) {
            c.drop();
            ASSERT_TRUE(WaitFor([&] { return server_->awaitsReconnect("mallory"); }));
        }
        {
            QString error;
            const std::unique_ptr<Storage> db = Storage::Open(o.database, &error);
            ASSERT_TRUE(db) << error.toStdString();
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            ASSERT_TRUE(db->setRestriction({"mallory", QStringLiteral("ban"), now + 3600000,
                                            QStringLiteral("cheating"), QStringLiteral("op"),
                                            QDateTime::currentDateTime().toString(Qt::ISODate)},
                                           &error))
                << error.toStdString();
        }
        ScriptedClient back;
        ASSERT_TRUE(back.connectTo(server_->port()));
        back.reconnectLogin("mallory", token);
        EXPECT_EQ(back.waitForCommand(29).U8(15), 2) << "lost " << lost;
        EXPECT_TRUE(back.waitForDisconnect());
        EXPECT_FALSE(server_->awaitsReconnect("mallory"));
        EXPECT_EQ(server_->sessions().seatedConnection("mallory"), nullptr);
        EXPECT_EQ(TableOf(*server_, "mallory"), 0);
        if (!lost) {
            const Packet told = c.waitFor([](const Packet& p) {
                const std::optional<wire::Chat> m = wire::DecodeChat(p);
                return m && m->seatFlag == 0 && m->text.contains(QStringLiteral("cheating"));
            });
            EXPECT_EQ(told.CommandCode(), 19) << "the old connection is told why";
            EXPECT_TRUE(c.waitForDisconnect());
        }
        server_.reset();
    }
}
