// Accepts connections, logs players in and seats them at tables.
#pragma once

#include "server/Accounts.h"
#include "server/Authentication.h"
#include "server/ConnectionLimits.h"
#include "server/GameTable.h"
#include "server/HandKeeper.h"
#include "server/LoginThrottle.h"
#include "server/PlayerProfile.h"
#include "server/ServerOptions.h"
#include "server/SessionBook.h"
#include "server/ThrottledLog.h"
#include "server/storage/Storage.h"
#include "wire/Packet.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QRandomGenerator>
#include <QTimer>
#include <memory>

class ClientConnection;
class Listener;
class Poller;

class GameServer : public QObject
{
    Q_OBJECT
public:
    explicit GameServer(const ServerOptions& options, QObject* parent = nullptr);
    ~GameServer() override;

    // Keeps players and accounts there; without it start() opens the options' database.
    void setStorage(std::unique_ptr<Storage> storage) { storage_ = std::move(storage); }
    // Opens the database if needed, imports the accounts file (if any) and listens. On failure
    // sets error.
    bool start(QString* error);
    QHostAddress address() const;
    quint16 port() const;
    int tableCount() const { return static_cast<int>(tables_.size()); }
    int connectionCount() const { return limits_.total(); }
    int acceptedCount() const { return accepted_; } // since start
    // The seat of account's lost connection waits for its reconnect login.
    bool awaitsReconnect(const QByteArray& account) const
    {
        return sessions_.heldTable(account) != nullptr;
    }
    const SessionBook& sessions() const { return sessions_; }

    static constexpr int LoginDeadlineMs = 30000;

signals:
    // A table was created (tests watch its packets).
    void tableCreated(GameTable* table);

private:
    void onAccepted(int fd);
    void onPacket(ClientConnection* connection, const wire::Packet& packet);
    void onClosed(ClientConnection* connection);
    void beginLogin(ClientConnection* connection, const wire::Login& request);
    void checkLogin(ClientConnection* connection, const wire::Login& request);
    void afterCheck(ClientConnection* connection, const wire::Login& request,
                    const LoginVerdict& verdict);
    std::optional<CredentialCheck> credentialCheck(const QByteArray& account);
    void seatNewcomer(ClientConnection* connection);
    void resumeSeat(ClientConnection* connection, quint16 token);
    void refuseLogin(ClientConnection* connection, int outcome, const QString& why);
    void refuseReconnect(ClientConnection* connection, const QString& why);
    GameTable* tableForNewcomer();
    void onHumanLeft(ClientConnection* connection);
    void onTableEmpty(GameTable* table);
    std::int64_t startCoins() const;

    ServerOptions options_;
    Listener* listener_;
    Poller* poller_; // every connection's reads and writes
    std::unique_ptr<Storage> storage_;
    HandKeeper keeper_;
    QRandomGenerator random_;
    int nextTableId_ = 1;
    QList<GameTable*> tables_;
    SessionBook sessions_;
    ConnectionLimits limits_;
    LoginThrottle throttle_;
    ThrottledLog refusalLog_; // connections refused by the limits
    int accepted_ = 0;
};
