// Accounts players make themselves: the mode (open, by invitation, closed), the limits per
// address and overall, the name rules and the invite, then the credential hashed on the same
// pool as logins and stored. The answer goes back once, through the caller's function.
#pragma once

#include "server/loop/Clock.h"
#include "server/session/CredentialPool.h"
#include "server/session/Namespace.h"
#include "server/session/SignUpMode.h"
#include "wire/AccountMessages.h"

#include <QHash>
#include <QObject>
#include <deque>
#include <functional>

namespace tolvane::server::storage
{
class Storage;
}
namespace tolvane::server::base
{
class ClientConnection;
}

namespace tolvane::server::session
{

class SignUpDesk : public QObject
{
    Q_OBJECT
public:
    struct Settings {
        SignUpMode mode = SignUpMode::Closed;
        bool plain = false; // taken on an unencrypted connection too
        int perAddressHour = 3;
        int perMinute = 30;
        int hashIterations = 600000;
    };
    using Answer = std::function<void(ClientConnection*, const wire::AccountAnswer&)>;

    SignUpDesk(tolvane::server::loop::Clock& clock, Answer answer, QObject* parent = nullptr);
    void setStorage(Storage* storage) { storage_ = storage; }
    void setPool(CredentialPool* pool) { pool_ = pool; }
    void setSettings(const Settings& settings) { settings_ = settings; }
    const Settings& settings() const { return settings_; }

    // Whether this connection may make account requests at all; when not, the refusal.
    std::optional<wire::AccountAnswer> refusesConnection(const ClientConnection* connection) const;
    void signUp(ClientConnection* connection, const wire::AccountRequest& request);

    static constexpr int MinCredentialBytes = 6;
    // The credential's refusal, in words for the player; empty when it may be stored.
    static QString CredentialProblem(const QByteArray& credential);

private:
    // Counts a sign-up against the address and everyone, unless either is at its limit.
    bool takeAllowance(const QString& address);
    void store(ClientConnection* connection, const QByteArray& account, const QString& invite,
               const Accounts::Entry& entry);

    tolvane::server::loop::Clock& clock_;
    Answer answer_;
    Storage* storage_ = nullptr;
    CredentialPool* pool_ = nullptr;
    Settings settings_;
    QHash<QString, std::deque<qint64>> byAddress_; // sign-ups in the last hour, per address
    std::deque<qint64> overall_;                   // sign-ups in the last minute
};

} // namespace tolvane::server::session
