// The hall's 注册, 修改密码 and 删除账号 against the real server in this process, over TLS with
// the server's key pinned as a self-signed server's players do: the forms' checks, then each
// request as the hall sends it, and what the plain port says.
#include "TestCertificates.h"
#include "TestWait.h"
#include "hall/AccountClient.h"
#include "hall/AccountDialog.h"
#include "platform/TlsTrust.h"
#include "server/GameServer.h"
#include "server/base/ServerLog.h"

#include <QSslCertificate>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tolvane;
using wire::AccountOutcome;
using wire::AccountRequestKind;
using Fields = hall::AccountDialog::Fields;

namespace
{

// What the hall's account client hears for one request: the answer, or why it failed.
struct Heard {
    // Set only when the client's answered signal fires; stays empty when the request fails.
    std::optional<wire::AccountAnswer> answer;
    // Set only when the failed signal fires, so it is empty whenever an answer came.
    QString failure;
};

// Sends one request and spins the event loop until the client either answers or fails, for up to
// 20 s. The two lambdas capture this frame's locals by reference, and the same client is asked
// several times in a row. That is why both connections are cut before returning: a late signal
// would otherwise write into a frame that no longer exists.
Heard AskThroughTheHall(hall::AccountClient& client, quint16 port,
                        const wire::AccountRequest& request)
{
    Heard heard;
    // Either signal sets this, so the wait ends on the first outcome.
    bool done = false;
    const QMetaObject::Connection a =
        QObject::connect(&client, &hall::AccountClient::answered,
                         [&](const wire::AccountAnswer& x) { heard.answer = x, done = true; });
    const QMetaObject::Connection f =
        QObject::connect(&client, &hall::AccountClient::failed, [&](const QString& why) {
            heard.failure = why;
            done = true;
        });
    // If ask refuses, neither signal fires, the wait times out, and the caller gets a Heard with
    // no answer and no failure.
    EXPECT_TRUE(client.ask(QStringLiteral("127.0.0.1"), port, request));
    EXPECT_TRUE(WaitFor([&] { return done; }, 20000));
    QObject::disconnect(a);
    QObject::disconnect(f);
    return heard;
}

} // namespace

// The forms refuse before anything is sent, each saying which field.
TEST(AccountForms, CheckTheFieldsBeforeSending)
{
    // Each case holds one kind and its form fields. For sign-up, the fifth field is the code; for
    // deletion, the sixth field is the confirmation that the unconfirmed case leaves out.
    const struct {
        const char* what;
        AccountRequestKind kind;
        Fields fields;
        const char* says; // empty: the request is made
    } cases[] = {
        {"sign-up", AccountRequestKind::SignUp, {"小明", "secret1", {}, "secret1", "CODE"}, ""},
        {"no name", AccountRequestKind::SignUp, {"", "secret1", {}, "secret1"}, "用户名"},
        {"name too long",
         AccountRequestKind::SignUp,
         {"一二三四五六七八九", "secret1", {}, "secret1"},
         "16"},
        {"typed twice differently",
         AccountRequestKind::SignUp,
         {"ann", "secret1", {}, "secret2"},
         "不一致"},
        {"a credential no client sends",
         AccountRequestKind::SignUp,
         {"ann", "密码密码", {}, "密码密码"},
         "英文"},
        {"change", AccountRequestKind::ChangeCredential, {"ann", "old", "newer1", "newer1"}, ""},
        {"new one typed twice differently",
         AccountRequestKind::ChangeCredential,
         {"ann", "old", "newer1", "newer2"},
         "新密码"},
        {"deletion unconfirmed", AccountRequestKind::Delete, {"ann", "old"}, "确认删除"},
        {"deletion", AccountRequestKind::Delete, {"ann", "old", {}, {}, {}, true}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString why;
        const std::optional<wire::AccountRequest> r =
            hall::AccountDialog::Request(c.kind, c.fields, &why);
        // An empty says means the form must produce a request; any other value means it must
        // refuse.
        EXPECT_EQ(r.has_value(), *c.says == 0) << why.toStdString();
        // QString::contains of an empty string is true, so the accepted cases only check that a
        // request was made.
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.says))) << why.toStdString();
    }
}

TEST(AccountEndToEnd, SignUpChangeAndDeleteFromTheHallOverTls)
{
    server::base::ServerLog::SetEnabled(false);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TestCertificates authority(dir.path());
    const TestCertificates::Issued issued = authority.issue(QStringLiteral("game"));
    ASSERT_TRUE(authority.ok());
    server::ops::ServerOptions o;
    // Port 0 lets the server bind any free port; the test reads the bound ports back through
    // port() and tlsPort().
    o.port = 0;
    o.tlsPort = 0;
    o.tlsCertificate = issued.certificate;
    o.tlsKey = issued.key;
    // The database starts empty on each run, so the first sign-up below meets no existing name.
    o.database = QStringLiteral(":memory:");
    o.hashIterations = 1000;
    o.signUp = server::session::SignUpMode::Open;
    server::GameServer server(o);
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();

    // A self-signed server's players pin its key.
    const QString pin =
        platform::TlsTrust::PinOf(QSslCertificate::fromPath(issued.certificate).value(0));
    hall::AccountClient secure;
    secure.setTls(*platform::TlsTrust::Parse(pin));
    // Runs the same form checks as the dialog. A refusal is recorded as a test failure, but a
    // default request is still returned so the later steps can run.
    auto request = [](AccountRequestKind kind, const Fields& f) {
        QString why;
        const std::optional<wire::AccountRequest> r = hall::AccountDialog::Request(kind, f, &why);
        EXPECT_TRUE(r) << why.toStdString();
        return r.value_or(wire::AccountRequest{});
    };

    const wire::AccountRequest signUp =
        request(AccountRequestKind::SignUp, {"xiaoming", "secret1", {}, "secret1"});
    Heard h = AskThroughTheHall(secure, server.tlsPort(), signUp);
    ASSERT_TRUE(h.answer) << h.failure.toStdString();
    EXPECT_EQ(h.answer->outcome, AccountOutcome::Done) << h.answer->text.toStdString();
    // The same sign-up again: the name is now taken, so the server answers BadName instead of
    // failing the connection.
    h = AskThroughTheHall(secure, server.tlsPort(), signUp);
    ASSERT_TRUE(h.answer);
    EXPECT_EQ(h.answer->outcome, AccountOutcome::BadName);
    EXPECT_TRUE(h.answer->text.contains(QStringLiteral("已被使用")))
        << h.answer->text.toStdString();

    // Changes the credential from secret1 to secret2. The deletion then logs in with secret2,
    // which shows the change was stored.
    h = AskThroughTheHall(secure, server.tlsPort(),
                          request(AccountRequestKind::ChangeCredential,
                                  {"xiaoming", "secret1", "secret2", "secret2"}));
    ASSERT_TRUE(h.answer);
    EXPECT_EQ(h.answer->outcome, AccountOutcome::Done) << h.answer->text.toStdString();
    h = AskThroughTheHall(
        secure, server.tlsPort(),
        request(AccountRequestKind::Delete, {"xiaoming", "secret2", {}, {}, {}, true}));
    ASSERT_TRUE(h.answer);
    EXPECT_EQ(h.answer->outcome, AccountOutcome::Done) << h.answer->text.toStdString();

    // The plain port says why, in words the hall shows.
    hall::AccountClient plain;
    // This client has no TLS set up and asks the plain port. The server still gives an answer,
    // NeedsTls, instead of a failure.
    h = AskThroughTheHall(plain, server.port(), signUp);
    ASSERT_TRUE(h.answer) << h.failure.toStdString();
    EXPECT_EQ(h.answer->outcome, AccountOutcome::NeedsTls);
    EXPECT_TRUE(h.answer->text.contains(QStringLiteral("TLS")));
}
