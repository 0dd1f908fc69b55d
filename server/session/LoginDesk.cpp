#include "server/session/LoginDesk.h"

#include "server/base/ClientConnection.h"
#include "server/base/ServerLog.h"
#include "server/loop/OneShot.h"
#include "server/session/Namespace.h"
#include "server/storage/Storage.h"

#include <QPointer>
#include <algorithm>

namespace tolvane::server::session
{

LoginDesk::LoginDesk(SessionBook& sessions, tolvane::server::loop::Clock& clock,
                     const Settings& settings, Verdict verdict, Busy busy, QObject* parent)
    : QObject(parent), sessions_(sessions), clock_(clock), settings_(settings),
      verdict_(std::move(verdict)), busy_(std::move(busy)),
      budget_(std::max(1, 1000 / settings.loginsPerSecond), settings.loginsPerSecond),
      hashing_(std::make_unique<CredentialPool>(settings.hashThreads)),
      standIn_(Accounts::StandIn(settings.hashIterations))
{
}

LoginDesk::~LoginDesk() = default;

// After failed logins from its address a login waits its turn on a timer, so guessing from one
// host neither runs quickly nor holds up anyone else.
void LoginDesk::begin(ClientConnection* connection, const wire::Login& request)
{
    const qint64 wait = throttle_.reserve(connection->address(), request.account, clock_.nowMs());
    if (wait <= 0)
        return check(connection, request);
    sessions_.setChecking(connection, true);
    tolvane::server::loop::OneShot::Start(clock_, wait, connection, [this, connection, request] {
        sessions_.setChecking(connection, false);
        if (connection->isOpen())
            check(connection, request);
    });
}

// What Authenticate needs to know of the account; nothing when the accounts cannot be read.
// While the database holds no account, any credential is accepted.
std::optional<CredentialCheck> LoginDesk::credentialCheck(const QByteArray& account)
{
    QString error;
    const std::optional<bool> checking = storage_->hasCredentials(&error);
    bool failed = false;
    const std::optional<CredentialHash> stored =
        checking.value_or(false) ? storage_->credential(account, &failed, &error) : std::nullopt;
    if (!checking || failed) {
        ServerLog::Write(error);
        return std::nullopt;
    }
    CredentialCheck check;
    check.required = *checking;
    if (stored)
        check.stored = Accounts::Entry{stored->iterations, stored->salt, stored->hash};
    check.standIn = standIn_;
    return check;
}

void LoginDesk::refreshStandIn()
{
    QString error;
    const std::optional<int> common = storage_ ? storage_->commonIterations(&error) : 0;
    if (!common) {
        ServerLog::Write(error);
        return;
    }
    const int iterations = *common > 0 ? *common : settings_.hashIterations;
    if (iterations != standIn_.iterations)
        standIn_ = Accounts::StandIn(iterations);
}

// The hash is derived on a worker; meanwhile the connection is read no further. Hashes begin
// at a rate all addresses share, and wait in a bounded queue: past either, the peer is told the
// server is busy. A server without accounts hashes nothing and limits nothing here.
void LoginDesk::check(ClientConnection* connection, const wire::Login& request)
{
    const std::optional<CredentialCheck> check =
        IsAcceptableAccount(request.account) ? credentialCheck(request.account) : CredentialCheck{};
    if (!check)
        return verdict_(connection, request,
                        {false, QStringLiteral("accounts cannot be read"), true}, false);
    if (!check->required || !IsAcceptableAccount(request.account))
        return verdict_(connection, request, Authenticate(request, *check),
                        false); // nothing to hash
    if (!throttle_.mayCheck(connection->address(), clock_.nowMs()) || !budget_.take(clock_.nowMs()))
        return busy_(connection, request);
    const bool outdated = check->stored && check->stored->iterations < settings_.hashIterations;
    const QPointer<ClientConnection> guard(connection);
    sessions_.setChecking(connection, true);
    const bool queued = hashing_->check(
        request, *check, this, [this, guard, request, outdated](const LoginVerdict& verdict) {
            if (!guard || !guard->isOpen())
                return;
            sessions_.setChecking(guard, false);
            verdict_(guard, request, verdict, outdated);
        });
    if (!queued) {
        sessions_.setChecking(connection, false);
        return busy_(connection, request);
    }
    // The wait is the server's now; the bounded queue bounds what waits.
    connection->stopLoginDeadline();
}

// A credential stored with fewer iterations than asked for now is stored afresh once its owner
// has proved it.
// One at a time, so that renewing never keeps logins waiting: an account left out is renewed
// at a later login.
void LoginDesk::rehash(const QByteArray& account, const QByteArray& credential)
{
    if (rehashing_)
        return;
    rehashing_ = hashing_->derive(
        credential, settings_.hashIterations, this, [this, account](const Accounts::Entry& e) {
            rehashing_ = false;
            QString error;
            if (!storage_->storeCredentials({{account, {e.iterations, e.salt, e.hash}}}, &error)) {
                ServerLog::Write(error);
                return;
            }
            ServerLog::Write(QStringLiteral("%1: credential rehashed, %2 iterations")
                                 .arg(QString::fromLatin1(account))
                                 .arg(e.iterations));
            refreshStandIn();
        });
}

} // namespace tolvane::server::session
