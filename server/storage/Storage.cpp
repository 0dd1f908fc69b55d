/*
 * Picks a storage back end from the target's form and holds the one query observer for the
 * process. A target beginning with a PostgreSQL URL scheme goes to PostgresStorage. Any other
 * target is taken as a SQLite path, so ":memory:" and plain file names share that path.
 */
#include "server/storage/Storage.h"

#include "server/storage/Namespace.h"
#include "server/storage/PostgresStorage.h"
#include "server/storage/SqliteStorage.h"

#include <QFileInfo>

namespace tolvane::server::storage
{

namespace
{

bool IsPostgres(const QString& target)
{
    return target.startsWith(QStringLiteral("postgresql://")) ||
           target.startsWith(QStringLiteral("postgres://"));
}

} // namespace

Storage::~Storage() = default;

Storage::QueryObserver& Storage::Observer()
{
    // A function-local static, built on first use and shared by every Storage. It stays an empty
    // std::function until SetQueryObserver gives it one.
    static Storage::QueryObserver observer;
    return observer;
}

void Storage::SetQueryObserver(QueryObserver observer)
{
    Observer() = std::move(observer);
}

std::unique_ptr<Storage> Storage::Open(const QString& target, QString* error)
{
    // Checked before the back end is chosen, since an empty string would otherwise fall through to
    // SQLite as a file name.
    if (target.isEmpty()) {
        *error = QStringLiteral("no database given");
        return nullptr;
    }
    return IsPostgres(target) ? PostgresStorage::Open(target, error)
                              : SqliteStorage::Open(target, error);
}

bool Storage::Exists(const QString& target)
{
    // PostgreSQL targets always count as existing; for SQLite only ":memory:" or an existing
    // regular file does, so a directory at that path returns false.
    return IsPostgres(target) || target == QLatin1String(":memory:") || QFileInfo(target).isFile();
}

QString Storage::Describe(const QString& target)
{
    // Only PostgreSQL URLs can carry a password to hide; a SQLite path is returned unchanged.
    return IsPostgres(target) ? PostgresStorage::Redacted(target) : target;
}

} // namespace tolvane::server::storage
