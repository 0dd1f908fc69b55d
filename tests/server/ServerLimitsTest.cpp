// What keeps one connection from holding up the others: rate limits, caps, deadlines.
#include "ScriptedClient.h"
#include "TestWait.h"
#include "server/GameServer.h"
#include "server/base/ClientConnection.h"
#include "server/base/ServerLog.h"
#include "server/base/TokenBucket.h"
#include "server/cluster/Moderation.h"
#include "server/cluster/ServerRegistry.h"
#include "server/loop/Poller.h"
#include "server/loop/SimulatedClock.h"
#include "server/ops/HttpResponder.h"
#include "server/session/Accounts.h"
#include "server/session/ConnectionLimits.h"
#include "server/session/LoginThrottle.h"
#include "server/session/TableWatchers.h"
#include "server/storage/Storage.h"
#include "wire/ClientMessages.h"
#include "wire/Commands.h"
#include "wire/ServerMessages.h"
#include "wire/WatchMessages.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace tolvane;
using namespace tolvane::server;
using namespace tolvane::server::storage;
using namespace tolvane::server::base;
using namespace tolvane::server::session;
using namespace tolvane::server::loop;
using namespace tolvane::server::ops;
using namespace tolvane::server::cluster;

namespace
{

Packet Chat(int flag, const QByteArray& text)
{
    wire::Chat m;
    m.seatFlag = std::uint8_t(flag);
    m.text = QString::fromLatin1(text);
    return wire::EncodeChat(m);
}

int Count(const std::vector<Packet>& packets, int command)
{
    return static_cast<int>(std::count_if(packets.begin(), packets.end(), [&](const Packet& p) {
        return p.CommandCode() == command;
    }));
}

} // namespace

TEST(TokenBucket, AllowsABurstThenOnePerInterval)
{
    TokenBucket b(800, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(b.take(1000));
    EXPECT_FALSE(b.take(1000));
    EXPECT_FALSE(b.take(1799));
    EXPECT_EQ(b.refusedInARow(), 2);
    EXPECT_TRUE(b.take(1800));
    EXPECT_EQ(b.refusedInARow(), 0);
    EXPECT_FALSE(b.take(1801));
    // A steady pace of one per interval is never refused, whatever the phase.
    for (qint64 t = 2650; t < 20000; t += 800)
        EXPECT_TRUE(b.take(t)) << t;
    // A clock that goes back earns nothing.
    EXPECT_FALSE(b.take(100));
}

TEST(LoginThrottle, DelaysGrowPerAddressAndQueueParallelAttempts)
{
    LoginThrottle t;
    const QHostAddress a(QStringLiteral("10.0.0.1"));
    const QHostAddress b(QStringLiteral("10.0.0.2"));
    EXPECT_EQ(t.reserve(a, "x", 0), 0);
    t.failed(a, "x", 0);
    EXPECT_EQ(t.reserve(b, "y", 0), 0) << "another address is not slowed";
    EXPECT_EQ(t.reserve(a, "x", 100), 400);
    EXPECT_EQ(t.reserve(a, "x", 100), 900) << "a parallel attempt waits behind the first";
    LoginThrottle u;
    qint64 expected = LoginThrottle::BaseDelayMs;
    for (int i = 1; i <= 10; ++i) {
        u.failed(a, "x", i * 100000);
        EXPECT_EQ(u.reserve(a, "x", i * 100000), expected) << i;
        expected = std::min(expected * 2, LoginThrottle::MaxDelayMs);
    }
    // The same host over IPv4 and as an IPv4-mapped IPv6 address.
    EXPECT_EQ(u.failures(QHostAddress(QStringLiteral("::ffff:10.0.0.1")), "x"), 10);
    u.succeeded(a, "x");
    EXPECT_EQ(u.reserve(a, "x", 2000000), 0);

    LoginThrottle many;
    for (int i = 0; i < LoginThrottle::MaxAddresses + 50; ++i)
        many.failed(QHostAddress(static_cast<quint32>(0x0A000000 + i)), "x", i);
    EXPECT_LE(many.addresses(), LoginThrottle::MaxAddresses);
}

// Failures count per address and account together: a guesser's own good login clears nothing
// for the account it guesses at, and nobody else at its address waits for its failures. The
// guessed account waits a little from anywhere, never longer than its owner can bear. Checks per
// address are capped whatever their outcome.
TEST(LoginThrottle, ASuccessClearsOnlyItsOwnAccountAndNeighboursNeverWait)
{
    LoginThrottle t;
    const QHostAddress guesser(QStringLiteral("10.0.0.1"));
    const QHostAddress owner(QStringLiteral("10.9.9.9"));
    for (int i = 0; i < 6; ++i)
        t.failed(guesser, "alice", 1000);
    t.succeeded(guesser, "mallory"); // the guesser's own account, between guesses
    EXPECT_EQ(t.failures(guesser, "alice"), 6);
    struct Case {
        const char* who;
        QHostAddress from;
        QByteArray account;
        qint64 wait;
    };
    for (const Case& k : {
             Case{"the guess itself", guesser, "alice", 16000},
             Case{"the owner, elsewhere", owner, "alice", LoginThrottle::AccountMaxDelayMs},
             Case{"a neighbour's own account", guesser, "bob", 0},
             Case{"the guesser's own account", guesser, "mallory", 0},
         })
        EXPECT_EQ(t.reserve(k.from, k.account, 1000), k.wait) << k.who;
    t.succeeded(owner, "alice");
    EXPECT_EQ(t.accountFailures("alice"), 0);
    EXPECT_EQ(t.reserve(owner, "alice", 1000), 0) << "the owner's success clears the account";
    EXPECT_GT(t.reserve(guesser, "alice", 1000), 0) << "but not the guesser's own counter";

    LoginThrottle cap;
    int allowed = 0;
    for (int i = 0; i < 100; ++i)
        allowed += cap.mayCheck(guesser, 5000) ? 1 : 0;
    EXPECT_EQ(allowed, LoginThrottle::CheckBurst);
    EXPECT_TRUE(cap.mayCheck(owner, 5000)) << "another address has its own cap";
    EXPECT_TRUE(cap.mayCheck(guesser, 5000 + LoginThrottle::CheckIntervalMs));
}

// One IPv6 host holds a whole /64: changing the low bits must not make it many.
TEST(ConnectionLimits, AnIPv6HostCountsByItsSlash64InTheCapAndTheThrottle)
{
    const QHostAddress a1(QStringLiteral("2001:db8:1:2::1"));
    const QHostAddress a2(QStringLiteral("2001:db8:1:2:ffff:ffff:ffff:fffe"));
    const QHostAddress other(QStringLiteral("2001:db8:1:3::1"));
    ConnectionLimits l(100, 2);
    EXPECT_TRUE(l.admit(a1));
    EXPECT_TRUE(l.admit(a2));
    EXPECT_FALSE(l.admit(QHostAddress(QStringLiteral("2001:db8:1:2:abcd::7"))));
    EXPECT_EQ(l.from(a1), 2);
    EXPECT_TRUE(l.admit(other));
    l.release(a2);
    EXPECT_EQ(l.from(a1), 1);

    LoginThrottle t;
    t.failed(a1, "x", 0);
    t.failed(a2, "x", 0);
    EXPECT_EQ(t.failures(QHostAddress(QStringLiteral("2001:db8:1:2::99")), "x"), 2);
    EXPECT_EQ(t.failures(other, "x"), 0);
    EXPECT_EQ(t.addresses(), 1);
}

TEST(ConnectionLimits, CapsPerAddressAndInTotal)
{
    ConnectionLimits l(3, 2);
    const QHostAddress a(QStringLiteral("127.0.0.2"));
    const QHostAddress b(QStringLiteral("127.0.0.3"));
    EXPECT_TRUE(l.admit(a));
    EXPECT_TRUE(l.admit(QHostAddress(QStringLiteral("::ffff:127.0.0.2"))));
    EXPECT_FALSE(l.admit(a));
    EXPECT_TRUE(l.admit(b));
    EXPECT_FALSE(l.admit(QHostAddress(QStringLiteral("127.0.0.4")))) << "total reached";
    l.release(a);
    EXPECT_TRUE(l.admit(b));
    EXPECT_EQ(l.total(), 3);
    l.release(QHostAddress(QStringLiteral("127.0.0.9"))); // never admitted: no effect
    EXPECT_EQ(l.total(), 3);
}

class ServerLimits : public ::testing::Test
{
protected:
    void SetUp() override { ServerLog::SetEnabled(false); }

    static ServerOptions Options()
    {
        ServerOptions o;
        o.port = 0;
        o.botDelayMs = Never;
        o.turnSeconds = 200;
        o.seed = 11;
        return o;
    }

    // On real time unless the test gives clock_, which stands still until it advances it.
    void Start(const ServerOptions& o, Clock& clock = Clock::Steady())
    {
        server_ = std::make_unique<GameServer>(o, clock);
        QString error;
        ASSERT_TRUE(server_->start(&error)) << error.toStdString();
    }

    void Join(ScriptedClient& c, const QByteArray& account, const QString& from = {})
    {
        ASSERT_TRUE(c.connectTo(server_->port(), 5000, from));
        c.login(account);
        ASSERT_EQ(c.waitForCommand(18).U8(15), 1);
        c.setOwnFlag(c.waitForCommand(20).U8(6));
    }

    SimulatedClock clock_; // outlives the server
    std::unique_ptr<GameServer> server_;
};

TEST_F(ServerLimits, AChatFloodIsCutToTheBurst)
{
    ServerOptions o = Options();
    o.chatBurst = 3;
    Start(o);
    ScriptedClient a;
    ScriptedClient b;
    Join(a, "anna");
    Join(b, "bert");
    for (int i = 0; i < 40; ++i)
        a.send(Chat(a.ownFlag(), "spam " + QByteArray::number(i)));
    // Anna's ready notice comes after whatever the server made of her lines.
    a.send(Continue(a.ownFlag()));
    ASSERT_EQ(b.waitFor([&](const Packet& p) {
                   return p.CommandCode() == 23 && p.U8(6) == a.ownFlag();
               }).CommandCode(),
              23);
    const int relayed = Count(b.history(), 19);
    EXPECT_GE(relayed, 3);
    EXPECT_LE(relayed, 4) << "one more only if the flood took longer than 800 ms to arrive";
}

// A peer that stops reading: once its kernel buffers and its send buffer are full it is
// dropped, and the table goes on without it.
TEST_F(ServerLimits, APeerThatStopsReadingIsDropped)
{
    ServerOptions o = Options();
    o.chatBurst = 1000;
    o.sendBufferPackets = 16;
    Start(o);
    ScriptedClient a;
    Join(a, "anna");

    const int raw = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(raw, 0);
    const int small = 4096;
    ::setsockopt(raw, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(server_->port());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(raw, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    const Packet login = *wire::EncodeLogin({"sloth", {}, false, {}});
    const auto size = ssize_t(wire::PacketSize);
    ASSERT_EQ(::send(raw, login.data(), wire::PacketSize, 0), size);
    ASSERT_EQ(a.waitFor([](const Packet& p) {
                   return p.CommandCode() == 20 && RawText(p, 168, 16) == "sloth";
               }).CommandCode(),
              20);

    const QByteArray line(190, 'x');
    const auto slothQuit = [&] {
        return std::any_of(a.history().begin(), a.history().end(), [](const Packet& p) {
            return p.CommandCode() == 21 && RawText(p, 16, 16) == "sloth";
        });
    };
    // Ten lines at a time, their echoes read before the next ten: only sloth stops reading, so
    // only sloth may fill its send buffer, however slowly this machine runs the loop.
    bool dropped = false;
    for (int batch = 0; batch < 400 && !dropped; ++batch) {
        const int echoes = Count(a.history(), 19) + 10;
        for (int i = 0; i < 10; ++i)
            a.send(Chat(a.ownFlag(), line));
        a.waitFor([&](const Packet&) { return Count(a.history(), 19) >= echoes || slothQuit(); },
                  2000);
        dropped = slothQuit();
    }
    ::close(raw);
    EXPECT_TRUE(dropped);
    EXPECT_EQ(server_->connectionCount(), 1);
}

TEST_F(ServerLimits, ConnectionsAreCappedPerAddressAndInTotal)
{
    ServerOptions o = Options();
    o.maxPerAddress = 2;
    o.maxConnections = 3;
    Start(o);
    ScriptedClient c[4];
    ASSERT_TRUE(c[0].connectTo(server_->port(), 5000, QStringLiteral("127.0.0.2")));
    ASSERT_TRUE(c[1].connectTo(server_->port(), 5000, QStringLiteral("127.0.0.2")));
    ASSERT_TRUE(WaitFor([&] { return server_->connectionCount() == 2; }));
    // Refused ones may be cut before the connect is even seen as done.
    c[2].connectTo(server_->port(), 5000, QStringLiteral("127.0.0.2"));
    EXPECT_TRUE(c[2].waitForDisconnect()) << "a third from the same address";
    EXPECT_EQ(server_->connectionCount(), 2);
    ASSERT_TRUE(c[3].connectTo(server_->port(), 5000, QStringLiteral("127.0.0.3")));
    ASSERT_TRUE(WaitFor([&] { return server_->connectionCount() == 3; }));
    ScriptedClient late;
    late.connectTo(server_->port(), 5000, QStringLiteral("127.0.0.4"));
    EXPECT_TRUE(late.waitForDisconnect()) << "over the total";
    EXPECT_EQ(server_->connectionCount(), 3);
    // The ones admitted still work.
    c[3].login("dora");
    EXPECT_EQ(c[3].waitForCommand(18).U8(15), 1);
}

TEST_F(ServerLimits, SomeoneWhoDoesNotContinueAfterAHandIsLetGo)
{
    ServerOptions o = Options();
    o.botDelayMs = 0;
    o.turnSeconds = 0;
    o.graceMs = 0; // the server plays the people's turns at once
    o.readyWaitSeconds = 1;
    Start(o, clock_);
    ScriptedClient a;
    ScriptedClient b;
    Join(a, "anna");
    Join(b, "bert");
    a.send(Continue(a.ownFlag()));
    b.send(Continue(b.ownFlag()));
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(a.waitForCommand(9, 30000).CommandCode(), 9);
    a.send(Continue(a.ownFlag()));
    const auto bertQuit = [](const Packet& p) {
        return p.CommandCode() == 21 && RawText(p, 16, 16) == "bert";
    };
    const std::vector<Packet> before = a.barrier(); // the server has Anna's continue
    clock_.advance(o.readyWaitSeconds * 1000 - 1);
    const std::vector<Packet> waited = a.barrier();
    EXPECT_EQ(std::count_if(before.begin(), before.end(), bertQuit) +
                  std::count_if(waited.begin(), waited.end(), bertQuit),
              0)
        << "let go before the wait was over";
    // Bert never continues: he is let go and a bot takes his seat, and the table plays on.
    clock_.advance(1);
    EXPECT_EQ(a.waitFor(bertQuit).CommandCode(), 21);
    EXPECT_TRUE(b.waitForDisconnect());
    const Packet bot = a.waitFor(
        [&](const Packet& p) { return p.CommandCode() == 20 && p.U8(226) == b.ownFlag(); });
    EXPECT_TRUE(RawText(bot, 168, 16).startsWith("robot"));
    EXPECT_EQ(a.waitForCommand(1).CommandCode(), 1);
}

TEST_F(ServerLimits, GuessingIsSlowedWithoutHoldingUpOthers)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("accounts")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    file.write(Accounts::MakeLine("alice", "opensesame", 1000) + "\n");
    file.close();
    ServerOptions o = Options();
    o.accountsFile = file.fileName();
    o.loginDeadlineSeconds = 300; // far beyond any wait of the throttle
    o.hashIterations = 1000;      // as stored: Alice's login leaves no rehash to wait for
    Start(o, clock_);
    // A login the throttle holds arms one more deadline (other deadlines re-arm themselves).
    const auto holds = [&](ScriptedClient& c, const QByteArray& credential) {
        EXPECT_TRUE(WaitFor([&] { return server_->connectionCount() == 1; }));
        const int before = clock_.deadlines().armed();
        c.login("alice", credential);
        EXPECT_TRUE(WaitFor([&] { return clock_.deadlines().armed() > before; }))
            << "the login is not held";
        return before;
    };

    const QString guesser = QStringLiteral("127.0.0.5");
    qint64 lastWait = 0;
    for (int i = 0; i < 4; ++i) {
        ScriptedClient g;
        ASSERT_TRUE(g.connectTo(server_->port(), 5000, guesser));
        if (i == 0) {
            g.login("alice", "guess0");
        } else {
            const int before = holds(g, "guess" + QByteArray::number(i));
            EXPECT_EQ(g.waitForCommand(18, 0).CommandCode(), 0) << "answered before its wait";
            const qint64 from = clock_.nowMs();
            ASSERT_TRUE(clock_.advanceUntil([&] { return clock_.deadlines().armed() <= before; },
                                            LoginThrottle::MaxDelayMs));
            EXPECT_GT(clock_.nowMs() - from, lastWait)
                << "each failure makes the next guess wait longer";
            lastWait = clock_.nowMs() - from;
        }
        EXPECT_EQ(g.waitForCommand(18).U8(15), 3);
    }
    // The next guess waits longer still; Alice, from elsewhere, waits only the account's short
    // wait and is served meanwhile.
    ScriptedClient g;
    ASSERT_TRUE(g.connectTo(server_->port(), 5000, guesser));
    holds(g, "opensesame");
    ScriptedClient alice;
    ASSERT_TRUE(alice.connectTo(server_->port(), 5000, QStringLiteral("127.0.0.6")));
    alice.login("alice", "opensesame");
    clock_.advance(LoginThrottle::AccountMaxDelayMs);
    EXPECT_EQ(alice.waitForCommand(18).U8(15), 1);
    EXPECT_EQ(g.waitForCommand(18, 0).CommandCode(), 0) << "the held guess is not answered yet";
    clock_.advance(LoginThrottle::MaxDelayMs);
    EXPECT_EQ(g.waitForCommand(18).U8(15), 3) << "alice is seated by then";
}

// Silence costs a connection its place soon: the default leaves no time to pile up.
TEST_F(ServerLimits, AConnectionThatDoesNotLogInIsClosedWithinSeconds)
{
    ServerOptions defaults;
    defaults.port = 0;
    EXPECT_LE(defaults.loginDeadlineSeconds, 10);
    Start(defaults, clock_);
    ScriptedClient quiet;
    ASSERT_TRUE(quiet.connectTo(server_->port()));
    ASSERT_TRUE(WaitFor([&] { return server_->connectionCount() == 1; }));
    clock_.advance(defaults.loginDeadlineSeconds * 1000 - 1);
    EXPECT_TRUE(quiet.connected()) << "closed before its deadline";
    EXPECT_EQ(server_->connectionCount(), 1);
    clock_.advance(1);
    EXPECT_TRUE(quiet.waitForDisconnect());
    EXPECT_TRUE(WaitFor([&] { return server_->connectionCount() == 0; }));
}

// Logins from many addresses share one budget; those over it are told the server is busy and
// nothing counts against them.
TEST_F(ServerLimits, LoginsFromEveryAddressShareOneBudget)
{
    QString error;
    auto storage = Storage::Open(QStringLiteral(":memory:"), &error);
    ASSERT_TRUE(storage) << error.toStdString();
    std::vector<std::pair<QByteArray, CredentialHash>> stored;
    for (int i = 0; i < 4; ++i) {
        const Accounts::Entry e = Accounts::MakeEntry("secret", 10000);
        stored.push_back({"user" + QByteArray::number(i), {e.iterations, e.salt, e.hash}});
    }
    ASSERT_TRUE(storage->storeCredentials(stored, &error));
    ServerOptions o = Options();
    o.loginsPerSecond = 2;
    o.hashIterations = 10000; // as stored: no rehash to the default's 600,000 rounds
    server_ = std::make_unique<GameServer>(o);
    server_->setStorage(std::move(storage));
    ASSERT_TRUE(server_->start(&error)) << error.toStdString();
    std::vector<std::unique_ptr<ScriptedClient>> clients;
    for (int i = 0; i < 4; ++i) {
        clients.push_back(std::make_unique<ScriptedClient>());
        ASSERT_TRUE(clients.back()->connectTo(server_->port(), 5000,
                                              QStringLiteral("127.0.1.%1").arg(i + 1)));
    }
    for (int i = 0; i < 4; ++i)
        clients[std::size_t(i)]->login("user" + QByteArray::number(i));
    int accepted = 0;
    int busy = 0;
    for (auto& c : clients) {
        const int outcome = c->waitForCommand(18).U8(15);
        accepted += outcome == wire::LoginAccepted;
        busy += outcome == wire::LoginStartFailed;
    }
    EXPECT_EQ(accepted, 2);
    EXPECT_EQ(busy, 2);
}

// A credential is derived beside the event loop: a seated player is answered while a login
// whose hash takes seconds is still being checked.
TEST_F(ServerLimits, TablesAreServedWhileACredentialIsHashed)
{
    QString error;
    auto storage = Storage::Open(QStringLiteral(":memory:"), &error);
    ASSERT_TRUE(storage) << error.toStdString();
    const Accounts::Entry anna = Accounts::MakeEntry("pw", 10000);
    const Accounts::Entry slow = Accounts::StandIn(1000000);
    ASSERT_TRUE(storage->storeCredentials({{"anna", {anna.iterations, anna.salt, anna.hash}},
                                           {"slow", {slow.iterations, slow.salt, slow.hash}}},
                                          &error));
    ServerOptions o = Options();
    o.hashIterations = 10000;
    // The slow hash takes seconds, and more on a busy machine: the pool runs at a lower priority.
    o.loginDeadlineSeconds = 300;
    server_ = std::make_unique<GameServer>(o);
    server_->setStorage(std::move(storage));
    ASSERT_TRUE(server_->start(&error)) << error.toStdString();

    ScriptedClient a;
    ASSERT_TRUE(a.connectTo(server_->port()));
    a.login("anna", "pw");
    ASSERT_EQ(a.waitForCommand(18).U8(15), 1);
    a.setOwnFlag(a.waitForCommand(20).U8(6));

    ScriptedClient s;
    ASSERT_TRUE(s.connectTo(server_->port()));
    s.login("slow", "guess");
    const std::vector<Packet> before = a.barrier();
    ASSERT_TRUE(before.empty() || before.back().CommandCode() != 0) << "anna was not answered";
    EXPECT_EQ(s.waitForCommand(18, 200).CommandCode(), 0) << "the slow login held the loop";
    EXPECT_EQ(s.waitForCommand(18, 100000).U8(15), wire::LoginRefused);
}

// An unknown account costs what most stored ones cost, and a credential stored with fewer
// iterations than asked for is stored afresh once its owner has logged in with it.
TEST_F(ServerLimits, UnknownAccountsCostWhatMostCostAndOldHashesAreRenewed)
{
    QString error;
    auto storage = Storage::Open(QStringLiteral(":memory:"), &error);
    ASSERT_TRUE(storage) << error.toStdString();
    std::vector<std::pair<QByteArray, CredentialHash>> stored;
    for (const QByteArray name : {"ann", "ben", "cat"}) {
        const Accounts::Entry e = Accounts::MakeEntry("pw-" + name, 12000);
        stored.push_back({name, {e.iterations, e.salt, e.hash}});
    }
    const Accounts::Entry dan = Accounts::StandIn(40000);
    stored.push_back({"dan", {dan.iterations, dan.salt, dan.hash}});
    ASSERT_TRUE(storage->storeCredentials(stored, &error));
    ServerOptions o = Options();
    o.hashIterations = 40000;
    server_ = std::make_unique<GameServer>(o);
    server_->setStorage(std::move(storage));
    ASSERT_TRUE(server_->start(&error)) << error.toStdString();
    EXPECT_EQ(server_->standInIterations(), 12000);

    const auto logIn = [&](ScriptedClient& c, const QByteArray& name) {
        ASSERT_TRUE(c.connectTo(server_->port()));
        c.login(name, "pw-" + name);
        ASSERT_EQ(c.waitForCommand(18).U8(15), 1) << name.constData();
        c.setOwnFlag(c.waitForCommand(20).U8(6));
    };
    for (const QByteArray name : {"ann", "ben"}) {
        ScriptedClient c;
        logIn(c, name);
        c.send(wire::EncodeLeave(std::uint8_t(c.ownFlag())));
        ASSERT_TRUE(c.waitForDisconnect());
    }
    // Two of four at 40000 now, and the larger count wins a tie.
    ASSERT_TRUE(WaitFor([&] { return server_->standInIterations() == 40000; }));
    ScriptedClient again;
    logIn(again, "ann"); // the renewed hash still takes ann's credential
}

TEST(ServerBind, AnOpenServerOffThisMachineMustBeAskedFor)
{
    ServerLog::SetEnabled(false);
    struct Case {
        bool accounts;
        bool open;
        bool starts;
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("accounts"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    file.write(Accounts::MakeLine("alice", "x", 1000) + "\n");
    file.close();
    for (const Case k :
         {Case{false, false, false}, Case{false, true, true}, Case{true, false, true}}) {
        ServerOptions o;
        o.port = 0;
        o.bind = QHostAddress(QHostAddress::AnyIPv4);
        o.accountsFile = k.accounts ? path : QString();
        o.open = k.open;
        GameServer s(o);
        QString error;
        EXPECT_EQ(s.start(&error), k.starts) << k.accounts << k.open;
        if (!k.starts)
            EXPECT_TRUE(error.contains("--open")) << error.toStdString();
    }
}

namespace
{

// A connected pair on loopback: the server's end as a non-blocking descriptor, the peer's as a
// raw socket with a small receive buffer that the test never reads.
struct LoopbackPair {
    int served = -1;
    int peer = -1;
    LoopbackPair()
    {
        const int listening = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        ::bind(listening, reinterpret_cast<sockaddr*>(&at), sizeof at);
        ::listen(listening, 1);
        ::getsockname(listening, reinterpret_cast<sockaddr*>(&at), &size);
        peer = ::socket(AF_INET, SOCK_STREAM, 0);
        const int small = 4096;
        ::setsockopt(peer, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        ::connect(peer, reinterpret_cast<sockaddr*>(&at), sizeof at);
        served = ::accept(listening, nullptr, nullptr);
        ::fcntl(served, F_SETFL, ::fcntl(served, F_GETFL) | O_NONBLOCK);
        ::close(listening);
    }
    ~LoopbackPair() { ::close(peer); }
};

} // namespace

// A close waits for the peer to read what is queued, but not for ever: at the flush deadline the
// connection is dropped. It stops counting against the limits when the close begins, and the
// kernel gives up on a peer that acknowledges nothing.
TEST(ClientConnectionClose, APeerThatNeverReadsIsDroppedAtTheFlushDeadline)
{
    SimulatedClock clock;
    Poller poller;
    LoopbackPair pair;
    ASSERT_GE(pair.served, 0);
    const int fd = pair.served;
    ClientConnection c(fd, &poller, clock);
    unsigned int userTimeout = 0;
    socklen_t size = sizeof userTimeout;
    ASSERT_EQ(::getsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeout, &size), 0);
    EXPECT_EQ(userTimeout, unsigned(ClientConnection::UserTimeoutMs));
    c.setSendLimit(256);
    const Packet filler = Chat(0, QByteArray(190, 'x'));
    for (int i = 0; i < 8000 && c.unsentBytes() == 0; ++i)
        c.send(filler);
    ASSERT_GT(c.unsentBytes(), 0) << "the kernel took everything";
    ASSERT_FALSE(c.overflowed());
    int closing = 0;
    int closed = 0;
    QObject::connect(&c, &ClientConnection::closing, [&] { ++closing; });
    QObject::connect(&c, &ClientConnection::closed, [&] { ++closed; });
    c.closeAfterFlush();
    EXPECT_EQ(closing, 1) << "the close has begun";
    QCoreApplication::processEvents();
    clock.advance(ClientConnection::FlushDeadlineMs - 1);
    EXPECT_EQ(closed, 0) << "dropped before its flush deadline";
    clock.advance(1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(closing, 1) << "told once";
    EXPECT_FALSE(c.isOpen());
}

// Before a login each connection gets one table list, and each address a few at once: a list
// costs the server many times the request. Eight peers that ask hundreds of times and never read
// cost nothing once their login deadline is over.
TEST_F(ServerLimits, TableListsBeforeALoginAreOnePerConnectionAndFewPerAddress)
{
    ServerOptions o = Options();
    o.maxPerAddress = 64;
    Start(o, clock_);
    const QString from = QStringLiteral("127.0.0.8");
    ScriptedClient asker;
    ASSERT_TRUE(asker.connectTo(server_->port(), 5000, from));
    for (int i = 0; i < 5; ++i)
        asker.send(wire::EncodeTableListRequest());
    asker.send(wire::EncodeTableListRequest());
    ASSERT_EQ(asker.waitForCommand(wire::CmdTableList).CommandCode(), wire::CmdTableList);
    asker.login("ann"); // answered after whatever the requests got
    ASSERT_EQ(asker.waitForCommand(18).U8(15), 1);
    EXPECT_EQ(Count(asker.history(), wire::CmdTableList), 1) << "one list per connection";

    // The address has used one of its burst; the rest of the burst is answered, then no more.
    std::vector<std::unique_ptr<ScriptedClient>> more;
    int answered = 1;
    bool cut = false;
    for (int i = 0; i < GameServer::TableListBurst + 2 && !cut; ++i) {
        more.push_back(std::make_unique<ScriptedClient>());
        ASSERT_TRUE(more.back()->connectTo(server_->port(), 5000, from));
        more.back()->send(wire::EncodeTableListRequest());
        if (more.back()->waitForCommand(wire::CmdTableList, 3000).CommandCode() ==
            wire::CmdTableList)
            ++answered;
        else
            cut = !more.back()->connected();
    }
    EXPECT_TRUE(cut);
    EXPECT_EQ(answered, GameServer::TableListBurst);
    more.clear();

    // Peers that ask and ask and never read hold nothing past their login deadline.
    ASSERT_TRUE(WaitFor([&] { return server_->connectionCount() == 1; }));
    std::vector<int> sloths;
    for (int i = 0; i < 8; ++i) {
        const int raw = ::socket(AF_INET, SOCK_STREAM, 0);
        const int small = 4096;
        ::setsockopt(raw, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(server_->port());
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(raw, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
        const Packet request = wire::EncodeTableListRequest();
        for (int k = 0; k < 300; ++k)
            ::send(raw, request.data(), wire::PacketSize, MSG_DONTWAIT | MSG_NOSIGNAL);
        sloths.push_back(raw);
    }
    ASSERT_TRUE(WaitFor([&] { return server_->connectionCount() == 9; }));
    clock_.advance(o.loginDeadlineSeconds * 1000);
    EXPECT_TRUE(WaitFor([&] { return server_->connectionCount() == 1; }))
        << server_->connectionCount() << " still counted";
    clock_.advance(ClientConnection::FlushDeadlineMs);
    for (const int raw : sloths)
        ::close(raw);
}

// Players behind one address (a household, a café, carrier NAT) never lock each other out:
// wrong credentials from the address slow only the account they were for.
TEST_F(ServerLimits, TenAccountsFromOneAddressAllLogInAfterWrongCredentialsFromIt)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("accounts")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    for (int i = 0; i < 10; ++i)
        file.write(Accounts::MakeLine("user" + QByteArray::number(i), "pw", 1000) + "\n");
    file.write(Accounts::MakeLine("mallory", "right", 1000) + "\n");
    file.close();
    ServerOptions o = Options();
    o.accountsFile = file.fileName();
    o.hashIterations = 1000;
    o.maxPerAddress = 32;
    Start(o, clock_);
    const QString cafe = QStringLiteral("127.0.0.9");
    for (int i = 0; i < 3; ++i) {
        ScriptedClient g;
        ASSERT_TRUE(g.connectTo(server_->port(), 5000, cafe));
        ASSERT_TRUE(WaitFor([&] { return server_->connectionCount() == 1; }));
        const int before = clock_.deadlines().armed();
        g.login("mallory", "wrong");
        if (i > 0) { // the throttle holds it on a timer
            ASSERT_TRUE(WaitFor([&] { return clock_.deadlines().armed() > before; }));
            clock_.advance(LoginThrottle::BaseDelayMs << (i - 1));
        }
        ASSERT_EQ(g.waitForCommand(18).U8(15), wire::LoginRefused);
    }
    std::vector<std::unique_ptr<ScriptedClient>> players;
    for (int i = 0; i < 10; ++i) {
        players.push_back(std::make_unique<ScriptedClient>());
        ASSERT_TRUE(players.back()->connectTo(server_->port(), 5000, cafe));
    }
    for (int i = 0; i < 10; ++i)
        players[std::size_t(i)]->login("user" + QByteArray::number(i), "pw");
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(players[std::size_t(i)]->waitForCommand(18).U8(15), wire::LoginAccepted) << i;
}

// A database that does not answer is no wrong credential: the login is told so (4), nothing
// counts against the address or the account, and the health check sees it within a second
// without asking the database on every probe.
TEST_F(ServerLimits, ADatabaseOutageIsToldAsSuchAndCountsAgainstNobody)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("players.db"));
    QFile file(dir.filePath(QStringLiteral("accounts")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    file.write(Accounts::MakeLine("anna", "pw", 1000) + "\n");
    file.close();
    ServerOptions o = Options();
    o.database = db;
    o.accountsFile = file.fileName();
    o.hashIterations = 1000;
    Start(o, clock_);
    EXPECT_TRUE(server_->databaseAnswers());
    {
        QSqlDatabase saboteur =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("saboteur"));
        saboteur.setDatabaseName(db);
        ASSERT_TRUE(saboteur.open());
        QSqlQuery q(saboteur);
        ASSERT_TRUE(q.exec(QStringLiteral("DROP TABLE accounts")))
            << q.lastError().text().toStdString();
        saboteur.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("saboteur"));
    EXPECT_TRUE(server_->databaseAnswers()) << "asked again within the second";
    clock_.advance(GameServer::HealthCacheMs);
    EXPECT_FALSE(server_->databaseAnswers());
    // Were these counted, the third would wait on the throttle for a time this clock never
    // reaches.
    for (int i = 0; i < 3; ++i) {
        ScriptedClient c;
        ASSERT_TRUE(c.connectTo(server_->port(), 5000, QStringLiteral("127.0.0.10")));
        c.login("anna", "pw");
        EXPECT_EQ(c.waitForCommand(18).U8(15), wire::LoginUnavailable) << i;
    }
}

// A watcher's login watches or is refused: it never takes a seat (table 0 once did), and a
// banned account may not watch either.
TEST_F(ServerLimits, AWatcherLoginNeverSeatsAndABanKeepsOutWatchersToo)
{
    QString error;
    auto storage = Storage::Open(QStringLiteral(":memory:"), &error);
    ASSERT_TRUE(storage) << error.toStdString();
    Storage* db = storage.get();
    Restriction ban;
    ban.account = "bart";
    ban.kind = QStringLiteral("ban");
    ban.untilMs = clock_.wallMs() + 3600000;
    ban.reason = QStringLiteral("test");
    ban.unixUser = QStringLiteral("tester");
    ban.at = QStringLiteral("2026-01-01T00:00:00Z");
    ASSERT_TRUE(db->setRestriction(ban, &error)) << error.toStdString();
    server_ = std::make_unique<GameServer>(Options(), clock_);
    server_->setStorage(std::move(storage));
    ASSERT_TRUE(server_->start(&error)) << error.toStdString();
    ScriptedClient anna;
    Join(anna, "anna");
    const std::uint32_t table = std::uint32_t(server_->tables()[0]->id());
    struct Case {
        QByteArray account;
        std::uint32_t table;
        int outcome;
    };
    for (const Case& k :
         {Case{"zero", 0, wire::LoginStartFailed}, Case{"bart", table, wire::LoginRefused},
          Case{"wendy", table, wire::LoginAccepted}}) {
        ScriptedClient w;
        ASSERT_TRUE(w.connectTo(server_->port()));
        w.send(*wire::EncodeWatchLogin({k.account, "secret", k.table}));
        EXPECT_EQ(w.waitForCommand(18).U8(15), k.outcome) << k.account.constData();
        EXPECT_EQ(server_->tables()[0]->humanCount(), 1) << k.account.constData();
    }
}

// Watchers coming and going are told to the players at a pace like a seat's chat.
TEST_F(ServerLimits, WatchersComingAndGoingAreToldAtAPace)
{
    Start(Options(), clock_);
    ScriptedClient anna;
    Join(anna, "anna");
    const std::uint32_t table = std::uint32_t(server_->tables()[0]->id());
    for (int i = 0; i < 12; ++i) {
        ScriptedClient w;
        ASSERT_TRUE(w.connectTo(server_->port()));
        w.send(*wire::EncodeWatchLogin({"w" + QByteArray::number(i), "secret", table}));
        ASSERT_EQ(w.waitForCommand(18).U8(15), wire::LoginAccepted);
        w.send(wire::EncodeLeave(0));
        ASSERT_TRUE(w.waitForDisconnect());
    }
    const auto lines = [&] {
        int n = 0;
        for (const Packet& p : anna.barrier()) {
            const std::optional<wire::Chat> m = wire::DecodeChat(p);
            n += m && m->seatFlag == 0 && m->text.contains(QStringLiteral("旁观")) ? 1 : 0;
        }
        return n;
    };
    EXPECT_EQ(lines(), TableWatchers::LineBurst);
    clock_.advance(TableWatchers::LineIntervalMs);
    ScriptedClient late;
    ASSERT_TRUE(late.connectTo(server_->port()));
    late.send(*wire::EncodeWatchLogin({"late", "secret", table}));
    ASSERT_EQ(late.waitForCommand(18).U8(15), wire::LoginAccepted);
    EXPECT_EQ(lines(), 1) << "the pace earns the next line";
}

// Idle sockets cannot keep a scraper out: each address holds a few exchanges, a newcomer takes
// the place of the oldest still waiting for its request, and a request head must come within a
// second.
TEST(MetricsEndpoint, IdleSocketsNeverKeepAScraperOut)
{
    SimulatedClock clock;
    HttpResponder responder(
        [](const QByteArray& path) -> std::optional<HttpResponder::Response> {
            if (path == "/healthz")
                return HttpResponder::Response{200, "text/plain", "ok\n"};
            return std::nullopt;
        },
        clock);
    QString error;
    ASSERT_TRUE(responder.listen(QHostAddress::LocalHost, 0, &error)) << error.toStdString();
    const auto open = [&](const QString& from) {
        auto s = std::make_unique<QTcpSocket>();
        s->bind(QHostAddress(from), 0);
        s->connectToHost(QHostAddress::LocalHost, responder.port());
        EXPECT_TRUE(WaitFor([&] { return s->state() == QAbstractSocket::ConnectedState; }));
        s->write("GET /healthz HTTP/1.1\r\n"); // and never the rest
        return s;
    };
    const auto scrape = [&](const QString& from) {
        QTcpSocket s;
        s.bind(QHostAddress(from), 0);
        s.connectToHost(QHostAddress::LocalHost, responder.port());
        QByteArray reply;
        QObject::connect(&s, &QTcpSocket::readyRead, [&] { reply += s.readAll(); });
        QObject::connect(&s, &QTcpSocket::connected,
                         [&] { s.write("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n"); });
        WaitFor([&] { return s.state() == QAbstractSocket::UnconnectedState; }, 10000);
        return reply;
    };
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < HttpResponder::MaxExchanges; ++i)
        idle.push_back(open(QStringLiteral("127.0.0.%1").arg(20 + i % 8)));
    ASSERT_TRUE(WaitFor([&] { return responder.exchanges() > HttpResponder::MaxPerAddress; }));
    EXPECT_LE(responder.exchanges(), HttpResponder::MaxExchanges);
    struct Case {
        const char* who;
        QString from;
    };
    for (const Case& k : {Case{"from an idle address", QStringLiteral("127.0.0.20")},
                          Case{"from a fresh address", QStringLiteral("127.0.0.40")}})
        EXPECT_TRUE(scrape(k.from).startsWith("HTTP/1.1 200 ")) << k.who;

    ASSERT_GT(responder.exchanges(), 0);
    clock.advance(HttpResponder::HeaderDeadlineMs - 1);
    QCoreApplication::processEvents();
    EXPECT_GT(responder.exchanges(), 0) << "cut before the header deadline";
    clock.advance(1);
    EXPECT_EQ(responder.exchanges(), 0);
}

// However many notifications arrive, they cause at most one look at the events per gap.
TEST(ModerationNotices, ABurstOfNotificationsIsOneLook)
{
    SimulatedClock clock;
    QString error;
    auto storage = Storage::Open(QStringLiteral(":memory:"), &error);
    ASSERT_TRUE(storage) << error.toStdString();
    Moderation m(storage.get(), clock);
    ASSERT_TRUE(m.start(&error)) << error.toStdString();
    const int before = m.checks();
    for (int i = 0; i < 20000; ++i)
        m.notified();
    ASSERT_TRUE(WaitFor([&] { return m.checks() > before; }));
    EXPECT_EQ(m.checks(), before + 1);
    for (int i = 0; i < 20000; ++i)
        m.notified();
    clock.advance(Moderation::NotifyGapMs - 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(m.checks(), before + 1) << "a second look within the gap";
    clock.advance(1);
    EXPECT_EQ(m.checks(), before + 2);
}

// Seat leases go by the database's clock: a server whose own clock runs 45 s ahead still sees
// another server's lease in force. A server whose lease moved to another server sends its seat
// away at the next renewal.
TEST(SeatLeases, GoByTheDatabasesClockAndAMovedLeaseSendsTheSeatAway)
{
    ServerLog::SetEnabled(false);
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("players.db"));
    SimulatedClock onTime;
    SimulatedClock ahead;
    ahead.advance(45000);
    ServerOptions o;
    o.port = 0;
    o.botDelayMs = Never;
    o.database = db;
    GameServer one(o, onTime);
    GameServer two(o, ahead);
    QString error;
    ASSERT_TRUE(one.start(&error)) << error.toStdString();
    ASSERT_TRUE(two.start(&error)) << error.toStdString();
    ScriptedClient anna;
    ASSERT_TRUE(anna.connectTo(one.port()));
    anna.login("anna");
    ASSERT_EQ(anna.waitForCommand(18).U8(15), wire::LoginAccepted);
    ScriptedClient again;
    ASSERT_TRUE(again.connectTo(two.port()));
    again.login("anna");
    EXPECT_EQ(again.waitForCommand(18).U8(15), wire::LoginElsewhere);

    {
        QSqlDatabase other =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(db);
        ASSERT_TRUE(other.open());
        QSqlQuery q(other);
        ASSERT_TRUE(q.exec(QStringLiteral(
            "UPDATE seat_leases SET server_id = 'elsewhere' WHERE account = 'anna'")));
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    onTime.advance(ServerRegistry::HeartbeatMs);
    const Packet told = anna.waitFor([](const Packet& p) {
        const std::optional<wire::Chat> m = wire::DecodeChat(p);
        return m && m->seatFlag == 0 && m->text.contains(QStringLiteral("另一台服务器"));
    });
    EXPECT_EQ(told.CommandCode(), 19);
    EXPECT_TRUE(anna.waitForDisconnect());
}
