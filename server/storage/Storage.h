// Where the server keeps players and accounts: one small interface, SQLite or PostgreSQL behind.
#pragma once

#include "server/storage/HandReplayRecord.h"
#include "server/storage/StorageRecords.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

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
    // Whether any account has a credential (then every login is checked).
    virtual std::optional<bool> hasCredentials(QString* error) = 0;
    // The iteration count most stored credentials use (the larger on a tie); 0 without any.
    virtual std::optional<int> commonIterations(QString* error) = 0;
    // Removes an account's credential; false without error when it had none.
    virtual bool removeCredential(const QByteArray& account, QString* error) = 0;

    // The operators' audit trail (tolvane-admin).
    virtual bool recordAdminAction(const AdminAction& action, QString* error) = 0;

    // Kept hands for replays (server/HandRecorder.h).
    virtual bool keepHandReplay(const HandReplayRecord& record, QString* error) = 0;
    // The account's kept hands, newest first, without their data.
    virtual std::optional<std::vector<HandReplayRecord>> handReplays(const QByteArray& account,
                                                                     int limit, QString* error) = 0;
    // Nothing (and no error) for an id that is not kept.
    virtual std::optional<HandReplayRecord> handReplay(std::int64_t id, bool* failed,
                                                       QString* error) = 0;
    // Deletes the hands that started before beforeMs; how many, or nothing on failure.
    virtual std::optional<int> removeHandReplaysBefore(std::int64_t beforeMs, QString* error) = 0;
};
