/*
 * Implements Storage over one named Qt SQL connection, leaving the dialect to subclass hooks:
 * openConnection, beginWrite, lockSchema, nowMsSql, announceEvent, auditUser and afterFailure.
 * Every statement goes through run, which binds values by position, reports the time taken to the
 * query observer and, on failure, writes the error and calls afterFailure. Writes that span
 * several statements follow begin, the statements, then commit, with rollback wherever a step
 * fails. Reads and single updates call ensureOpen first, so a closed connection is reopened on
 * demand. The constructor registers the connection under a name unique to the instance, and the
 * destructor closes and removes it.
 */
#include "server/storage/SqlStorage.h"

#include "server/storage/Namespace.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <numeric>

namespace tolvane::server::storage
{

namespace
{

// The order here is what RecordFrom reads by index and what insertPlayer binds in, so a column
// added or moved must change all three.
const QString PlayerColumns =
    QStringLiteral("account, nickname, avatar, sex, region, title, coins, score_points, credit, "
                   "logins, drops, wins, losses, hands");

// Accounts are bound as text: SQLite would store a QByteArray as a blob that no text matches.
QVariant Text(const QByteArray& account)
{
    // Latin-1 maps each byte to one character, so toLatin1 gives back the same bytes when reading.
    return QString::fromLatin1(account);
}

PlayerRecord RecordFrom(const QSqlQuery& q)
{
    PlayerRecord r;
    // Indices 0 to 13 follow PlayerColumns' order.
    r.account = q.value(0).toString().toLatin1();
    r.nickname = q.value(1).toString();
    r.avatar = q.value(2).toString().toLatin1();
    r.sex = q.value(3).toInt();
    r.region = q.value(4).toString();
    r.title = q.value(5).toString();
    r.coins = q.value(6).toLongLong();
    r.scorePoints = q.value(7).toLongLong();
    r.credit = q.value(8).toLongLong();
    r.logins = q.value(9).toInt();
    r.drops = q.value(10).toInt();
    r.wins = q.value(11).toInt();
    r.losses = q.value(12).toInt();
    r.hands = q.value(13).toInt();
    return r;
}

// A null QString binds as NULL; an empty text is what is meant.
QVariant NotNull(const QString& text)
{
    // A null text becomes an empty string, so optional fields are stored as '' rather than NULL.
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

// Migration files hold plain statements, each ending with ';' at the end of a line.
QStringList Statements(const QByteArray& script)
{
    // Blank lines and lines starting with "--" are skipped; other lines gather until one ends with
    // ';'. "CREATE TABLE a (\n x INT\n);\n-- note\nINSERT INTO a VALUES (1);" gives two statements
    // without their ';'.
    QStringList out;
    QString current;
    for (const QString& line : QString::fromUtf8(script).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QStringLiteral("--")))
            continue;
        current += line + QLatin1Char('\n');
        // A ';' in the middle of a line does not split, only one at its end.
        if (trimmed.endsWith(QLatin1Char(';'))) {
            out << current.trimmed().chopped(1);
            current.clear();
        }
    }
    // Trailing text with no closing ';' is still run, as a last statement.
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

int NextConnectionNumber()
{
    // Starts at 1 and only grows, so no two storages in one process share a connection name.
    static int next = 0;
    return ++next;
}

} // namespace

SqlStorage::SqlStorage(const QString& driver, const QString& description)
    : connectionName_(QStringLiteral("tolvane-storage-%1").arg(NextConnectionNumber())),
      description_(description)
{
    // Registration only; opening is left to openConnection.
    QSqlDatabase::addDatabase(driver, connectionName_);
}

SqlStorage::~SqlStorage()
{
    {
        // The inner scope drops this handle before removeDatabase, which Qt warns about while a
        // handle to the connection still exists.
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
}

QSqlDatabase SqlStorage::database() const
{
    // false: fetching the handle never opens it; ensureOpen and openConnection do.
    return QSqlDatabase::database(connectionName_, false);
}

QStringList SqlStorage::Migrations()
{
    QStringList out;
    const QDir dir(QStringLiteral(":/storage/migrations"));
    // Sorted by name, so the k-th file is schema version k: with three files the versions run from
    // 1 to 3.
    for (const QString& name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        out << dir.filePath(name);
    return out;
}

int Storage::SchemaVersion()
{
    // The schema version is the number of migration files built in.
    return static_cast<int>(SqlStorage::Migrations().size());
}

bool SqlStorage::run(QSqlQuery& query, const QString& sql, const QVariantList& values,
                     QString* error)
{
    bool ok = false;
    QElapsedTimer timer;
    timer.start();
    // Without values the text runs directly; with values it is prepared and the values bound in
    // order, and a failed prepare leaves ok false.
    if (values.isEmpty()) {
        ok = query.exec(sql);
    } else if (query.prepare(sql)) {
        for (const QVariant& v : values)
            query.addBindValue(v);
        ok = query.exec();
    }
    // The observer gets the seconds taken and whether the statement succeeded, failures included.
    if (const QueryObserver& observe = Observer())
        observe(double(timer.nsecsElapsed()) / 1e9, ok);
    if (!ok) {
        *error = QStringLiteral("database %1: %2").arg(description_, query.lastError().text());
        // The error text is taken first, since afterFailure may roll back or close the connection.
        afterFailure();
    }
    return ok;
}

bool SqlStorage::runAll(const QStringList& statements, QString* error)
{
    for (const QString& sql : statements) {
        QSqlQuery q(database());
        if (!run(q, sql, {}, error))
            return false;
    }
    return true;
}

bool SqlStorage::ensureOpen(QString* error)
{
    // An open connection is used as it is; a closed one gets a single attempt to reopen.
    return database().isOpen() || openConnection(error);
}

bool SqlStorage::begin(QString* error)
{
    if (!ensureOpen(error))
        return false;
    // A begin that fails part-way is rolled back, so no half-open transaction is left.
    if (runAll(beginWrite(), error))
        return true;
    rollback();
    return false;
}

bool SqlStorage::commit(QString* error)
{
    QSqlQuery q(database());
    // A failed COMMIT is followed by ROLLBACK so the connection is not left inside the
    // transaction.
    if (run(q, QStringLiteral("COMMIT"), {}, error))
        return true;
    rollback();
    return false;
}

void SqlStorage::rollback()
{
    QSqlQuery q(database());
    // The result is ignored: this runs on paths already failing, or with no transaction open.
    q.exec(QStringLiteral("ROLLBACK"));
}

bool SqlStorage::migrate(QString* error)
{
    const QStringList migrations = Migrations();
    // The lock is taken inside the transaction, so it is held until the migration commits or rolls
    // back.
    if (!begin(error) || !runAll(lockSchema(), error)) {
        rollback();
        return false;
    }
    int version = 0;
    // A database without schema_version is new and counts as version 0, so every migration runs.
    if (database().tables().contains(QStringLiteral("schema_version"))) {
        QSqlQuery q(database());
        if (!run(q, QStringLiteral("SELECT MAX(version) FROM schema_version"), {}, error)) {
            rollback();
            return false;
        }
        // An empty table also counts as 0.
        version = q.next() ? q.value(0).toInt() : 0;
    }
    // A database migrated by a newer program is refused: version 7 against 5 files stops here.
    if (version > migrations.size()) {
        rollback();
        *error = QStringLiteral("database %1 has schema version %2, newer than this program's %3; "
                                "use a newer tolvane-server")
                     .arg(description_)
                     .arg(version)
                     .arg(migrations.size());
        return false;
    }
    // At version 2 with 4 files, files 3 and 4 run, at list indexes 2 and 3.
    for (int v = version + 1; v <= migrations.size(); ++v) {
        QFile file(migrations[v - 1]);
        // A migration that fails rolls back the transaction every migration of this run shares,
        // leaving the stored version as it was.
        if (!file.open(QIODevice::ReadOnly) || !runAll(Statements(file.readAll()), error)) {
            rollback();
            *error = QStringLiteral("migration to schema version %1 failed: %2").arg(v).arg(*error);
            return false;
        }
    }
    // Only when something ran does the version row change, set to the file count, e.g. 4.
    if (version < migrations.size()) {
        QSqlQuery q(database());
        if (!run(q, QStringLiteral("UPDATE schema_version SET version = ?"),
                 {static_cast<int>(migrations.size())}, error)) {
            rollback();
            return false;
        }
    }
    // The commit also ends the schema lock.
    return commit(error);
}

std::optional<PlayerRecord> SqlStorage::select(const QByteArray& account, QString* error)
{
    QSqlQuery q(database());
    if (!run(q, QStringLiteral("SELECT %1 FROM players WHERE account = ?").arg(PlayerColumns),
             {Text(account)}, error))
        return std::nullopt;
    // Unlike loadPlayer, a missing row is an error here, because applyHand reads only rows it has
    // just updated.
    if (!q.next()) {
        *error = QStringLiteral("database %1: player %2 is not stored")
                     .arg(description_, QString::fromLatin1(account));
        return std::nullopt;
    }
    return RecordFrom(q);
}

std::optional<PlayerRecord> SqlStorage::loadPlayer(const PlayerRecord& fresh, QString* error)
{
    if (!ensureOpen(error))
        return std::nullopt;
    QSqlQuery q(database());
    if (!run(q, QStringLiteral("SELECT %1 FROM players WHERE account = ?").arg(PlayerColumns),
             {Text(fresh.account)}, error))
        return std::nullopt;
    // An account not stored yet gets fresh back as it was; nothing is written.
    return q.next() ? RecordFrom(q) : fresh;
}

bool SqlStorage::insertPlayer(const QByteArray& account, const PlayerRecord& r, QString* error)
{
    QSqlQuery q(database());
    // ON CONFLICT DO NOTHING leaves a row already stored as it is, so calling again for the same
    // account changes nothing.
    return run(q,
               QStringLiteral("INSERT INTO players (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                              "?, ?, ?) ON CONFLICT (account) DO NOTHING")
                   .arg(PlayerColumns),
               {Text(account), r.nickname, QString::fromLatin1(r.avatar), r.sex, r.region, r.title,
                qint64(r.coins), qint64(r.scorePoints), qint64(r.credit), r.logins, r.drops, r.wins,
                r.losses, r.hands},
               error);
}

// An update that matches no row still succeeds; callers are not told whether the account exists.
bool SqlStorage::updateStored(const QString& sql, const QByteArray& account, QString* error)
{
    if (!ensureOpen(error))
        return false;
    QSqlQuery q(database());
    return run(q, sql, {Text(account)}, error);
}

bool SqlStorage::countLogin(const QByteArray& account, QString* error)
{
    return updateStored(QStringLiteral("UPDATE players SET logins = logins + 1 WHERE account = ?"),
                        account, error);
}

bool SqlStorage::recordDrop(const QByteArray& account, QString* error)
{
    return updateStored(QStringLiteral("UPDATE players SET drops = drops + 1 WHERE account = ?"),
                        account, error);
}

bool SqlStorage::insertHand(const HandRecord& r, QString* error)
{
    QSqlQuery q(database());
    // Values follow the column list: time, server, table and hand, then accounts, points and coins
    // one per element. With four of each, that meets the 19 placeholders.
    QVariantList values{r.time, r.serverId, r.table, r.hand};
    for (const QByteArray& a : r.accounts)
        values << Text(a);
    for (const std::int64_t p : r.points)
        values << qint64(p);
    for (const std::int64_t c : r.coins)
        values << qint64(c);
    // A QVariant typed as QString but holding no value binds as NULL, so an empty void reason or
    // hand id is stored as NULL.
    const QVariant none(QMetaType::fromType<QString>());
    values << qint64(r.tax) << (r.voidReason.isEmpty() ? none : r.voidReason)
           << (r.handId.isEmpty() ? none : r.handId);
    return run(q,
               QStringLiteral("INSERT INTO hands (at, server_id, table_id, hand, account_1, "
                              "account_2, account_3, account_4, points_1, points_2, points_3, "
                              "points_4, coins_1, coins_2, coins_3, coins_4, tax, void_reason, "
                              "hand_id) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               values, error);
}

bool SqlStorage::recordHand(const HandRecord& record, QString* error)
{
    // The hand row is inserted alone in its own transaction, with no player changes.
    if (!begin(error))
        return false;
    if (!insertHand(record, error)) {
        rollback();
        return false;
    }
    // A failed COMMIT is still success when keptDespite finds the hand id stored.
    return commit(error) || keptDespite(&record, error);
}

bool SqlStorage::applyHand(const std::vector<SeatChange>& changes, std::vector<PlayerRecord>* after,
                           QString* error, const HandRecord* record)
{
    // Rows are always locked in account order, so two servers finishing hands with the same
    // players wait for each other instead of deadlocking.
    std::vector<size_t> order(changes.size());
    // Indices of changes are sorted by account: accounts "c", "a", "b" give the order 1, 2, 0.
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return changes[a].account < changes[b].account; });
    if (!begin(error))
        return false;
    // A seat whose lease another server holds now is not this server's to pay: its coins could
    // be spent twice. Checked in the hand's own transaction.
    for (const SeatChange& c : record ? changes : std::vector<SeatChange>{}) {
        QSqlQuery l(database());
        if (!run(l,
                 QStringLiteral(
                     "SELECT server_id FROM seat_leases WHERE account = ? AND server_id <> ?"),
                 {Text(c.account), record->serverId}, error)) {
            rollback();
            return false;
        }
        if (l.next()) {
            *error = QStringLiteral("database %1: %2's seat is leased to %3 now")
                         .arg(description_, QString::fromLatin1(c.account), l.value(0).toString());
            // The result is closed before the rollback so the open read does not hold the
            // connection.
            l.finish();
            rollback();
            return false;
        }
    }
    for (const size_t i : order) {
        const SeatChange& c = changes[i];
        QSqlQuery q(database());
        const qint64 coins = c.coins;
        const qint64 points = c.points;
        // A seat bringing a starting record gets its row inserted first, which does nothing if the
        // row exists.
        if (!c.start.account.isEmpty() && !insertPlayer(c.account, c.start, error)) {
            rollback();
            return false;
        }
        // The stored balance pays, read and changed in this statement of the hand's
        // transaction: a loss beyond it takes what is stored, never coins another server spent.
        if (!run(q,
                 QStringLiteral(
                     "UPDATE players SET "
                     "coins = CASE WHEN coins + ? < 0 THEN 0 ELSE coins + ? END, "
                     "score_points = CASE WHEN score_points + ? < 0 THEN 0 ELSE score_points + ? "
                     "END, wins = wins + ?, losses = losses + ?, hands = hands + 1 "
                     "WHERE account = ?"),
                 {coins, coins, points, points, points > 0 ? 1 : 0, points < 0 ? 1 : 0,
                  Text(c.account)},
                 error)) {
            rollback();
            return false;
        }
        // Anything but one row means the account has no player row, and the whole hand is undone.
        if (q.numRowsAffected() != 1) {
            rollback();
            *error = QStringLiteral("database %1: player %2 is not stored")
                         .arg(description_, QString::fromLatin1(c.account));
            return false;
        }
    }
    std::vector<PlayerRecord> records;
    // The records are read back in the order of changes, not lock order, so after lines up with
    // the seats the caller passed.
    for (const SeatChange& c : changes) {
        std::optional<PlayerRecord> r = select(c.account, error);
        if (!r) {
            rollback();
            return false;
        }
        records.push_back(*r);
    }
    // A hand stored before a crash and stored again from its journal meets its own id: this
    // attempt's changes roll back and what was stored the first time stands.
    const bool inserted = !record || insertHand(*record, error);
    // A failed hand insert rolls back everything above; commit is then skipped by the short
    // circuit.
    if (!inserted)
        rollback();
    if (!inserted || !commit(error)) {
        // keptDespite turns a duplicate hand id, or a failed commit that still stored the hand,
        // into success.
        if (!keptDespite(record, error))
            return false;
        // Kept: what is stored now is what the hand left (and anything since).
        records.clear();
        for (const SeatChange& c : changes) {
            // Read outside any transaction, from what the first storing of the hand left.
            std::optional<PlayerRecord> r = select(c.account, error);
            if (!r)
                return false;
            records.push_back(*r);
        }
    }
    *after = std::move(records);
    return true;
}

bool SqlStorage::keptDespite(const HandRecord* record, QString* error)
{
    // Without a hand id there is nothing to look up, so the failure stands.
    if (!record || record->handId.isEmpty())
        return false;
    // The first failure's text is kept to lead the message, whatever the lookup adds.
    const QString failure = *error;
    QString why;
    const std::optional<bool> kept = handStored(record->handId, &why);
    // Three outcomes: unknown, when the lookup fails; not kept, so the error stands; kept, so the
    // caller is told success.
    if (!kept) {
        *error = QStringLiteral("%1; whether hand %2 was kept is unknown: %3")
                     .arg(failure, record->handId, why);
        return false;
    }
    if (!*kept)
        *error = QStringLiteral("%1; hand %2 was not kept").arg(failure, record->handId);
    return *kept;
}

std::optional<CredentialHash> SqlStorage::credential(const QByteArray& account, bool* failed,
                                                     QString* error)
{
    *failed = true;
    // failed stays true until the query has run, so a null result with failed false means no such
    // account and with failed true means the database could not answer.
    if (!ensureOpen(error))
        return std::nullopt;
    QSqlQuery q(database());
    if (!run(q, QStringLiteral("SELECT iterations, salt, hash FROM accounts WHERE account = ?"),
             {Text(account)}, error))
        return std::nullopt;
    *failed = false;
    if (!q.next())
        return std::nullopt;
    CredentialHash c;
    c.iterations = q.value(0).toInt();
    // Salt and hash are stored as hex text and decoded back to bytes here.
    c.salt = QByteArray::fromHex(q.value(1).toString().toLatin1());
    c.hash = QByteArray::fromHex(q.value(2).toString().toLatin1());
    return c;
}

bool SqlStorage::storeCredentials(const std::vector<std::pair<QByteArray, CredentialHash>>& entries,
                                  QString* error)
{
    if (!begin(error))
        return false;
    // Each entry adds an account or replaces its iterations, salt and hash.
    for (const auto& [account, c] : entries) {
        QSqlQuery q(database());
        if (!run(q,
                 QStringLiteral("INSERT INTO accounts (account, iterations, salt, hash) "
                                "VALUES (?, ?, ?, ?) ON CONFLICT (account) DO UPDATE SET "
                                "iterations = excluded.iterations, salt = excluded.salt, "
                                "hash = excluded.hash"),
                 {Text(account), c.iterations, QString::fromLatin1(c.salt.toHex()),
                  QString::fromLatin1(c.hash.toHex())},
                 error)) {
            rollback();
            return false;
        }
    }
    QSqlQuery flag(database());
    // The flag is set only when something was stored and is never reset by this call, so
    // hasCredentials stays true after every account is removed.
    if (!entries.empty() &&
        !run(flag,
             QStringLiteral("INSERT INTO database_flags (name, value) VALUES ('had_accounts', "
                            "'1') ON CONFLICT (name) DO NOTHING"),
             {}, error)) {
        rollback();
        return false;
    }
    return commit(error);
}

std::optional<CredentialImport>
SqlStorage::importCredentials(const std::vector<std::pair<QByteArray, CredentialHash>>& entries,
                              QString* error)
{
    if (!begin(error))
        return std::nullopt;
    CredentialImport done;
    // Each failure path rolls back the whole import and reports nothing.
    auto failed = [this]() -> std::optional<CredentialImport> {
        rollback();
        return std::nullopt;
    };
    for (const auto& [account, c] : entries) {
        // The imported line is "iterations:salt:hash" in hex, e.g. "600000:ab12…:cd34…".
        const QString line =
            QStringLiteral("%1:%2:%3")
                .arg(c.iterations)
                .arg(QString::fromLatin1(c.salt.toHex()), QString::fromLatin1(c.hash.toHex()));
        // The line last imported for the account, kept beside the flags.
        const QString mark = QStringLiteral("imported:") + QString::fromLatin1(account);
        QSqlQuery q(database());
        if (!run(q, QStringLiteral("SELECT value FROM database_flags WHERE name = ?"), {mark},
                 error))
            return failed();
        // True only when this exact line was the last one imported for the account.
        const bool imported = q.next() && q.value(0).toString() == line;
        if (!run(q, QStringLiteral("SELECT hash FROM accounts WHERE account = ?"), {Text(account)},
                 error))
            return failed();
        // An account already stored is never overwritten: a different hash is reported as
        // differing, and a matching one just gets its mark recorded.
        if (q.next()) {
            if (q.value(0).toString() != QString::fromLatin1(c.hash.toHex()))
                done.differing << account;
            else if (!imported && !run(q,
                                       QStringLiteral("INSERT INTO database_flags (name, value) "
                                                      "VALUES (?, ?) ON CONFLICT (name) DO "
                                                      "UPDATE SET value = excluded.value"),
                                       {mark, line}, error))
                return failed();
            continue;
        }
        // An account gone from the database whose exact line was imported before was removed since
        // then, so it is reported rather than added again.
        if (imported) {
            done.removed << account;
            continue;
        }
        // A new account is stored with its mark and the had_accounts flag, all in the import's
        // transaction.
        if (!run(q,
                 QStringLiteral("INSERT INTO accounts (account, iterations, salt, hash) "
                                "VALUES (?, ?, ?, ?)"),
                 {Text(account), c.iterations, QString::fromLatin1(c.salt.toHex()),
                  QString::fromLatin1(c.hash.toHex())},
                 error) ||
            !run(q,
                 QStringLiteral("INSERT INTO database_flags (name, value) VALUES (?, ?) ON "
                                "CONFLICT (name) DO UPDATE SET value = excluded.value"),
                 {mark, line}, error) ||
            !run(q,
                 QStringLiteral("INSERT INTO database_flags (name, value) VALUES "
                                "('had_accounts', '1') ON CONFLICT (name) DO NOTHING"),
                 {}, error))
            return failed();
        ++done.added;
    }
    // The counts are returned only after the commit; a failed commit reports nothing.
    if (!commit(error))
        return std::nullopt;
    return done;
}

std::optional<bool> SqlStorage::hasCredentials(QString* error)
{
    if (!ensureOpen(error))
        return std::nullopt;
    QSqlQuery q(database());
    // Once the database has had accounts, logins stay checked even with none left.
    if (!run(q,
             QStringLiteral("SELECT 1 FROM accounts UNION ALL SELECT 1 FROM database_flags "
                            "WHERE name = 'had_accounts' LIMIT 1"),
             {}, error))
        return std::nullopt;
    return q.next();
}

std::optional<int> SqlStorage::commonIterations(QString* error)
{
    if (!ensureOpen(error))
        return std::nullopt;
    QSqlQuery q(database());
    // The most common iteration count, ties going to the higher: ten accounts each at 600000 and
    // 300000 give 600000. No accounts give 0.
    if (!run(q,
             QStringLiteral("SELECT iterations FROM accounts GROUP BY iterations "
                            "ORDER BY COUNT(*) DESC, iterations DESC LIMIT 1"),
             {}, error))
        return std::nullopt;
    return q.next() ? q.value(0).toInt() : 0;
}

bool SqlStorage::removeCredential(const QByteArray& account, QString* error)
{
    // Cleared first, so false with an empty error means no such account and false with a text
    // means the database failed.
    error->clear();
    if (!ensureOpen(error))
        return false;
    QSqlQuery q(database());
    if (!run(q, QStringLiteral("DELETE FROM accounts WHERE account = ?"), {Text(account)}, error))
        return false;
    // true only when a row was deleted.
    return q.numRowsAffected() > 0;
}

std::optional<QList<QByteArray>> SqlStorage::accountNames(QString* error)
{
    if (!ensureOpen(error))
        return std::nullopt;
    QSqlQuery q(database());
    if (!run(q, QStringLiteral("SELECT account FROM accounts"), {}, error))
        return std::nullopt;
    QList<QByteArray> names;
    // Names come back as Latin-1 bytes, matching how Text bound them.
    while (q.next())
        names << q.value(0).toString().toLatin1();
    return names;
}

bool SqlStorage::deleteAccount(const QByteArray& account, const QByteArray& placeholder,
                               QString* error)
{
    // Cleared first, so false with an empty error means no credential row was found.
    error->clear();
    if (!begin(error))
        return false;
    QSqlQuery gone(database());
    if (!run(gone, QStringLiteral("DELETE FROM accounts WHERE account = ?"), {Text(account)},
             error)) {
        rollback();
        return false;
    }
    // Without a credential row nothing else is touched, and the transaction is rolled back.
    if (gone.numRowsAffected() <= 0) {
        rollback();
        return false;
    }
    // Player, restrictions and lease rows are deleted, while hand and replay rows stay and have
    // the account replaced in each of seats 1 to 4, eight updates in all.
    QStringList statements = {QStringLiteral("DELETE FROM players WHERE account = ?"),
                              QStringLiteral("DELETE FROM restrictions WHERE account = ?"),
                              QStringLiteral("DELETE FROM seat_leases WHERE account = ?")};
    for (int seat = 1; seat <= 4; ++seat) {
        for (const char* table : {"hands", "hand_replays"})
            statements << QStringLiteral("UPDATE %1 SET account_%2 = ? WHERE account_%2 = ?")
                              .arg(QLatin1String(table))
                              .arg(seat);
    }
    for (const QString& sql : statements) {
        QSqlQuery q(database());
        // An update binds the placeholder for SET before the account for WHERE; a delete binds the
        // account alone.
        const QVariantList values = sql.startsWith(QLatin1String("UPDATE"))
                                        ? QVariantList{Text(placeholder), Text(account)}
                                        : QVariantList{Text(account)};
        if (!run(q, sql, values, error)) {
            rollback();
            return false;
        }
    }
    return commit(error);
}

bool SqlStorage::addInvites(const QStringList& codes, const QString& at, QString* error)
{
    if (!begin(error))
        return false;
    // Any failing insert rolls back every code of the call.
    for (const QString& code : codes) {
        QSqlQuery q(database());
        if (!run(q, QStringLiteral("INSERT INTO invites (code, made_at) VALUES (?, ?)"), {code, at},
                 error)) {
            rollback();
            return false;
        }
    }
    return commit(error);
}

std::optional<bool> SqlStorage::useInvite(const QString& code, const QByteArray& account,
                                          QString* error)
{
    if (!ensureOpen(error))
        return std::nullopt;
    QSqlQuery q(database());
    // The claim and the check are one statement: only a code not used yet changes, so true means
    // this account claimed it, and false means the code is unknown or already used.
    if (!run(q, QStringLiteral("UPDATE invites SET used_by = ? WHERE code = ? AND used_by IS NULL"),
             {Text(account), code}, error))
        return std::nullopt;
    return q.numRowsAffected() > 0;
}

bool SqlStorage::returnInvite(const QString& code, QString* error)
{
    if (!ensureOpen(error))
        return false;
    QSqlQuery q(database());
    // The code is freed whoever used it, and an unknown code still counts as success.
    return run(q, QStringLiteral("UPDATE invites SET used_by = NULL WHERE code = ?"), {code},
               error);
}

bool SqlStorage::recordAdminAction(const AdminAction& a, QString* error)
{
    if (!ensureOpen(error))
        return false;
    QSqlQuery q(database());
    // auditUser's expression takes the second placeholder's place; with PostgreSQL it still holds
    // one "?", so the value order stays at, unix user, action, account, details.
    return run(q,
               QStringLiteral("INSERT INTO admin_actions (at, unix_user, action, account, details) "
                              "VALUES (?, %1, ?, ?, ?)")
                   .arg(auditUser()),
               {a.time, a.unixUser, a.action, NotNull(a.account), NotNull(a.details)}, error);
}

std::optional<std::vector<AdminAction>> SqlStorage::adminActions(QString* error)
{
    if (!ensureOpen(error))
        return std::nullopt;
    QSqlQuery q(database());
    // Rows are only ever added: their insertion order is their order in time.
    const QString order = database().driverName() == QStringLiteral("QPSQL")
                              ? QStringLiteral("ctid")
                              : QStringLiteral("rowid");
    if (!run(q,
             QStringLiteral("SELECT at, unix_user, action, account, details FROM admin_actions "
                            "ORDER BY at, %1")
                 .arg(order),
             {}, error))
        return std::nullopt;
    std::vector<AdminAction> out;
    while (q.next())
        out.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                       q.value(3).toString(), q.value(4).toString()});
    return out;
}

bool SqlStorage::registerServer(const ServerEntry& e, QString* error)
{
    if (!ensureOpen(error))
        return false;
    QSqlQuery q(database());
    // A server registering again replaces its own row instead of failing on the id.
    return run(q,
               QStringLiteral(
                   "INSERT INTO servers (server_id, address, port, started_at, heartbeat_ms, "
                   "tables, person_seats, bot_seats, held_seats, tables_json) VALUES (?, ?, ?, ?, "
                   "?, ?, ?, ?, ?, ?) ON CONFLICT (server_id) DO UPDATE SET address = "
                   "excluded.address, port = excluded.port, started_at = excluded.started_at, "
                   "heartbeat_ms = excluded.heartbeat_ms, tables = excluded.tables, "
                   "person_seats = excluded.person_seats, bot_seats = excluded.bot_seats, "
                   "held_seats = excluded.held_seats, tables_json = excluded.tables_json"),
               {e.serverId, e.address, e.port, e.startedAt, qint64(e.heartbeatMs), e.tables,
                e.personSeats, e.botSeats, e.heldSeats, QString::fromUtf8(e.tablesJson)},
               error);
}

bool SqlStorage::unregisterServer(const QString& serverId, QString* error)
{
    if (!begin(error))
        return false;
    QSqlQuery q(database());
    QSqlQuery l(database());
    // The server's row and its leases go in one transaction, so a lease is not left behind for a
    // server no longer listed.
    if (!run(q, QStringLiteral("DELETE FROM servers WHERE server_id = ?"), {serverId}, error) ||
        !run(l, QStringLiteral("DELETE FROM seat_leases WHERE server_id = ?"), {serverId}, error)) {
        rollback();
        return false;
    }
    return commit(error);
}

std::optional<std::vector<ServerEntry>> SqlStorage::servers(QString* error)
{
    if (!ensureOpen(error))
        return std::nullopt;
    QSqlQuery q(database());
    if (!run(q,
             QStringLiteral("SELECT server_id, address, port, started_at, heartbeat_ms, tables, "
                            "person_seats, bot_seats, held_seats, tables_json FROM servers "
                            "ORDER BY server_id"),
             {}, error))
        return std::nullopt;
    std::vector<ServerEntry> out;
    while (q.next()) {
        ServerEntry e;
        e.serverId = q.value(0).toString();
        e.address = q.value(1).toString();
        e.port = q.value(2).toInt();
        e.startedAt = q.value(3).toString();
        e.heartbeatMs = q.value(4).toLongLong();
        e.tables = q.value(5).toInt();
        e.personSeats = q.value(6).toInt();
        e.botSeats = q.value(7).toInt();
        e.heldSeats = q.value(8).toInt();
        e.tablesJson = q.value(9).toString().toUtf8();
        out.push_back(e);
    }
    return out;
}

std::optional<bool> SqlStorage::acquireLease(const SeatLease& l, std::int64_t forMs, QString* error)
{
    if (!ensureOpen(error))
        return std::nullopt;
    QSqlQuery q(database());
    const QString now = nowMsSql();
    // One statement: the lease is free, lapsed or already this server's, or it is not taken.
    if (!run(q,
             QStringLiteral("INSERT INTO seat_leases (account, server_id, connection, expires_ms) "
                            "VALUES (?, ?, ?, %1 + ?) ON CONFLICT (account) DO UPDATE SET "
                            "server_id = excluded.server_id, connection = excluded.connection, "
                            "expires_ms = excluded.expires_ms WHERE seat_leases.expires_ms < %1 OR "
                            "seat_leases.server_id = ?")
                 .arg(now),
             {Text(l.account), l.serverId, qint64(l.connection), qint64(forMs), l.serverId}, error))
        return std::nullopt;
    // One row means the lease was inserted or taken over; zero means another server holds it and
    // it has not lapsed. A lease held by "s2" until now+5000 refuses "s1" until then; %1 is the
    // database's time in both places.
    return q.numRowsAffected() == 1;
}

std::optional<QList<QByteArray>> SqlStorage::renewLeases(const QString& serverId,
                                                         const QList<QByteArray>& accounts,
                                                         std::int64_t forMs, QString* error)
{
    if (!ensureOpen(error))
        return std::nullopt;
    QSqlQuery held(database());
    // Read before the transaction. With a and b seated, and leases a and c held here and b held by
    // s2, c is stale and b is lost.
    if (!run(held, QStringLiteral("SELECT account, server_id FROM seat_leases"), {}, error))
        return std::nullopt;
    // A set, not the list: with thousands seated, a look-up in the list for each lease held was
    // thousands squared every heartbeat.
    const QSet<QByteArray> seated(accounts.cbegin(), accounts.cend());
    QList<QByteArray> stale;
    QList<QByteArray> lost;
    while (held.next()) {
        const QByteArray a = held.value(0).toString().toLatin1();
        const bool ours = held.value(1).toString() == serverId;
        if (ours && !seated.contains(a))
            stale << a;
        else if (!ours && seated.contains(a))
            lost << a;
    }
    // The read's result is closed before begin opens the transaction on the same connection.
    held.finish();
    if (!begin(error))
        return std::nullopt;
    QSqlQuery q(database());
    // Every lease of this server is extended, stale ones too, before those are deleted below.
    if (!run(q,
             QStringLiteral("UPDATE seat_leases SET expires_ms = %1 + ? WHERE server_id = ?")
                 .arg(nowMsSql()),
             {qint64(forMs), serverId}, error)) {
        rollback();
        return std::nullopt;
    }
    for (const QByteArray& a : stale) {
        QSqlQuery d(database());
        // The server id is in the condition, so a lease another server took after the read above
        // is not deleted.
        if (!run(d, QStringLiteral("DELETE FROM seat_leases WHERE account = ? AND server_id = ?"),
                 {Text(a), serverId}, error)) {
            rollback();
            return std::nullopt;
        }
    }
    if (!commit(error))
        return std::nullopt;
    // The accounts another server now leases, for the caller to act on; stale deletions are not
    // reported.
    return lost;
}

bool SqlStorage::releaseLease(const QByteArray& account, const QString& serverId, QString* error)
{
    if (!ensureOpen(error))
        return false;
    QSqlQuery q(database());
    // Only this server's lease is deleted; one another server holds stays.
    return run(q, QStringLiteral("DELETE FROM seat_leases WHERE account = ? AND server_id = ?"),
               {Text(account), serverId}, error);
}

std::optional<std::vector<SeatLease>> SqlStorage::leases(std::int64_t nowMs, QString* error)
{
    if (!ensureOpen(error))
        return std::nullopt;
    QSqlQuery q(database());
    // Lapsed leases are left out by the caller's clock, not the database's.
    if (!run(q,
             QStringLiteral("SELECT account, server_id, connection, expires_ms FROM seat_leases "
                            "WHERE expires_ms >= ? ORDER BY account"),
             {qint64(nowMs)}, error))
        return std::nullopt;
    std::vector<SeatLease> out;
    while (q.next())
        out.push_back({q.value(0).toString().toLatin1(), q.value(1).toString(),
                       q.value(2).toLongLong(), q.value(3).toLongLong()});
    return out;
}

std::optional<std::vector<PlayerRecord>> SqlStorage::players(QString* error)
{
    if (!ensureOpen(error))
        return std::nullopt;
    QSqlQuery q(database());
    if (!run(q, QStringLiteral("SELECT %1 FROM players ORDER BY account").arg(PlayerColumns), {},
             error))
        return std::nullopt;
    std::vector<PlayerRecord> out;
    while (q.next())
        out.push_back(RecordFrom(q));
    return out;
}

bool SqlStorage::setRestriction(const Restriction& r, QString* error)
{
    if (!ensureOpen(error))
        return false;
    QSqlQuery q(database());
    return run(
        q,
        QStringLiteral("INSERT INTO restrictions (account, kind, until_ms, reason, "
                       "unix_user, at) VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (account, "
                       "kind) DO UPDATE SET until_ms = excluded.until_ms, reason = "
                       "excluded.reason, unix_user = excluded.unix_user, at = excluded.at"),
        {Text(r.account), r.kind, qint64(r.untilMs), NotNull(r.reason), NotNull(r.unixUser), r.at},
        error);
}

std::optional<bool> SqlStorage::liftRestriction(const QByteArray& account, const QString& kind,
                                                std::int64_t nowMs, QString* error)
{
    if (!ensureOpen(error))
        return std::nullopt;
    QSqlQuery q(database());
    if (!run(q,
             QStringLiteral("DELETE FROM restrictions WHERE account = ? AND kind = ? AND "
                            "until_ms >= ?"),
             {Text(account), kind, qint64(nowMs)}, error))
        return std::nullopt;
    // The answer depends only on the first delete, where only a restriction still in force counts.
    const bool lifted = q.numRowsAffected() > 0;
    QSqlQuery old(database()); // a lapsed one is nothing to lift, and need not stay
    // A lapsed restriction is cleared too; its result does not change the answer.
    run(old, QStringLiteral("DELETE FROM restrictions WHERE account = ? AND kind = ?"),
        {Text(account), kind}, error);
    return lifted;
}

std::optional<std::vector<Restriction>> SqlStorage::restrictions(const QString& kind,
                                                                 const QByteArray& account,
                                                                 std::int64_t nowMs, QString* error)
{
    if (!ensureOpen(error))
        return std::nullopt;
    QSqlQuery q(database());
    const QString sql = QStringLiteral(
        "SELECT account, kind, until_ms, reason, unix_user, at FROM restrictions WHERE kind = ? "
        "AND until_ms >= ?%1 ORDER BY account");
    // An empty account lists the kind for every account in force; a named one narrows it to that
    // account.
    const bool one = !account.isEmpty();
    QVariantList values{kind, qint64(nowMs)};
    if (one)
        values << Text(account);
    // The account filter is spliced in only when it will have a bound value.
    if (!run(q, sql.arg(one ? QStringLiteral(" AND account = ?") : QString()), values, error))
        return std::nullopt;
    std::vector<Restriction> out;
    while (q.next())
        out.push_back({q.value(0).toString().toLatin1(), q.value(1).toString(),
                       q.value(2).toLongLong(), q.value(3).toString(), q.value(4).toString(),
                       q.value(5).toString()});
    return out;
}

bool SqlStorage::postEvent(ModerationEvent& e, QString* error)
{
    // Two operators at once may pick the same id: the second tries again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (!begin(error))
            return false;
        QSqlQuery last(database());
        if (!run(last, QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM moderation_events"), {},
                 error) ||
            !last.next()) {
            rollback();
            return false;
        }
        const qint64 id = last.value(0).toLongLong() + 1;
        // The read's result is closed before the insert on the same connection.
        last.finish();
        QSqlQuery q(database());
        if (!run(q,
                 QStringLiteral("INSERT INTO moderation_events (id, kind, account, text, "
                                "until_ms, at) VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (id) DO "
                                "NOTHING"),
                 {id, e.kind, NotNull(QString::fromLatin1(e.account)), NotNull(e.text),
                  qint64(e.untilMs), e.at},
                 error)) {
            rollback();
            return false;
        }
        if (q.numRowsAffected() != 1) {
            rollback();
            continue;
        }
        // The announcement runs inside the transaction, so it goes only with an event that is
        // committed.
        if (!runAll(announceEvent(), error)) {
            rollback();
            return false;
        }
        // The id is given back only once the commit succeeded; a failed commit is not tried again.
        if (commit(error)) {
            e.id = id;
            return true;
        }
        return false;
    }
    *error = QStringLiteral("database %1: no free event id").arg(description_);
    return false;
}

std::optional<std::vector<ModerationEvent>> SqlStorage::eventsAfter(std::int64_t id, int limit,
                                                                    QString* error)
{
    if (!ensureOpen(error))
        return std::nullopt;
    QSqlQuery q(database());
    // Events come after the given id in id order, at most limit of them, so a caller passes the
    // last id it saw to page on.
    if (!run(q,
             QStringLiteral("SELECT id, kind, account, text, until_ms, at FROM moderation_events "
                            "WHERE id > ? ORDER BY id LIMIT ?"),
             {qint64(id), limit}, error))
        return std::nullopt;
    std::vector<ModerationEvent> out;
    while (q.next())
        out.push_back({q.value(0).toLongLong(), q.value(1).toString(),
                       q.value(2).toString().toLatin1(), q.value(3).toString(),
                       q.value(4).toLongLong(), q.value(5).toString()});
    return out;
}

std::optional<std::int64_t> SqlStorage::lastEventId(QString* error)
{
    if (!ensureOpen(error))
        return std::nullopt;
    QSqlQuery q(database());
    // COALESCE gives 0 when no event was ever posted.
    if (!run(q, QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM moderation_events"), {}, error) ||
        !q.next())
        return std::nullopt;
    return q.value(0).toLongLong();
}

std::optional<bool> SqlStorage::hadAccounts(QString* error)
{
    if (!ensureOpen(error))
        return std::nullopt;
    QSqlQuery q(database());
    // Only the flag counts here, unlike hasCredentials, which also counts stored accounts.
    if (!run(q, QStringLiteral("SELECT 1 FROM database_flags WHERE name = 'had_accounts'"), {},
             error))
        return std::nullopt;
    return q.next();
}

std::optional<bool> SqlStorage::handStored(const QString& handId, QString* error)
{
    if (!ensureOpen(error))
        return std::nullopt;
    QSqlQuery q(database());
    // keptDespite asks this after a failure; one matching row is enough.
    if (!run(q, QStringLiteral("SELECT 1 FROM hands WHERE hand_id = ?"), {handId}, error))
        return std::nullopt;
    return q.next();
}

} // namespace tolvane::server::storage
