// GameServer's part in accounts players keep themselves: a sign-up goes to the sign-up desk; a
// credential change or a deletion is checked by the login desk like a login (its throttle, the
// shared rate, the hashing pool), then done here.
#include "server/GameServer.h"
#include "server/base/ClientConnection.h"
#include "server/base/MetricsRegistry.h"
#include "server/base/ServerLog.h"
#include "server/session/AccountName.h"

#include <QPointer>

namespace tolvane::server
{

// The brace list fills SignUpDesk::Settings in its declared field order, so a new or reordered
// field there needs the same change here; every value is read from options_ on each call, so a
// reconfigure reaches the next sign-up.
SignUpDesk::Settings GameServer::signUpSettings() const
{
    return {options_.signUp, options_.signUpPlain, options_.signUpsPerAddressHour,
            options_.signUpsPerMinute, options_.hashIterations};
}

// Each account outcome decided in this file ends here: a refusal goes to the connection's
// throttled log, the session is dropped before the answer is queued, and the close waits for the
// flush so the peer still receives the answer.
void GameServer::answerAccount(ClientConnection* connection, const wire::AccountAnswer& answer)
{
    if (answer.outcome != wire::AccountOutcome::Done)
        connection->logIgnored(QStringLiteral("account request refused: %1").arg(answer.text));
    sessions_.leave(connection);
    connection->send(wire::EncodeAccountAnswer(answer));
    connection->closeAfterFlush();
}

void GameServer::accountRequest(ClientConnection* connection, const wire::AccountRequest& request)
{
    using wire::AccountOutcome;
    using wire::AccountRequestKind;
    // Applies to every kind, including changes and deletions, before any hashing is spent on the
    // request.
    if (const std::optional<wire::AccountAnswer> refusal = signUps_.refusesConnection(connection))
        return answerAccount(connection, *refusal);
    switch (request.kind) {
    // The sign-up desk takes over from here; marking the session as checking covers the wait for
    // the hashing.
    case AccountRequestKind::SignUp:
        // The hashing is the server's wait now, not the peer's.
        connection->stopLoginDeadline();
        sessions_.setChecking(connection, true);
        return signUps_.signUp(connection, request);
    case AccountRequestKind::ChangeCredential:
        // The new credential (request.second) is vetted before the old one is checked, so a bad
        // new credential costs no hashing. Only an empty reason lets the change fall through to
        // the shared check.
        if (const QString why = SignUpDesk::CredentialProblem(request.second); !why.isEmpty())
            return answerAccount(connection, {AccountOutcome::BadCredential, why});
        [[fallthrough]];
    case AccountRequestKind::Delete:
        // Kept under the connection while the login desk checks the credential. The desk gets the
        // account and the current credential as if for a login.
        accountRequests_.insert(connection, request);
        desk_.begin(connection, {request.account, request.credential, false, {}});
        return;
    }
    // Reached only for a kind the switch does not name.
    answerAccount(connection, {AccountOutcome::Refused, QStringLiteral("无法识别的账号请求。")});
}

void GameServer::afterAccountCheck(ClientConnection* connection,
                                   const wire::AccountRequest& request, const LoginVerdict& verdict)
{
    using wire::AccountOutcome;
    const char* what =
        request.kind == wire::AccountRequestKind::Delete ? "deletion" : "credential change";
    // While no account is stored any credential passes a login; a change or deletion needs a
    // stored one all the same.
    QString error;
    bool failed = false;
    // The stored credential is only looked up once the desk accepted. Here failed marks a storage
    // error, as against an account with no stored credential.
    const bool stored = verdict.accepted && storage_->credential(request.account, &failed, &error);
    // A storage error or an unavailable desk answers Failed and is not counted against the address
    // or account in the throttle.
    if (failed || verdict.unavailable) {
        if (failed)
            ServerLog::Write(error);
        return answerAccount(connection, {AccountOutcome::Failed,
                                          QStringLiteral("服务器暂时无法办理，请稍后再试。")});
    }
    // A wrong credential, or none stored, counts as a failed attempt for both the address and the
    // account, like a failed login.
    if (!stored) {
        MetricsRegistry::Global().add("tolvane_account_changes_total", "refused");
        desk_.throttle().failed(connection->address(), request.account, clock_.nowMs());
        connection->logIgnored(
            QStringLiteral("%1 refused: %2").arg(QLatin1String(what), verdict.why));
        return answerAccount(connection,
                             {AccountOutcome::Refused, QStringLiteral("用户名或密码错误。")});
    }
    // Records the success with the throttle for this address and account before the request goes
    // on.
    desk_.throttle().succeeded(connection->address(), request.account);
    if (request.kind == wire::AccountRequestKind::Delete)
        return deleteAccount(connection, request.account);
    // Hashing the new credential runs in the pool. The QPointer turns null if the connection is
    // destroyed meanwhile, and the callback also skips a connection that has closed.
    const QPointer<ClientConnection> guard(connection);
    sessions_.setChecking(connection, true);
    // False when the pool does not queue the job; the peer is then told to retry, and nothing is
    // stored.
    const bool queued =
        desk_.pool().derive(request.second, options_.hashIterations, this,
                            [this, guard, account = request.account](const Accounts::Entry& e) {
                                if (guard && guard->isOpen())
                                    storeChangedCredential(guard, account, e);
                            });
    if (!queued)
        answerAccount(connection,
                      {AccountOutcome::Failed, QStringLiteral("服务器繁忙，请稍后再试。")});
}

void GameServer::storeChangedCredential(ClientConnection* connection, const QByteArray& account,
                                        const Accounts::Entry& e)
{
    QString error;
    // A single entry maps the account to the freshly derived iterations, salt and hash.
    if (!storage_->storeCredentials({{account, {e.iterations, e.salt, e.hash}}}, &error)) {
        ServerLog::Write(error);
        return answerAccount(connection, {wire::AccountOutcome::Failed,
                                          QStringLiteral("服务器暂时无法办理，请稍后再试。")});
    }
    MetricsRegistry::Global().add("tolvane_account_changes_total", "changed");
    // The account is logged only as hex.
    ServerLog::Write(QStringLiteral("%1: credential of %2 changed")
                         .arg(connection->peer(), QString::fromLatin1(account.toHex())));
    answerAccount(connection, {wire::AccountOutcome::Done, QStringLiteral("密码已修改。")});
}

void GameServer::deleteAccount(ClientConnection* connection, const QByteArray& account)
{
    // A seat held or taken here would outlive its account.
    if (sessions_.seatedConnection(account) || sessions_.heldTable(account))
        return answerAccount(connection, {wire::AccountOutcome::Refused,
                                          QStringLiteral("请先离开牌桌，再删除账号。")});
    // A space is in no account's name, so the placeholder can never be signed up.
    const QByteArray placeholder =
        AccountName::Bytes(QStringLiteral("已删除 ")) +
        QByteArray::number(QRandomGenerator::global()->bounded(1u << 24), 16);
    QString error;
    // A false result with an empty error is read as no such account and answered like a wrong
    // credential; a non-empty error is a storage fault and answers Failed.
    if (!storage_->deleteAccount(account, placeholder, &error)) {
        if (!error.isEmpty())
            ServerLog::Write(error);
        return answerAccount(
            connection,
            {error.isEmpty() ? wire::AccountOutcome::Refused : wire::AccountOutcome::Failed,
             error.isEmpty() ? QStringLiteral("用户名或密码错误。")
                             : QStringLiteral("服务器暂时无法办理，请稍后再试。")});
    }
    MetricsRegistry::Global().add("tolvane_account_changes_total", "deleted");
    ServerLog::Write(QStringLiteral("%1: an account was deleted").arg(connection->peer()));
    answerAccount(connection, {wire::AccountOutcome::Done, QStringLiteral("账号已删除。")});
}

} // namespace tolvane::server
