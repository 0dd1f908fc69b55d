// The storage operations in SQL both back ends understand, over one Qt SQL connection.
#pragma once

#include "server/storage/Namespace.h"
#include "server/storage/Storage.h"

#include <QSqlDatabase>
#include <QVariantList>

class QSqlQuery;

namespace tolvane::server::storage
{

class SqlStorage : public Storage
{
public:
    ~SqlStorage() override;

    std::optional<PlayerRecord> loadPlayer(const PlayerRecord& fresh, QString* error) override;
    bool countLogin(const QByteArray& account, QString* error) override;
    bool applyHand(const std::vector<SeatChange>& changes, std::vector<PlayerRecord>* after,
                   QString* error, const HandRecord* record = nullptr) override;
    bool recordHand(const HandRecord& record, QString* error) override;
    bool recordDrop(const QByteArray& account, QString* error) override;
    std::optional<CredentialHash> credential(const QByteArray& account, bool* failed,
                                             QString* error) override;
    bool storeCredentials(const std::vector<std::pair<QByteArray, CredentialHash>>& entries,
                          QString* error) override;
    std::optional<CredentialImport>
    importCredentials(const std::vector<std::pair<QByteArray, CredentialHash>>& entries,
                      QString* error) override;
    std::optional<bool> hasCredentials(QString* error) override;
    std::optional<int> commonIterations(QString* error) override;
    bool removeCredential(const QByteArray& account, QString* error) override;
    std::optional<QList<QByteArray>> accountNames(QString* error) override;
    bool deleteAccount(const QByteArray& account, const QByteArray& placeholder,
                       QString* error) override;
    bool addInvites(const QStringList& codes, const QString& at, QString* error) override;
    std::optional<bool> useInvite(const QString& code, const QByteArray& account,
                                  QString* error) override;
    bool returnInvite(const QString& code, QString* error) override;
    bool recordAdminAction(const AdminAction& action, QString* error) override;
    std::optional<std::vector<AdminAction>> adminActions(QString* error) override;
    bool registerServer(const ServerEntry& entry, QString* error) override;
    bool unregisterServer(const QString& serverId, QString* error) override;
    std::optional<std::vector<ServerEntry>> servers(QString* error) override;
    std::optional<bool> acquireLease(const SeatLease& lease, std::int64_t forMs,
                                     QString* error) override;
    std::optional<QList<QByteArray>> renewLeases(const QString& serverId,
                                                 const QList<QByteArray>& accounts,
                                                 std::int64_t forMs, QString* error) override;
    bool releaseLease(const QByteArray& account, const QString& serverId, QString* error) override;
    std::optional<std::vector<SeatLease>> leases(std::int64_t nowMs, QString* error) override;
    std::optional<std::vector<PlayerRecord>> players(QString* error) override;
    bool setRestriction(const Restriction& restriction, QString* error) override;
    std::optional<bool> liftRestriction(const QByteArray& account, const QString& kind,
                                        std::int64_t nowMs, QString* error) override;
    std::optional<std::vector<Restriction>> restrictions(const QString& kind,
                                                         const QByteArray& account,
                                                         std::int64_t nowMs,
                                                         QString* error) override;
    bool postEvent(ModerationEvent& event, QString* error) override;
    std::optional<std::vector<ModerationEvent>> eventsAfter(std::int64_t id, int limit,
                                                            QString* error) override;
    std::optional<std::int64_t> lastEventId(QString* error) override;
    std::optional<bool> hadAccounts(QString* error) override;
    std::optional<bool> handStored(const QString& handId, QString* error) override;
    // Kept hands (SqlStorageReplays.cpp).
    bool keepHandReplay(const HandReplayRecord& record, QString* error,
                        qint64* storedBytes = nullptr) override;
    std::optional<std::vector<HandReplayRecord>> handReplays(const QByteArray& account, int limit,
                                                             QString* error) override;
    std::optional<HandReplayRecord> handReplay(std::int64_t id, bool* failed,
                                               QString* error) override;
    std::optional<int> removeHandReplaysBefore(std::int64_t beforeMs, QString* error) override;
    std::optional<int> removeHandReplaysBeyond(std::int64_t maxBytes, QString* error) override;

    // The migrations compiled in, by version 1..n.
    static QStringList Migrations();

protected:
    SqlStorage(const QString& driver, const QString& description);
    QSqlDatabase database() const;
    // Opens the connection (again, after it was lost) and sets it up.
    virtual bool openConnection(QString* error) = 0;
    // Starts a transaction that writes, holding off other writers where the back end needs it.
    virtual QStringList beginWrite() const = 0;
    // What else must be held while the schema is migrated.
    virtual QStringList lockSchema() const { return {}; }
    // A failed statement; a back end that loses its connection prepares to open it again.
    virtual void afterFailure() {}
    // Statements that tell the other servers' watchEvents of a posted event, in its transaction.
    virtual QStringList announceEvent() const { return {}; }
    // The audit row's user from the Unix user bound as "?": where the database knows who
    // connected, that too (the Unix side can be claimed, the database's role cannot).
    virtual QString auditUser() const { return QStringLiteral("?"); }
    // The database's own time now, in Unix milliseconds, as an SQL expression.
    virtual QString nowMsSql() const = 0;
    // Brings the schema up to date; for the subclass's Open.
    bool migrate(QString* error);
    QString description() const { return description_; }

private:
    bool run(QSqlQuery& query, const QString& sql, const QVariantList& values, QString* error);
    bool runAll(const QStringList& statements, QString* error);
    bool ensureOpen(QString* error);
    bool begin(QString* error);
    bool commit(QString* error);
    void rollback();
    bool insertHand(const HandRecord& record, QString* error);
    // Changes an account's row, if it has one.
    bool updateStored(const QString& sql, const QByteArray& account, QString* error);
    // Stores `record` as the account's row unless it has one.
    bool insertPlayer(const QByteArray& account, const PlayerRecord& record, QString* error);
    std::optional<PlayerRecord> select(const QByteArray& account, QString* error);
    // After a COMMIT whose outcome is unknown: whether the hand was kept, asked anew.
    bool keptDespite(const HandRecord* record, QString* error);

    QString connectionName_;
    QString description_;
};

} // namespace tolvane::server::storage
