#include "server/storage/SqliteStorage.h"

#include "server/storage/Namespace.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane::server::storage
{

namespace
{

const QString SqliteDriver = QStringLiteral("QSQLITE");

// The file holds credential hashes: owner only. SQLite gives its WAL and shared-memory files the
// database file's mode, so the file is made (or set) so before SQLite opens it.
void KeepPrivate(const QString& path)
{
    if (path == QLatin1String(":memory:") || path.isEmpty())
        return;
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
    }
    // Only files of their own: a link at one of these names is left alone, not its target.
    for (const char* suffix : {"-wal", "-shm"}) {
        const int side =
            ::open((name + suffix).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (side >= 0) {
            ::fchmod(side, 0600);
            ::close(side);
        }
    }
}

} // namespace

SqliteStorage::SqliteStorage(const QString& path) : SqlStorage(SqliteDriver, path), path_(path) {}

std::unique_ptr<Storage> SqliteStorage::Open(const QString& path, QString* error)
{
    if (!QSqlDatabase::isDriverAvailable(SqliteDriver)) {
        *error = QStringLiteral("Qt's SQLite driver is missing (Debian package libqt6sql6-sqlite)");
        return nullptr;
    }
    std::unique_ptr<SqliteStorage> storage(new SqliteStorage(path));
    if (!storage->openConnection(error) || !storage->migrate(error))
        return nullptr;
    return storage;
}

bool SqliteStorage::openConnection(QString* error)
{
    KeepPrivate(path_);
    QSqlDatabase db = database();
    db.setDatabaseName(path_);
    // Another server on the same file may hold the write lock for a moment.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!db.open()) {
        *error = QStringLiteral("cannot open database %1: %2").arg(path_, db.lastError().text());
        return false;
    }
    QSqlQuery q(db);
    // WAL lets readers and one writer work side by side; FULL makes every commit durable, so a
    // hand announced is a hand kept even if the machine loses power.
    const bool memory = path_ == QStringLiteral(":memory:");
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !q.next() ||
        (!memory && q.value(0).toString().compare(QStringLiteral("wal"), Qt::CaseInsensitive))) {
        *error = QStringLiteral("cannot use %1 as a database: %2")
                     .arg(path_, q.lastError().isValid() ? q.lastError().text()
                                                         : QStringLiteral("no WAL journal"));
        db.close();
        return false;
    }
    if (!q.exec(QStringLiteral("PRAGMA synchronous=FULL"))) {
        *error = QStringLiteral("cannot use %1 as a database: %2").arg(path_, q.lastError().text());
        db.close();
        return false;
    }
    return true;
}

QStringList SqliteStorage::beginWrite() const
{
    // Take the write lock at the start: a reader that later wants to write could be refused.
    return {QStringLiteral("BEGIN IMMEDIATE")};
}

QString SqliteStorage::nowMsSql() const
{
    return QStringLiteral("CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER)");
}

} // namespace tolvane::server::storage
