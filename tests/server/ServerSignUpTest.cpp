// Accounts players keep themselves, through the real server over TLS: a sign-up, a credential
// change and a deletion as the hall asks for them, what each mode and port refuses, and the
// per-address limit.
#include "ScriptedClient.h"
#include "TestCertificates.h"
#include "TestWait.h"
#include "server/GameServer.h"
#include "server/base/ServerLog.h"
#include "server/loop/SimulatedClock.h"
#include "server/storage/Storage.h"
#include "wire/AccountMessages.h"
#include "wire/Text.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace tolvane;
using namespace tolvane::server;
using namespace tolvane::server::base;
using namespace tolvane::server::loop;
using wire::AccountOutcome;
using wire::AccountRequestKind;

class ServerSignUp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ServerLog::SetEnabled(false);
        ASSERT_TRUE(dir_.isValid());
        authority_ = std::make_unique<TestCertificates>(dir_.path());
        issued_ = authority_->issue(QStringLiteral("signup"));
        ASSERT_TRUE(authority_->ok());
    }

    ServerOptions Options() const
    {
        ServerOptions o;
        o.port = 0;
        o.tlsPort = 0;
        o.tlsCertificate = issued_.certificate;
        o.tlsKey = issued_.key;
        o.botDelayMs = Never;
        o.turnSeconds = 200;
        o.seed = 5;
        o.hashIterations = 1000; // the cost is not what is tested
        o.signUp = SignUpMode::Open;
        o.reconnectGraceSeconds = 0; // a player who goes leaves the table at once
        return o;
    }

    void Start(const ServerOptions& o, Clock& clock = Clock::Steady())
    {
        QString error;
        std::unique_ptr<Storage> storage = Storage::Open(QStringLiteral(":memory:"), &error);
        ASSERT_TRUE(storage) << error.toStdString();
        storage_ = storage.get();
        server_ = std::make_unique<GameServer>(o, clock);
        server_->setStorage(std::move(storage));
        ASSERT_TRUE(server_->start(&error)) << error.toStdString();
    }

    // One request on a connection of its own, as the hall makes it; the answer, and the
    // connection closed after it.
    // Plain requests may come from another loopback address.
    wire::AccountAnswer Ask(const wire::AccountRequest& request, bool encrypted = true,
                            const QString& from = {})
    {
        ScriptedClient c;
        const bool up = encrypted ? c.connectEncrypted(server_->tlsPort(), authority_->trusting())
                                  : c.connectTo(server_->port(), 5000, from);
        EXPECT_TRUE(up);
        c.send(*wire::EncodeAccountRequest(request));
        const std::optional<wire::AccountAnswer> answer =
            wire::DecodeAccountAnswer(c.waitForCommand(wire::CmdAccountAnswer));
        EXPECT_TRUE(answer);
        EXPECT_TRUE(c.waitForDisconnect());
        return answer.value_or(wire::AccountAnswer{AccountOutcome::Failed, {}});
    }
    wire::AccountAnswer SignUp(const QString& name, const QByteArray& credential,
                               const QByteArray& invite = {}, bool encrypted = true)
    {
        return Ask({AccountRequestKind::SignUp, wire::EncodeAnsi(name), credential, invite},
                   encrypted);
    }

    // The login's outcome (1 accepted); then the player is gone from the table again.
    int LogIn(const QString& name, const QByteArray& credential)
    {
        ScriptedClient c;
        EXPECT_TRUE(c.connectEncrypted(server_->tlsPort(), authority_->trusting()));
        c.login(wire::EncodeAnsi(name), credential);
        const int outcome = c.waitForCommand(wire::CmdLoginResult).U8(15);
        c.drop();
        const QByteArray account = wire::EncodeAnsi(name);
        EXPECT_TRUE(WaitFor([&] {
            return !server_->sessions().seatedConnection(account) &&
                   !server_->awaitsReconnect(account);
        }));
        return outcome;
    }

    QTemporaryDir dir_;
    std::unique_ptr<TestCertificates> authority_;
    TestCertificates::Issued issued_;
    Storage* storage_ = nullptr; // the server's
    SimulatedClock clock_;       // outlives the server
    std::unique_ptr<GameServer> server_;
};

// A player's whole life: signs up and plays, changes the credential (the old one then fails),
// deletes the account; the name's look-alikes are taken meanwhile, a name the game client could
// not send is refused, and a wrong credential changes nothing.
TEST_F(ServerSignUp, SignUpChangeAndDeleteOverTls)
{
    Start(Options());
    const QString name = QStringLiteral("Ann.Lee");
    EXPECT_EQ(SignUp(name, "first1").outcome, AccountOutcome::Done);
    EXPECT_EQ(LogIn(name, "first1"), wire::LoginAccepted);

    const wire::AccountAnswer twin = SignUp(QStringLiteral("ａｎｎ.ＬＥＥ"), "other1");
    EXPECT_EQ(twin.outcome, AccountOutcome::BadName);
    EXPECT_FALSE(twin.text.isEmpty());
    EXPECT_EQ(SignUp(QStringLiteral("robot7"), "other1").outcome, AccountOutcome::BadName);
    const wire::AccountAnswer chinese = SignUp(QStringLiteral("小明"), "other1");
    EXPECT_EQ(chinese.outcome, AccountOutcome::BadName);
    EXPECT_TRUE(chinese.text.contains(QStringLiteral("英文"))) << chinese.text.toStdString();
    EXPECT_EQ(SignUp(QStringLiteral("bob"), "short").outcome, AccountOutcome::BadCredential);

    const QByteArray account = wire::EncodeAnsi(name);
    EXPECT_EQ(Ask({AccountRequestKind::ChangeCredential, account, "wrong1", "second2"}).outcome,
              AccountOutcome::Refused);
    EXPECT_EQ(Ask({AccountRequestKind::ChangeCredential, account, "first1", "second2"}).outcome,
              AccountOutcome::Done);
    EXPECT_EQ(LogIn(name, "first1"), wire::LoginRefused);
    EXPECT_EQ(LogIn(name, "second2"), wire::LoginAccepted);

    EXPECT_EQ(Ask({AccountRequestKind::Delete, account, "first1", {}}).outcome,
              AccountOutcome::Refused);
    {
        // Not while the account sits at a table.
        ScriptedClient seated;
        ASSERT_TRUE(seated.connectEncrypted(server_->tlsPort(), authority_->trusting()));
        seated.login(account, "second2");
        ASSERT_EQ(seated.waitForCommand(wire::CmdLoginResult).U8(15), wire::LoginAccepted);
        const wire::AccountAnswer busy = Ask({AccountRequestKind::Delete, account, "second2", {}});
        EXPECT_EQ(busy.outcome, AccountOutcome::Refused);
        EXPECT_TRUE(busy.text.contains(QStringLiteral("牌桌"))) << busy.text.toStdString();
        seated.drop();
        ASSERT_TRUE(WaitFor([&] { return !server_->sessions().seatedConnection(account); }));
    }
    EXPECT_EQ(Ask({AccountRequestKind::Delete, account, "second2", {}}).outcome,
              AccountOutcome::Done);
    EXPECT_EQ(LogIn(name, "second2"), wire::LoginRefused);
    QString error;
    EXPECT_FALSE(storage_->accountNames(&error)->contains(account));
    // The name is free again.
    EXPECT_EQ(SignUp(name, "third3").outcome, AccountOutcome::Done);
}

// What the mode, the port and the invite let through; a refused sign-up stores nothing.
TEST_F(ServerSignUp, TheModeAndThePortDecide)
{
    const struct {
        const char* what;
        SignUpMode mode;
        bool plainAllowed;
        bool encrypted;
        QByteArray invite;
        AccountOutcome outcome;
    } cases[] = {
        {"closed by default", SignUpMode::Closed, false, true, {}, AccountOutcome::Closed},
        {"plain port", SignUpMode::Open, false, false, {}, AccountOutcome::NeedsTls},
        {"plain port allowed", SignUpMode::Open, true, false, {}, AccountOutcome::Done},
        {"invite missing", SignUpMode::Invite, false, true, {}, AccountOutcome::BadInvite},
        {"invite unknown", SignUpMode::Invite, false, true, "NOPE", AccountOutcome::BadInvite},
        {"invite", SignUpMode::Invite, false, true, "GOOD1", AccountOutcome::Done},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ServerOptions o = Options();
        o.signUp = c.mode;
        o.signUpPlain = c.plainAllowed;
        Start(o);
        QString error;
        ASSERT_TRUE(storage_->addInvites({QStringLiteral("GOOD1")}, QStringLiteral("now"), &error));
        EXPECT_EQ(SignUp(QStringLiteral("anna"), "secret1", c.invite, c.encrypted).outcome,
                  c.outcome);
        EXPECT_EQ(storage_->accountNames(&error)->size(), c.outcome == AccountOutcome::Done);
    }
    // An invite is used once.
    EXPECT_EQ(SignUp(QStringLiteral("bert"), "secret1", "GOOD1").outcome,
              AccountOutcome::BadInvite);
}

// Sign-ups from one address are counted per hour: past the limit the next waits for the hour,
// a name refused for its rules costs nothing, and other limits stay apart.
TEST_F(ServerSignUp, OneAddressSignsUpAFewTimesAnHour)
{
    ServerOptions o = Options();
    o.signUpsPerAddressHour = 2;
    Start(o, clock_);
    EXPECT_EQ(SignUp(QStringLiteral("robot1"), "secret1").outcome, AccountOutcome::BadName);
    EXPECT_EQ(SignUp(QStringLiteral("anna"), "secret1").outcome, AccountOutcome::Done);
    EXPECT_EQ(SignUp(QStringLiteral("bert"), "secret1").outcome, AccountOutcome::Done);
    const wire::AccountAnswer third = SignUp(QStringLiteral("carl"), "secret1");
    EXPECT_EQ(third.outcome, AccountOutcome::TooMany);
    EXPECT_FALSE(third.text.isEmpty());
    clock_.advance(3600 * 1000);
    EXPECT_EQ(SignUp(QStringLiteral("carl"), "secret1").outcome, AccountOutcome::Done);
}

// Sign-ups from everyone together are counted per minute: addresses of their own do not help.
TEST_F(ServerSignUp, EveryoneTogetherSignsUpAFewTimesAMinute)
{
    ServerOptions o = Options();
    o.signUpsPerMinute = 2;
    o.signUpPlain = true; // a plain connection can come from any loopback address
    Start(o, clock_);
    const auto from = [this](const char* name, const char* address) {
        return Ask({AccountRequestKind::SignUp, name, "secret1", {}}, false,
                   QString::fromLatin1(address))
            .outcome;
    };
    EXPECT_EQ(from("anna", "127.0.0.2"), AccountOutcome::Done);
    EXPECT_EQ(from("bert", "127.0.0.3"), AccountOutcome::Done);
    EXPECT_EQ(from("carl", "127.0.0.4"), AccountOutcome::TooMany);
    clock_.advance(60 * 1000);
    EXPECT_EQ(from("carl", "127.0.0.4"), AccountOutcome::Done);
}
