// Accepts connections, logs players in and seats them at tables.
#pragma once

#include "server/Accounts.h"
#include "server/ConnectionLimits.h"
#include "server/GameTable.h"
#include "server/KnownPlayers.h"
#include "server/LoginThrottle.h"
#include "server/Packet.h"
#include "server/PlayerProfile.h"
#include "server/ServerOptions.h"
#include "server/ThrottledLog.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QRandomGenerator>
#include <QSet>
#include <QTimer>

class ClientConnection;
class QTcpServer;

class GameServer : public QObject
{
    Q_OBJECT
public:
    explicit GameServer(const ServerOptions& options, QObject* parent = nullptr);
    ~GameServer() override;

    // Loads the accounts file (if any) and listens. On failure sets error.
    bool start(QString* error);
    QHostAddress address() const;
    quint16 port() const;
    int tableCount() const { return static_cast<int>(tables_.size()); }
    int connectionCount() const { return limits_.total(); }
    int acceptedCount() const { return accepted_; } // since start
    int knownPlayerCount() const { return known_.size(); }

    static constexpr int LoginDeadlineMs = 30000;
    static constexpr int PruneIntervalMs = 60000;

signals:
    // A table was created (tests watch its packets).
    void tableCreated(GameTable* table);

private:
    void onNewConnection();
    void onPacket(ClientConnection* connection, const Packet& packet);
    void onClosed(ClientConnection* connection);
    void login(ClientConnection* connection, const Packet& packet);
    void loginNow(ClientConnection* connection, const Packet& packet);
    void refuse(ClientConnection* connection, int outcome, const QString& why);
    GameTable* tableForNewcomer();
    void onHumanLeft(ClientConnection* connection);
    void onTableEmpty(GameTable* table);

    ServerOptions options_;
    QTcpServer* listener_;
    Accounts accounts_;
    bool checkAccounts_ = false;
    QRandomGenerator random_;
    int nextTableId_ = 1;
    QList<GameTable*> tables_;
    QHash<ClientConnection*, GameTable*> seated_; // logged-in connections
    QHash<QByteArray, ClientConnection*> online_; // account -> its connection
    QHash<ClientConnection*, QByteArray> accountOf_;
    KnownPlayers known_; // profiles of humans seen lately
    ConnectionLimits limits_;
    LoginThrottle throttle_;
    QSet<ClientConnection*> loginHeld_; // logins waiting for the throttle
    ThrottledLog refusalLog_;           // connections refused by the limits
    QTimer pruneTimer_;
    int accepted_ = 0;
};
