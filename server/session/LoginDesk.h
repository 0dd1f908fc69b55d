// The login desk: a login waits its turn (its address's throttle), its credential is checked
// against the stored hash (on the worker pool, at a rate all addresses share, in a bounded
// queue) and the verdict goes back to the server once. A credential stored with fewer
// iterations than asked for is stored afresh after its owner proved it. It touches no table.
#pragma once

#include "server/base/TokenBucket.h"
#include "server/loop/Clock.h"
#include "server/session/Accounts.h"
#include "server/session/Authentication.h"
#include "server/session/CredentialPool.h"
#include "server/session/LoginThrottle.h"
#include "server/session/Namespace.h"
#include "server/session/SessionBook.h"
#include "wire/ClientMessages.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace tolvane::server::storage
{
class Storage;
}

namespace tolvane::server::session
{

class LoginDesk : public QObject
{
    Q_OBJECT
public:
    struct Settings {
        int loginsPerSecond = 100;
        int hashThreads = 2;
        int hashIterations = 600000;
    };
    // The verdict on a login; renewHash when its stored hash is older than asked for.
    using Verdict = std::function<void(ClientConnection* connection, const wire::Login& request,
                                       const LoginVerdict& verdict, bool renewHash)>;
    // Too many logins at once: the peer is told the server is busy.
    using Busy = std::function<void(ClientConnection* connection, const wire::Login& request)>;

    // Waits and rates read the time from clock.
    LoginDesk(SessionBook& sessions, tolvane::server::loop::Clock& clock, const Settings& settings,
              Verdict verdict, Busy busy, QObject* parent = nullptr);
    ~LoginDesk() override;
    // The accounts' database, once open.
    void setStorage(Storage* storage) { storage_ = storage; }
    LoginThrottle& throttle() { return throttle_; }
    // The credential hashing pool, shared with sign-ups and credential changes.
    CredentialPool& pool() { return *hashing_; }
    // The credential an unknown account is checked against costs what most stored ones cost.
    void refreshStandIn();
    int standInIterations() const { return standIn_.iterations; }

    void begin(ClientConnection* connection, const wire::Login& request);
    // Stores account's credential afresh at the asked iterations, one at a time.
    void rehash(const QByteArray& account, const QByteArray& credential);

private:
    void check(ClientConnection* connection, const wire::Login& request);
    std::optional<CredentialCheck> credentialCheck(const QByteArray& account);

    SessionBook& sessions_;
    tolvane::server::loop::Clock& clock_;
    Settings settings_;
    Verdict verdict_;
    Busy busy_;
    Storage* storage_ = nullptr;
    LoginThrottle throttle_;
    TokenBucket budget_; // credential checks begun, from everyone
    std::unique_ptr<CredentialPool> hashing_;
    Accounts::Entry standIn_; // checked for an unknown account
    bool rehashing_ = false;
};

} // namespace tolvane::server::session
