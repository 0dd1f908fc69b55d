// backup FILE and restore FILE: a consistent copy of a SQLite database taken while servers use
// it, and a copy put back while none does. PostgreSQL has its own tools for both.
#include "server/admin/AdminArguments.h"
#include "server/admin/AdminContext.h"
#include "server/admin/Namespace.h"
#include "server/cluster/ServerRegistry.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include <functional>

namespace tolvane::server::admin
{

namespace
{

// A target with either PostgreSQL URL scheme is sent to pg_dump or pg_restore; anything else is
// taken as the path of a SQLite file.
bool IsPostgres(const QString& target)
{
    return target.startsWith(QStringLiteral("postgresql://")) ||
           target.startsWith(QStringLiteral("postgres://"));
}

// Makes an SQL string literal for VACUUM INTO by doubling each single quote: /tmp/it's.db becomes
// '/tmp/it''s.db'.
QString Quoted(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

// Runs work on a Qt SQL connection of its own to a SQLite file; false, with why, when the file
// cannot be opened or work says so.
bool OnSqliteFile(const QString& path, const std::function<bool(QSqlDatabase&, QString*)>& work,
                  QString* error)
{
    // The connection name is fixed, and the connection is removed before the function returns, so
    // two calls in a row reuse the name without clashing.
    const QString name = QStringLiteral("tolvane-admin-file");
    bool ok = false;
    {
        // The handle lives in this inner scope so that it is destroyed before removeDatabase runs,
        // which Qt requires of every handle on a connection it removes.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // A locked database is waited on for up to ten seconds before a statement fails, because
        // running servers may hold its write lock.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (!db.open())
            *error = QStringLiteral("%1: %2").arg(path, db.lastError().text());
        else
            ok = work(db, error);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// Runs one statement, and on failure puts the driver's message in error. When result is given, the
// executed query is moved into it so the caller can step through its rows.
bool Exec(QSqlDatabase& db, const QString& sql, QString* error, QSqlQuery* result = nullptr)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        *error = q.lastError().text();
        return false;
    }
    if (result)
        *result = std::move(q);
    return true;
}

// A file is a tolvane database this program can use: whole, with a schema not newer than ours.
// How many players it holds.
std::optional<qint64> CheckCopy(QSqlDatabase& db, const QString& path, QString* error)
{
    // One query object serves every step, since each Exec replaces it with the statement just run.
    QSqlQuery q;
    // A sound file answers integrity_check with a first row of ok; otherwise that row names a
    // problem, and the message quotes it when Exec itself reported nothing.
    if (!Exec(db, QStringLiteral("PRAGMA integrity_check"), error, &q) || !q.next() ||
        q.value(0).toString() != QStringLiteral("ok")) {
        *error = QStringLiteral("%1 is not a whole SQLite database (%2)")
                     .arg(path, error->isEmpty() ? q.value(0).toString() : *error);
        return std::nullopt;
    }
    if (!Exec(db, QStringLiteral("SELECT version FROM schema_version"), error, &q) || !q.next()) {
        *error = QStringLiteral("%1 is not a tolvane database").arg(path);
        return std::nullopt;
    }
    // An older schema passes, and only a version above the one this program knows is refused.
    if (q.value(0).toInt() > Storage::SchemaVersion()) {
        *error = QStringLiteral("%1 has schema %2, newer than this program's %3")
                     .arg(path)
                     .arg(q.value(0).toInt())
                     .arg(Storage::SchemaVersion());
        return std::nullopt;
    }
    // A failed count returns with Exec's message alone.
    if (!Exec(db, QStringLiteral("SELECT COUNT(*) FROM players"), error, &q) || !q.next())
        return std::nullopt;
    return q.value(0).toLongLong();
}

AdminStatus Backup(AdminContext& context, const QStringList& arguments)
{
    AdminArguments args;
    QString why;
    if (!args.parse(arguments, {QStringLiteral("FILE")}, {}, {}, &why))
        return context.badUse(why);
    // The path is made absolute so the audit row and the report name the file whatever the working
    // directory was.
    const QString file = QFileInfo(args.at(0)).absoluteFilePath();
    const QString database = context.database();
    if (IsPostgres(database))
        return context.refuse(
            QStringLiteral("a PostgreSQL database is backed up with pg_dump: pg_dump "
                           "--format=custom --file=%1 '%2' (server/README.md, \"Backups and "
                           "restore\")")
                .arg(args.at(0), Storage::Describe(database)));
    // An existing file is refused with a plain reason and left untouched.
    if (QFileInfo::exists(file))
        return context.refuse(QStringLiteral("%1 exists: a backup never overwrites").arg(file));
    // Opening a missing path through SQLite would create an empty database, so a wrong path is
    // refused first.
    if (!QFileInfo::exists(database))
        return context.refuse(QStringLiteral("no database at %1").arg(database));
    // VACUUM INTO reads one snapshot, the write-ahead log's pages included, while the servers
    // go on writing; the copy is a plain database file without a log of its own.
    if (!OnSqliteFile(
            database,
            [&](QSqlDatabase& db, QString* error) {
                return Exec(db, QStringLiteral("VACUUM INTO %1").arg(Quoted(file)), error);
            },
            &why))
        return context.refuse(QStringLiteral("backup of %1 failed: %2").arg(database, why));
    std::optional<qint64> players;
    // The copy is reopened on a connection of its own and checked as a restore would check it,
    // which also yields the player count for the report.
    if (!OnSqliteFile(
            file,
            [&](QSqlDatabase& db, QString* error) {
                return bool(players = CheckCopy(db, file, error));
            },
            &why)) {
        // A copy that failed its check is deleted, so it is not kept as a backup and a second run
        // to the same FILE is not refused because the file exists.
        QFile::remove(file);
        return context.refuse(QStringLiteral("the backup did not check out: %1").arg(why));
    }
    // The audit row is written only after the copy checked out; a failed audit still leaves the
    // file in place.
    if (!context.audit(QStringLiteral("backup"), {}, file))
        return AdminStatus::Refused;
    context.report(QStringLiteral("backed up %1 (%2 players, %3 bytes) to %4")
                       .arg(database)
                       .arg(*players)
                       .arg(QFileInfo(file).size())
                       .arg(file),
                   {{QStringLiteral("action"), QStringLiteral("backup")},
                    {QStringLiteral("database"), database},
                    {QStringLiteral("file"), file},
                    {QStringLiteral("players"), *players},
                    {QStringLiteral("bytes"), QFileInfo(file).size()}});
    return AdminStatus::Done;
}

// A server that heartbeats in the registry uses the database; one that stopped took its row.
AdminStatus RefuseWhileUsed(AdminContext& context)
{
    Storage* storage = context.storage();
    if (!storage)
        return AdminStatus::Refused;
    QString why;
    const std::optional<std::vector<ServerEntry>> servers = storage->servers(&why);
    if (!servers)
        return context.refuse(why);
    // A server counts as live while its last heartbeat is at most GoneAfterMs old: at NowMs
    // 100000, a heartbeat at 95000 has age 5000 and refuses the restore unless GoneAfterMs is
    // below 5000.
    for (const ServerEntry& e : *servers) {
        if (ServerRegistry::NowMs() - e.heartbeatMs <= ServerRegistry::GoneAfterMs)
            return context.refuse(
                QStringLiteral("server %1 (%2:%3) uses %4 (last heartbeat %5): stop it first")
                    .arg(e.serverId, e.address)
                    .arg(e.port)
                    .arg(context.database(), AdminContext::Time(e.heartbeatMs)));
    }
    // The admin's own connection is closed so that it does not hold the database file while the
    // restore replaces it.
    context.closeStorage();
    return AdminStatus::Done;
}

AdminStatus Restore(AdminContext& context, const QStringList& arguments)
{
    AdminArguments args;
    QString why;
    if (!args.parse(arguments, {QStringLiteral("FILE")}, {}, {}, &why))
        return context.badUse(why);
    const QString file = QFileInfo(args.at(0)).absoluteFilePath();
    const QString database = context.database();
    if (IsPostgres(database))
        return context.refuse(
            QStringLiteral("a PostgreSQL database is restored with pg_restore: pg_restore "
                           "--clean --if-exists --dbname='%2' %1 (server/README.md, \"Backups "
                           "and restore\")")
                .arg(args.at(0), Storage::Describe(database)));
    if (!QFileInfo(file).isFile())
        return context.refuse(QStringLiteral("no backup at %1").arg(file));
    // Without a database file no server can be using one, so the registry check is skipped and the
    // restore creates the file.
    if (QFileInfo::exists(database) && RefuseWhileUsed(context) != AdminStatus::Done)
        return AdminStatus::Refused;
    // The copy is checked and made ready beside the database, then takes its name at once. The
    // registry and the seat leases describe the servers that ran then, not the data: they go.
    const QString ready = database + QStringLiteral(".restoring");
    // A leftover from an earlier failed restore is removed first, because QFile::copy does not
    // overwrite an existing file.
    QFile::remove(ready);
    if (!QFile::copy(file, ready))
        return context.refuse(QStringLiteral("cannot write %1").arg(ready));
    std::optional<qint64> players;
    const bool checked = OnSqliteFile(
        ready,
        [&](QSqlDatabase& db, QString* error) {
            // The deletes run only once the check has passed. Messages name the backup FILE rather
            // than the .restoring copy, and FILE itself is never written.
            return (players = CheckCopy(db, file, error)) &&
                   Exec(db, QStringLiteral("DELETE FROM seat_leases"), error) &&
                   Exec(db, QStringLiteral("DELETE FROM servers"), error);
        },
        &why);
    if (!checked) {
        QFile::remove(ready);
        return context.refuse(why);
    }
    // The replaced database's log files are removed so SQLite does not read them against the
    // restored file after the rename.
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        QFile::remove(database + QLatin1String(suffix));
    // std::rename replaces an existing target in one step; on failure the prepared copy is removed
    // and the old database file stays.
    if (std::rename(QFile::encodeName(ready).constData(),
                    QFile::encodeName(database).constData()) != 0) {
        QFile::remove(ready);
        return context.refuse(QStringLiteral("cannot replace %1").arg(database));
    }
    if (!context.audit(QStringLiteral("restore"), {}, file))
        return AdminStatus::Refused;
    context.report(
        QStringLiteral("restored %1 from %2 (%3 players)").arg(database, file).arg(*players),
        {{QStringLiteral("action"), QStringLiteral("restore")},
         {QStringLiteral("database"), database},
         {QStringLiteral("file"), file},
         {QStringLiteral("players"), *players}});
    return AdminStatus::Done;
}

const AdminRegistration BackupCommandsRegistered{
    {QStringLiteral("backup"), QStringLiteral("FILE"),
     QStringLiteral("a consistent copy of the SQLite database into FILE, while servers run "
                    "(PostgreSQL: pg_dump)"),
     Backup},
    {QStringLiteral("restore"), QStringLiteral("FILE"),
     QStringLiteral("the database replaced by the backup FILE; refused while a server uses it "
                    "(PostgreSQL: pg_restore)"),
     Restore},
};

} // namespace

} // namespace tolvane::server::admin
