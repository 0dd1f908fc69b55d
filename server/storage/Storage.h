// Where the server keeps players and accounts: one small interface, SQLite or PostgreSQL behind.
#pragma once

#include "server/storage/HandReplayRecord.h"
#include "server/storage/Namespace.h"
#include "server/storage/StorageRecords.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tolvane::server::storage
{

class Storage
{
public:
    virtual ~Storage();

    // Opens "postgresql://…" (or "postgres://…") or else a SQLite file (":memory:" keeps nothing),
    // creating or migrating the schema. Fails on a database it cannot open or whose schema is
    // newer than this program.
    static std::unique_ptr<Storage> Open(const QString& target, QString* error);
    // The schema version this program creates and understands.
    static int SchemaVersion();
    // The target with any password hidden, for messages and the log.
    static QString Describe(const QString& target);
    // Whether opening the target would find a database rather than make one: a SQLite file that
    // exists (PostgreSQL databases are made by their administrator, never by us).
    static bool Exists(const QString& target);
    // Told of every statement run, with its time and whether it failed; the server counts them.
    // One for the process, on the thread that uses the storage.
    using QueryObserver = std::function<void(double seconds, bool ok)>;
    static void SetQueryObserver(QueryObserver observer);

    // The stored record, or `fresh` for an account without one. Writes nothing: a player gets a
    // row only with its first finished hand, so names that never play cannot fill the database.
    virtual std::optional<PlayerRecord> loadPlayer(const PlayerRecord& fresh, QString* error) = 0;
    // Counts a login of a stored player; one without a row has nothing to count.
    virtual bool countLogin(const QByteArray& account, QString* error) = 0;
    // One transaction: every seat's change or none, with the hand's audit row when given. An
    // account without a row is first stored as its change's `start`, or fails without one.
    // `after` receives the stored records in the order of `changes`.
    virtual bool applyHand(const std::vector<SeatChange>& changes, std::vector<PlayerRecord>* after,
                           QString* error, const HandRecord* record = nullptr) = 0;
    // An audit row alone: a voided hand, or one that changed nobody's coins.
    virtual bool recordHand(const HandRecord& record, QString* error) = 0;
    // Counts a drop of a stored player. One without a row has finished no hand: the drop voided
    // its hand (the audit row names it) and nothing else is kept, lest drops fill the database.
    virtual bool recordDrop(const QByteArray& account, QString* error) = 0;

    // Nothing (and no error) for an account without a credential.
    virtual std::optional<CredentialHash> credential(const QByteArray& account, bool* failed,
                                                     QString* error) = 0;
    // Adds or replaces credentials, all in one transaction.
    virtual bool storeCredentials(const std::vector<std::pair<QByteArray, CredentialHash>>& entries,
                                  QString* error) = 0;
    // The accounts file's lines the database has never had, in one transaction; what the
    // database holds otherwise is kept (see CredentialImport).
    virtual std::optional<CredentialImport>
    importCredentials(const std::vector<std::pair<QByteArray, CredentialHash>>& entries,
                      QString* error) = 0;
    // Whether logins are checked: any account has a credential, or the database once had one.
    virtual std::optional<bool> hasCredentials(QString* error) = 0;
    // The iteration count most stored credentials use (the larger on a tie); 0 without any.
    virtual std::optional<int> commonIterations(QString* error) = 0;
    // Removes an account's credential; false without error when it had none.
    virtual bool removeCredential(const QByteArray& account, QString* error) = 0;
    // Every account with a credential.
    virtual std::optional<QList<QByteArray>> accountNames(QString* error) = 0;
    // One transaction: the account's credential, player row, restrictions and lease go; its
    // audit rows and kept hands name `placeholder` instead. False without error when it had no
    // credential.
    virtual bool deleteAccount(const QByteArray& account, const QByteArray& placeholder,
                               QString* error) = 0;
    // Sign-up by invitation: new codes (made at `at`), and one used up for `account`. Nothing
    // on failure; false when the code is unknown or used.
    virtual bool addInvites(const QStringList& codes, const QString& at, QString* error) = 0;
    virtual std::optional<bool> useInvite(const QString& code, const QByteArray& account,
                                          QString* error) = 0;
    // A used invite back to unused (its sign-up could not be stored).
    virtual bool returnInvite(const QString& code, QString* error) = 0;

    // The operators' audit trail (tolvane-admin).
    virtual bool recordAdminAction(const AdminAction& action, QString* error) = 0;
    // The whole trail, oldest first.
    virtual std::optional<std::vector<AdminAction>> adminActions(QString* error) = 0;

    // Several servers on one database. Times are Unix milliseconds of the caller's clock.
    // The registry: adds or refreshes this server's row (its heartbeat).
    virtual bool registerServer(const ServerEntry& entry, QString* error) = 0;
    // Its row and its leases go (a server that stops).
    virtual bool unregisterServer(const QString& serverId, QString* error) = 0;
    virtual std::optional<std::vector<ServerEntry>> servers(QString* error) = 0;
    // Leases run on the database's clock, never a server's own: servers whose clocks disagree
    // still agree on who holds a seat.
    // Takes the account's lease for forMs (lease.expiresMs is not read) unless another server's
    // is in force; nothing on failure.
    virtual std::optional<bool> acquireLease(const SeatLease& lease, std::int64_t forMs,
                                             QString* error) = 0;
    // This server's leases of `accounts` last forMs more; its others go. Returns those of
    // `accounts` whose lease is another server's now: their seats are no longer this server's.
    virtual std::optional<QList<QByteArray>> renewLeases(const QString& serverId,
                                                         const QList<QByteArray>& accounts,
                                                         std::int64_t forMs, QString* error) = 0;
    virtual bool releaseLease(const QByteArray& account, const QString& serverId,
                              QString* error) = 0;
    virtual std::optional<std::vector<SeatLease>> leases(std::int64_t nowMs, QString* error) = 0;
    // Every stored player, by account.
    virtual std::optional<std::vector<PlayerRecord>> players(QString* error) = 0;

    // Moderation: bans and mutes, and what every server acts on.
    virtual bool setRestriction(const Restriction& restriction, QString* error) = 0;
    // Whether there was one in force to lift.
    virtual std::optional<bool> liftRestriction(const QByteArray& account, const QString& kind,
                                                std::int64_t nowMs, QString* error) = 0;
    // In force at nowMs: of one kind (every account when account is empty).
    virtual std::optional<std::vector<Restriction>> restrictions(const QString& kind,
                                                                 const QByteArray& account,
                                                                 std::int64_t nowMs,
                                                                 QString* error) = 0;
    // Gives the event the next id.
    virtual bool postEvent(ModerationEvent& event, QString* error) = 0;
    // After id, oldest first; at most `limit`.
    virtual std::optional<std::vector<ModerationEvent>> eventsAfter(std::int64_t id, int limit,
                                                                    QString* error) = 0;
    virtual std::optional<std::int64_t> lastEventId(QString* error) = 0;
    // Whether accounts were ever stored (then an empty accounts table lets nobody in).
    virtual std::optional<bool> hadAccounts(QString* error) = 0;
    // Whether a hand of this id is stored.
    virtual std::optional<bool> handStored(const QString& handId, QString* error) = 0;
    // Calls back (on the caller's thread) when another process posts an event; true when the
    // back end can (PostgreSQL), else the caller looks itself.
    virtual bool watchEvents(std::function<void()> onEvent)
    {
        (void)onEvent;
        return false;
    }
    // Kept hands for replays (server/HandRecorder.h).
    // Stored compressed (HandFilePacking); storedBytes: what that took.
    virtual bool keepHandReplay(const HandReplayRecord& record, QString* error,
                                qint64* storedBytes = nullptr) = 0;
    // The account's kept hands, newest first, without their data.
    virtual std::optional<std::vector<HandReplayRecord>> handReplays(const QByteArray& account,
                                                                     int limit, QString* error) = 0;
    // Nothing (and no error) for an id that is not kept.
    virtual std::optional<HandReplayRecord> handReplay(std::int64_t id, bool* failed,
                                                       QString* error) = 0;
    // Deletes the hands that started before beforeMs; how many, or nothing on failure.
    virtual std::optional<int> removeHandReplaysBefore(std::int64_t beforeMs, QString* error) = 0;
    // Deletes the oldest hands until those left take at most maxBytes as stored; how many.
    virtual std::optional<int> removeHandReplaysBeyond(std::int64_t maxBytes, QString* error) = 0;

protected:
    static QueryObserver& Observer();
};

} // namespace tolvane::server::storage
