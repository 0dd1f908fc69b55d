// Accepts connections, logs players in and seats them at tables.
#pragma once

#include "server/Namespace.h"
#include "server/base/ThrottledLog.h"
#include "server/base/TokenBucket.h"
#include "server/cluster/Moderation.h"
#include "server/cluster/SeatChoices.h"
#include "server/cluster/ServerRegistry.h"
#include "server/loop/Clock.h"
#include "server/ops/ServerOptions.h"
#include "server/session/Accounts.h"
#include "server/session/AddressRate.h"
#include "server/session/Authentication.h"
#include "server/session/ConnectionLimits.h"
#include "server/session/CredentialPool.h"
#include "server/session/LoginAnswer.h"
#include "server/session/LoginDesk.h"
#include "server/session/LoginThrottle.h"
#include "server/session/SessionBook.h"
#include "server/session/SignUpDesk.h"
#include "server/session/TableWatchers.h"
#include "server/storage/Storage.h"
#include "server/table/GameTable.h"
#include "server/table/HandJournal.h"
#include "server/table/HandKeeper.h"
#include "server/table/PlayerProfile.h"
#include "wire/AccountMessages.h"
#include "wire/Packet.h"
#include "wire/WatchMessages.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QRandomGenerator>
#include <QSet>
#include <QTimer>
#include <memory>

namespace tolvane::server::base
{
class ClientConnection;
}
namespace tolvane::server::base
{
class Listener;
class TlsContext;
} // namespace tolvane::server::base
namespace tolvane::server::loop
{
class Poller;
}

namespace tolvane::server
{

class GameServer : public QObject
{
    Q_OBJECT
public:
    // Table lists answered before a login, per address: this many at once, then one per interval.
    static constexpr int TableListBurst = 20;
    static constexpr int TableListIntervalMs = 250;
    // Every deadline and limit of the server reads the time from clock.
    explicit GameServer(
        const ServerOptions& options,
        tolvane::server::loop::Clock& clock = tolvane::server::loop::Clock::Steady(),
        QObject* parent = nullptr);
    ~GameServer() override;
    tolvane::server::loop::Clock& clock() const { return clock_; }

    // Keeps players and accounts there; without it start() opens the options' database.
    void setStorage(std::unique_ptr<Storage> storage) { storage_ = std::move(storage); }
    // Listens, then opens the database if needed and imports the accounts file (if any). On
    // failure sets error.
    bool start(QString* error);
    QHostAddress address() const;
    // The plain port, or with --port none the TLS port.
    quint16 port() const;
    quint16 tlsPort() const; // 0: none
    int tableCount() const { return static_cast<int>(tables_.size()); }
    int connectionCount() const { return limits_.total(); }
    int acceptedCount() const { return accepted_; } // since start
    // The seat of account's lost connection waits for its reconnect login.
    bool awaitsReconnect(const QByteArray& account) const
    {
        return sessions_.heldTable(account) != nullptr;
    }
    const SessionBook& sessions() const { return sessions_; }
    const QList<GameTable*>& tables() const { return tables_; }
    // Names this server in the audit trail: --server-id, else HOST:PORT.
    QString serverId() const;
    // Whether the database answered a query within the last HealthCacheMs (for the health check).
    static constexpr qint64 HealthCacheMs = 1000;
    bool databaseAnswers();
    // Whether the last StoreFailuresUnhealthy hands could not be stored (the health check): a
    // full disk or a read-only database voids every hand while queries still answer.
    static constexpr int StoreFailuresUnhealthy = 3;
    bool storesFailing() const { return failedStoresInARow_ >= StoreFailuresUnhealthy; }
    int failedStoresInARow() const { return failedStoresInARow_; }

    // A stop begins: the listening socket closes and connections neither seated nor watching go.
    void stopAccepting();
    // The table's watchers are told text (a game-over notice) and let go.
    void endWatching(GameTable* table, const QString& text) { watchers_.tableClosing(table, text); }
    bool accepting() const { return accepting_; }
    // After a failed start: whether the database was what failed.
    bool storageFailed() const { return storageFailed_; }
    // A reload: takes the keys that may change while running (limits, chat burst, stake for
    // new hands, accounts file, the TLS certificate and key). False, with why, when the accounts
    // file cannot be imported or the certificate read (the one in use then stays).
    bool reconfigure(const ServerOptions& options, QString* error);
    // The TLS certificate and key read again from their files (renewed in place); false, with
    // why, when they cannot be, and the ones in use stay.
    bool reloadTls(QString* error);

    // This server's tables as the hall lists them (the answer to a table-list request).
    std::vector<wire::TableListEntry> tableList() const;
    // The whole answer, this server's tables and the others', encoded: built at most once a
    // second however often the hall asks.
    static constexpr std::int64_t TableListAnswerMs = 1000;
    const std::vector<wire::Packet>& tableListAnswer();
    const TableWatchers& watchers() const { return watchers_; }

    // What checking an unknown account's credential costs: the count most accounts use.
    int standInIterations() const { return desk_.standInIterations(); }

signals:
    // A table was created (tests watch its packets).
    void tableCreated(GameTable* table);

private:
    void onAccepted(int fd, bool tls);
    // A plain client on the TLS port: told so in the clear, then closed.
    void refusePlain(ClientConnection* connection);
    bool listen(QString* error);
    void onPacket(ClientConnection* connection, const wire::Packet& packet);
    void onClosing(ClientConnection* connection);
    void onClosed(ClientConnection* connection);
    void sendTableList(ClientConnection* connection);
    void afterCheck(ClientConnection* connection, const wire::Login& request,
                    const LoginVerdict& verdict, bool renewHash = false);
    bool seatNewcomer(ClientConnection* connection);
    bool resumeSeat(ClientConnection* connection, quint16 token);
    bool watchTable(ClientConnection* connection, std::uint32_t tableId);
    // A login refused: its kind, the outcome it is told (Busy: the server is, which counts
    // against nobody) and why, for the log.
    struct Refusal {
        static constexpr int Busy = -1;
        LoginKind kind = LoginKind::Login;
        int outcome = 0;
        QString why;
        // The metrics' word for it (tolvane_logins_total's result); none: the kind's refusal.
        const char* reason = nullptr;
        QByteArray account; // the account a refused credential was for; else the session's
    };
    void refuse(ClientConnection* connection, const Refusal& refusal);
    LoginTerms loginTerms() const;
    bool openStorage(QString* error);
    bool importAccounts(QString* error);
    void recordVoid(const GameTable* table, int hand, const QString& reason);
    GameTable* tableForNewcomer();
    GameTable* createTable(int id);
    // Where this server journals its hands in play; empty for none.
    QString journalDirectory() const;
    // Before any connection is taken: the hands a crash left in the journal go on.
    bool resumeJournaledHands(QString* error);
    // Several servers: a resumed seat keeps its lease, unless another server seated it meanwhile.
    void keepResumedLeases();
    void onHumanLeft(ClientConnection* connection);
    void onTableEmpty(GameTable* table);
    std::int64_t startCoins() const;
    // Several servers on one database: the registry, leases and moderation.
    bool joinDatabase(QString* error);
    void describe(ServerEntry& entry) const;
    // The tables of the database's other servers, for the table list (as of their heartbeats).
    std::vector<wire::TableListEntry> otherServersTables() const;
    void sendAway(const QByteArray& account, const QString& line, const QString& why);
    // Refused (and said why) when the account is banned or seated at another server.
    bool mayTakeSeat(ClientConnection* connection, const QByteArray& account);
    // The hall's seat choice, once its credential is checked: kept for the account's login.
    void keepSeatChoice(ClientConnection* connection, std::uint32_t tableId);
    // The hall's account question, its credential checked: the account's PlayerInfo, then closed.
    void answerProfile(ClientConnection* connection);
    // The record a first login stores for the account.
    PlayerRecord freshRecord(const QByteArray& account) const;
    // The table the account chose lately, while it has room; else nothing.
    GameTable* chosenTable(const QByteArray& account);

    // Accounts players keep themselves (GameServerAccounts.cpp): a sign-up, or a change or
    // deletion once the login desk has checked the credential.
    void accountRequest(ClientConnection* connection, const wire::AccountRequest& request);
    void afterAccountCheck(ClientConnection* connection, const wire::AccountRequest& request,
                           const LoginVerdict& verdict);
    void storeChangedCredential(ClientConnection* connection, const QByteArray& account,
                                const Accounts::Entry& entry);
    void deleteAccount(ClientConnection* connection, const QByteArray& account);
    // The answer, then the connection closes.
    void answerAccount(ClientConnection* connection, const wire::AccountAnswer& answer);
    SignUpDesk::Settings signUpSettings() const;

    ServerOptions options_;
    tolvane::server::loop::Clock& clock_;
    Listener* listener_;
    Listener* tlsListener_;
    std::unique_ptr<TlsContext> tls_;       // the TLS port's certificate, when there is one
    tolvane::server::loop::Poller* poller_; // every connection's reads and writes
    std::unique_ptr<Storage> storage_;
    HandKeeper keeper_;
    std::unique_ptr<HandJournal> journal_;
    QRandomGenerator random_;
    int nextTableId_ = 1;
    QList<GameTable*> tables_;
    SeatRoster roster_; // who sits where, and the seats held for lost connections
    SessionBook sessions_{roster_};
    TableWatchers watchers_{sessions_, options_.maxWatchers, clock_};
    ConnectionLimits limits_;
    // Table lists before a login: one per connection, and so many per address.
    AddressRate tableLists_{TableListIntervalMs, TableListBurst};
    LoginDesk desk_;          // throttle → credential pool → verdict
    ThrottledLog refusalLog_; // connections refused by the limits
    // Connections come and go as fast as peers like: their lines are throttled too.
    ThrottledLog connectionLog_{20, 200};
    int accepted_ = 0;
    bool accepting_ = true;
    bool storageFailed_ = false;
    qint64 healthAskedMs_ = -1;
    bool healthAnswered_ = false;
    std::unique_ptr<ServerRegistry> registry_;
    std::unique_ptr<Moderation> moderation_;
    SeatChoices seatChoices_;
    QHash<const ClientConnection*, std::uint32_t> choosing_; // seat choices being checked
    QSet<const ClientConnection*> asking_;                   // account questions being checked
    std::vector<wire::Packet> tableListAnswer_;
    std::int64_t tableListBuiltMs_ = 0;
    int failedStoresInARow_ = 0;
    SignUpDesk signUps_;
    // Credential changes and deletions whose credential is being checked.
    QHash<const ClientConnection*, wire::AccountRequest> accountRequests_;
};

} // namespace tolvane::server
