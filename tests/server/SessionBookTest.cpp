// The session machine by its transitions: each case runs steps on a fresh book and roster (the
// roster changed first, as the tables do) and checks where every connection and the account's
// seat end up.
#include "server/session/SessionBook.h"

#include "server/session/Authentication.h"
#include "server/session/LoginAnswer.h"
#include "wire/ServerMessages.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace tolvane;
using namespace tolvane::server::session;

namespace
{

using Stage = Session::Stage;

// The book never dereferences them: distinct addresses are all it needs.
ClientConnection* Connection(int n)
{
    // Each n gets its own address, 16 apart from its neighbours, so two connection numbers never
    // compare equal. Tables start from another base, so for the small numbers used here a table
    // pointer never equals a connection pointer.
    return reinterpret_cast<ClientConnection*>(std::uintptr_t(0x1000 + 0x10 * n));
}
GameTable* Table(int n)
{
    return reinterpret_cast<GameTable*>(std::uintptr_t(0x9000 + 0x10 * n));
}

// One value per book call that Apply can make; open, leave and close return nothing, so Apply
// reports those steps as true.
enum class Op { Open, Authenticate, Seat, Hold, Resume, Rebind, Release, Leave, Close, Watch };

// A single call in a case; ok false marks an expected refusal, which Apply's result must match
// just as a success must.
struct Step {
    Op op;
    int connection;
    int other = 0; // the table for Seat and Release, the new connection for Rebind
    bool ok = true;
};

// The expected record of one connection after every step. As the cases show, a connection that
// left stays found as Gone until it is closed, while a hold or a close makes the book forget it.
struct Where {
    int connection;
    std::optional<Stage> stage; // none: the book has forgotten the connection
    int table = 0;              // where a seated one sits
};

// The two account-wide expectations are checked after the per-connection ones; a connection left
// out of after is not checked at all, as in the case with an empty list.
struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<Where> after;
    int seatedConnection; // 0: none
    int heldAt;           // 0: nothing held
};

// Every step acts for this one account, so the roster and the book are always asked about the same
// seat.
const QByteArray Ann = "ann";

constexpr quint16 Token = 7;

// Keeps the server's order: it first changes the roster as a table would, judged from the book's
// record before the step. It then makes the matching book call and returns its answer for
// comparison with the step's ok.
bool Apply(SessionBook& book, SeatRoster& roster, const Step& s)
{
    // What the table does before the server tells the book.
    const Session* session = book.find(Connection(s.connection));
    // Taken before any change, so hold, leave and close touch the roster only for a connection
    // that was seated when the step began.
    const bool seated = session && session->stage == Stage::Seated;
    switch (s.op) {
    // The roster gets a seat only when the book should allow it: an authenticated connection, and
    // neither a held seat nor a seated connection for the account. Otherwise only the book's
    // refusal is tested.
    case Op::Seat:
        if (session && session->stage == Stage::Authenticated && !roster.heldTable(Ann) &&
            !book.seatedConnection(Ann))
            roster.seat(Ann, Table(s.other), 0);
        break;
    case Op::Hold:
        if (seated)
            roster.hold(Ann, Token);
        break;
    case Op::Resume:
        roster.resume(Ann, Token);
        break;
    // Vacates a held seat at any table when other is 0, else only at that table. With the seat
    // held at table 1, a release naming table 2 leaves it held, so heldAt stays 1.
    case Op::Release:
        if (roster.heldTable(Ann) && (!s.other || roster.heldTable(Ann) == Table(s.other)))
            roster.vacate(Ann);
        break;
    // A connection whose seat was held has already been forgotten by the book, so its close leaves
    // the held seat in the roster.
    case Op::Leave:
    case Op::Close:
        if (seated)
            roster.vacate(Ann);
        break;
    default:
        break;
    }
    switch (s.op) {
    case Op::Open:
        book.open(Connection(s.connection));
        return true;
    case Op::Authenticate:
        return book.authenticate(Connection(s.connection), Ann);
    case Op::Seat:
        return book.seat(Connection(s.connection), Table(s.other));
    case Op::Hold:
        return book.hold(Connection(s.connection));
    case Op::Resume:
        return book.resume(Connection(s.connection));
    // Rebind passes the old connection first and the new one second; the roster is not touched,
    // since the seat itself does not move.
    case Op::Rebind:
        return book.rebind(Connection(s.connection), Connection(s.other));
    case Op::Release:
        return book.release(Ann);
    case Op::Leave:
        book.leave(Connection(s.connection));
        return true;
    case Op::Close:
        book.close(Connection(s.connection));
        return true;
    case Op::Watch:
        return book.watch(Connection(s.connection), Table(s.other));
    }
    return false;
}

// Connection 1 logs in as ann and sits at table 1.
const std::vector<Step> LoggedIn{{Op::Open, 1}, {Op::Authenticate, 1}, {Op::Seat, 1, 1}};

// Takes the prefix by value and appends to that copy, so the shared LoggedIn steps stay unchanged
// for every later case.
std::vector<Step> After(std::vector<Step> first, const std::vector<Step>& then)
{
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

} // namespace

TEST(SessionBook, TransitionsKeepOneRecordPerConnection)
{
    // Each case gives a name, its steps and the expected records, then the account's seated
    // connection and held table, with 0 meaning none.
    const std::vector<Case> cases{
        {"login", LoggedIn, {{1, Stage::Seated, 1}}, 1, 0},
        {"a connection cannot skip authentication",
         {{Op::Open, 1}, {Op::Seat, 1, 1, false}, {Op::Resume, 1, 0, false}},
         {{1, Stage::Connected}},
         0,
         0},
        {"duplicate login",
         After(LoggedIn,
               {{Op::Open, 2}, {Op::Authenticate, 2}, {Op::Seat, 2, 2, false}, {Op::Leave, 2}}),
         {{1, Stage::Seated, 1}, {2, Stage::Gone}},
         1,
         0},
        {"drop", After(LoggedIn, {{Op::Hold, 1}}), {{1, std::nullopt}}, 0, 1},
        {"the lost connection's close keeps the seat held",
         After(LoggedIn, {{Op::Hold, 1}, {Op::Close, 1}, {Op::Hold, 1, 0, false}}),
         {{1, std::nullopt}},
         0,
         1},
        {"reconnect in grace",
         After(LoggedIn, {{Op::Hold, 1}, {Op::Open, 2}, {Op::Authenticate, 2}, {Op::Resume, 2}}),
         {{2, Stage::Seated, 1}},
         2,
         0},
        {"reconnect after grace",
         After(LoggedIn, {{Op::Hold, 1},
                          {Op::Release, 0, 1},
                          {Op::Open, 2},
                          {Op::Authenticate, 2},
                          {Op::Resume, 2, 0, false},
                          {Op::Leave, 2}}),
         {{2, Stage::Gone}},
         0,
         0},
        {"refused reconnect: nothing held",
         {{Op::Open, 2},
          {Op::Authenticate, 2},
          {Op::Resume, 2, 0, false},
          {Op::Leave, 2},
          {Op::Close, 2}},
         {{2, std::nullopt}},
         0,
         0},
        {"another table does not give the seat up",
         After(LoggedIn, {{Op::Hold, 1}, {Op::Release, 0, 2, false}}),
         {},
         0,
         1},
        {"a fresh login waits until the held seat is given up",
         After(LoggedIn, {{Op::Hold, 1},
                          {Op::Open, 2},
                          {Op::Authenticate, 2},
                          {Op::Seat, 2, 2, false},
                          {Op::Release, 0, 0},
                          {Op::Seat, 2, 2}}),
         {{2, Stage::Seated, 2}},
         2,
         0},
        {"rebind hands the seat over; the old close changes nothing",
         After(LoggedIn,
               {{Op::Open, 2}, {Op::Authenticate, 2}, {Op::Rebind, 1, 2}, {Op::Close, 1}}),
         {{1, std::nullopt}, {2, Stage::Seated, 1}},
         2,
         0},
        {"rebind needs a seated old connection and an authenticated new one",
         After(LoggedIn, {{Op::Open, 2},
                          {Op::Rebind, 1, 2, false},
                          {Op::Hold, 1},
                          {Op::Authenticate, 2},
                          {Op::Rebind, 1, 2, false}}),
         {{2, Stage::Authenticated}},
         0,
         1},
        {"a player may watch another table at once; watching holds no seat",
         After(LoggedIn, {{Op::Open, 2},
                          {Op::Authenticate, 2},
                          {Op::Watch, 2, 2},
                          {Op::Seat, 2, 2, false},
                          {Op::Open, 3},
                          {Op::Watch, 3, 2, false}}),
         {{1, Stage::Seated, 1}, {2, Stage::Watching, 2}, {3, Stage::Connected}},
         1,
         0},
        {"leaving a seat forgets the account",
         After(LoggedIn, {{Op::Leave, 1}, {Op::Hold, 1, 0, false}}),
         {{1, Stage::Gone}},
         0,
         0},
    };
    // A new roster and book per case, so no seat or record carries from one case into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeatRoster roster;
        SessionBook book(roster);
        for (std::size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_EQ(Apply(book, roster, c.steps[i]), c.steps[i].ok) << "step " << i;
        for (const Where& w : c.after) {
            const Session* s = book.find(Connection(w.connection));
            // Presence is checked first; an assertion failure here returns from the whole test, so
            // the cases after it are not run.
            ASSERT_EQ(s != nullptr, w.stage.has_value()) << "connection " << w.connection;
            if (!s)
                continue;
            EXPECT_EQ(int(s->stage), int(*w.stage)) << "connection " << w.connection;
            // With no expected table the record's table must be null, so a record that kept an old
            // table fails here.
            EXPECT_EQ(s->table, w.table ? Table(w.table) : nullptr)
                << "connection " << w.connection;
        }
        EXPECT_EQ(book.seatedConnection(Ann),
                  c.seatedConnection ? Connection(c.seatedConnection) : nullptr);
        EXPECT_EQ(book.heldTable(Ann), c.heldAt ? Table(c.heldAt) : nullptr);
    }
}

TEST(SessionBook, ListsATablesWatchersUntilTheyLeaveOrClose)
{
    SeatRoster roster;
    SessionBook book(roster);
    // Connections 1 and 2 watch table 1 and connection 3 watches table 2, giving the counts 2, 2
    // and 3 below.
    for (int n = 1; n <= 3; ++n) {
        book.open(Connection(n));
        ASSERT_TRUE(book.authenticate(Connection(n), "w" + QByteArray::number(n)));
        ASSERT_TRUE(book.watch(Connection(n), Table(n == 3 ? 2 : 1)));
    }
    EXPECT_EQ(book.watchers(Table(1)).size(), 2);
    EXPECT_EQ(book.watcherCount(Table(1)), 2);
    EXPECT_EQ(book.watcherCount(), 3);
    book.leave(Connection(1));
    book.close(Connection(2));
    // A watcher that left and then closes is not taken off twice.
    book.close(Connection(1));
    book.leave(Connection(3));
    // After its leave the connection is Gone, so even the table it just watched refuses it.
    EXPECT_FALSE(book.watch(Connection(3), Table(2))) << "gone, not authenticated";
    book.open(Connection(4));
    ASSERT_TRUE(book.authenticate(Connection(4), "w4"));
    // A new watcher at table 2 shows the list holds only current watchers: connection 4 alone.
    ASSERT_TRUE(book.watch(Connection(4), Table(2)));
    EXPECT_TRUE(book.watchers(Table(1)).isEmpty());
    EXPECT_EQ(book.watcherCount(Table(1)), 0);
    EXPECT_EQ(book.watchers(Table(2)), QList<ClientConnection*>{Connection(4)});
    EXPECT_EQ(book.watcherCount(Table(2)), 1);
    EXPECT_EQ(book.watcherCount(), 1);
    EXPECT_EQ(book.count(Stage::Watching), 1);
}

TEST(Authenticate, DecidesFromTheRequestAndWhatIsStored)
{
    const Accounts::Entry ann = Accounts::MakeEntry("right", 1000);
    const Accounts::Entry standIn = Accounts::MakeEntry("no such account", 1000);
    struct Row {
        const char* account;
        const char* credential;
        bool required;
        bool known;
        bool accepted;
    };
    // With no accounts stored, the last four rows bring the right credential and are refused for
    // their account names alone.
    const Row rows[] = {
        {"ann", "right", true, true, true},
        {"ann", "wrong", true, true, false},
        {"ann", "", true, true, false},
        {"ann", "no such account", true, false, false}, // the stand-in never lets anyone in
        {"ann", "anything", false, false, true},        // no accounts stored
        {"robot7", "right", false, false, false},
        {"", "right", false, false, false},
        {"a b", "right", false, false, false},
        {"seventeen-bytes-x", "right", false, false, false},
    };
    for (const Row& r : rows) {
        wire::Login login;
        login.account = r.account;
        login.credential = r.credential;
        CredentialCheck check;
        check.required = r.required;
        if (r.known)
            check.stored = ann;
        check.standIn = standIn;
        const LoginVerdict v = Authenticate(login, check);
        EXPECT_EQ(v.accepted, r.accepted) << r.account << " / " << r.credential;
        EXPECT_EQ(v.why.isEmpty(), r.accepted) << r.account;
    }
}

// The hash is standard PBKDF2-HMAC-SHA256 (RFC 7914, section 11: "passwd", "salt", one
// iteration), so credentials stored by earlier versions still match.
TEST(Accounts, DeriveTheStandardPbkdf2)
{
    const Accounts::Entry rfc{
        1, "salt",
        QByteArray::fromHex("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc")};
    EXPECT_TRUE(Accounts::Matches(rfc, "passwd"));
    EXPECT_FALSE(Accounts::Matches(rfc, "passwe"));
    EXPECT_FALSE(Accounts::Matches(Accounts::StandIn(1000), ""));
}

TEST(LoginAnswer, OnePacketPerKindAndOutcome)
{
    // Timeout limit 3 and 15 turn seconds come back in every login result; the web address comes
    // back only where a row says so.
    const LoginTerms terms{3, 15, "http://x/"};
    struct Row {
        LoginKind kind;
        int outcome;
        bool reconnectResult; // 29 rather than 18
        bool withUrl;
    };
    const Row rows[] = {
        {LoginKind::Login, wire::LoginAccepted, false, true},
        {LoginKind::Login, wire::LoginRefused, false, false},
        {LoginKind::Login, wire::LoginStartFailed, false, false},
        {LoginKind::Watch, wire::LoginAccepted, false, true},
        {LoginKind::Watch, wire::LoginStartFailed, false, false},
        {LoginKind::SeatChoice, wire::LoginAccepted, false, false},
        {LoginKind::SeatChoice, wire::LoginRefused, false, false},
        {LoginKind::Reconnect, wire::LoginAccepted, true, false},
        {LoginKind::Reconnect, wire::LoginRefused, true, false},
        {LoginKind::Reconnect, wire::LoginStartFailed, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << int(r.kind) << " / " << r.outcome);
        const wire::Packet p = LoginAnswer(r.kind, r.outcome, terms);
        // Reconnect answers decode only as reconnect results; every other kind decodes as a login
        // result carrying the terms.
        if (r.reconnectResult) {
            const auto m = wire::DecodeReconnectResult(p);
            ASSERT_TRUE(m);
            // The reconnect result carries 1 for acceptance and 2 for both a refusal and a failed
            // start.
            EXPECT_EQ(m->outcome, r.outcome == wire::LoginAccepted ? 1 : 2);
            continue;
        }
        const auto m = wire::DecodeLoginResult(p);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->outcome, r.outcome);
        EXPECT_EQ(m->timeoutLimit, 3);
        EXPECT_EQ(m->turnSeconds, 15);
        // The web address goes with accepted Login and Watch answers only; an accepted seat choice
        // carries none.
        EXPECT_EQ(m->webUrl, r.withUrl ? QStringLiteral("http://x/") : QString());
    }
}
