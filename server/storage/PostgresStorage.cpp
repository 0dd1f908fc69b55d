/*
 * Gives SqlStorage its PostgreSQL dialect and connection. Open parses the address into a Target,
 * checks that Qt's driver is present, then opens the connection and runs the migrations, and
 * returns nothing if any step fails. The overrides supply BEGIN for writes, a transaction-scoped
 * advisory lock for migrating, NOTIFY after a moderation event, the database role in audit rows
 * and the statement's own time in milliseconds. watchEvents keeps a callback and subscribes the
 * driver to the event channel, and openConnection subscribes again whenever it opens anew.
 */
#include "server/storage/PostgresStorage.h"

#include "server/storage/Namespace.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>

namespace tolvane::server::storage
{

namespace
{

const QString PostgresDriver = QStringLiteral("QPSQL");

// The channel tolvane-admin notifies when it posts a moderation event.
const QString EventChannel = QStringLiteral("tolvane_moderation");

// Any number; the servers of one database agree on it to migrate one at a time.
constexpr qint64 SchemaLockKey = 0x546f6c76616e65;

} // namespace

PostgresStorage::PostgresStorage(const Target& target, const QString& description)
    : SqlStorage(PostgresDriver, description), target_(target)
{
}

bool PostgresStorage::Parse(const QString& url, Target* target, QString* error)
{
    // StrictMode refuses a malformed address, and either scheme spelling is taken.
    const QUrl u(url, QUrl::StrictMode);
    if (!u.isValid() ||
        (u.scheme() != QStringLiteral("postgresql") && u.scheme() != QStringLiteral("postgres"))) {
        *error = QStringLiteral("not a PostgreSQL address: %1").arg(Redacted(url));
        return false;
    }
    Target t;
    t.host = u.host();
    // -1 when the address names no port.
    t.port = u.port(-1);
    t.user = u.userName();
    t.password = u.password();
    // The path "/game" gives "game"; the leading slash is dropped.
    t.database = u.path().mid(1);
    QStringList options;
    static const QRegularExpression key(QStringLiteral("^[a-z_]+$"));
    for (const auto& [name, value] : QUrlQuery(u).queryItems(QUrl::FullyDecoded)) {
        if (name == QStringLiteral("host")) {
            t.host = value;
        } else if (name == QStringLiteral("port")) {
            bool ok = false;
            t.port = value.toInt(&ok);
            // A port that is not a number from 1 to 65535 refuses the whole address.
            if (!ok || t.port < 1 || t.port > 65535) {
                *error = QStringLiteral("bad port in %1").arg(Redacted(url));
                return false;
            }
        } else if (name == QStringLiteral("user")) {
            t.user = value;
        } else if (name == QStringLiteral("password")) {
            t.password = value;
        } else if (name == QStringLiteral("dbname")) {
            t.database = value;
        } else if (key.match(name).hasMatch() && !value.contains(QLatin1Char(';')) &&
                   !value.contains(QLatin1Char('\''))) {
            // The driver hands these to libpq as "key=value" settings, separated by ';'.
            options << name + QLatin1Char('=') + value;
        } else {
            *error = QStringLiteral("bad setting '%1' in %2").arg(name, Redacted(url));
            // A name that is not lower-case letters and underscores, or a value with ';' or a
            // quote, refuses the whole address rather than being passed to libpq.
            return false;
        }
    }
    if (t.database.isEmpty() || t.database.contains(QLatin1Char('/'))) {
        *error = QStringLiteral("no database name in %1").arg(Redacted(url));
        return false;
    }
    // Joined as "sslmode=require;connect_timeout=5", the form openConnection hands to
    // setConnectOptions.
    t.options = options.join(QLatin1Char(';'));
    *target = t;
    return true;
}

QString PostgresStorage::Redacted(const QString& url)
{
    QUrl u(url);
    // Both places a password can sit are covered: the address's own user information and a
    // password query setting.
    if (!u.password().isEmpty())
        u.setPassword(QStringLiteral("***"));
    QUrlQuery query(u);
    if (query.hasQueryItem(QStringLiteral("password"))) {
        // The setting is removed and added again with the mask, so it moves to the end of the
        // query.
        query.removeAllQueryItems(QStringLiteral("password"));
        query.addQueryItem(QStringLiteral("password"), QStringLiteral("***"));
        u.setQuery(query);
    }
    return u.toString();
}

std::unique_ptr<Storage> PostgresStorage::Open(const QString& url, QString* error)
{
    Target target;
    if (!Parse(url, &target, error))
        return nullptr;
    // Checked before the storage is built, so a missing driver gets a message naming the package
    // instead of an open failure.
    if (!QSqlDatabase::isDriverAvailable(PostgresDriver)) {
        *error =
            QStringLiteral("Qt's PostgreSQL driver is missing (Debian package libqt6sql6-psql)");
        return nullptr;
    }
    // The description is the redacted address, so error texts built from description() do not
    // carry the password.
    std::unique_ptr<PostgresStorage> storage(new PostgresStorage(target, Redacted(url)));
    // On failure the unique_ptr frees the storage, and its destructor closes and removes the
    // connection.
    if (!storage->openConnection(error) || !storage->migrate(error))
        return nullptr;
    return storage;
}

bool PostgresStorage::openConnection(QString* error)
{
    QSqlDatabase db = database();
    db.setHostName(target_.host);
    db.setPort(target_.port);
    db.setUserName(target_.user);
    db.setPassword(target_.password);
    db.setDatabaseName(target_.database);
    db.setConnectOptions(target_.options);
    if (!db.open()) {
        *error =
            QStringLiteral("cannot open database %1: %2").arg(description(), db.lastError().text());
        return false;
    }
    if (onEvent_) // a connection opened anew listens anew
        subscribe();
    return true;
}

QString PostgresStorage::auditUser() const
{
    // An SQL expression spliced into recordAdminAction's statement in place of the unix user's
    // placeholder: the bound value is joined with session_user, so the row records both the unix
    // user and the database role.
    return QStringLiteral("? || ' as database role ' || session_user");
}

QStringList PostgresStorage::announceEvent() const
{
    // postEvent runs this inside its transaction; PostgreSQL delivers a notification only when
    // that transaction commits.
    return {QStringLiteral("NOTIFY %1").arg(EventChannel)};
}

bool PostgresStorage::watchEvents(std::function<void()> onEvent)
{
    onEvent_ = std::move(onEvent);
    // With the connection closed, the subscription waits for openConnection.
    if (database().isOpen())
        subscribe();
    return true;
}

void PostgresStorage::subscribe()
{
    QSqlDriver* driver = database().driver();
    // Already subscribed means the handler is connected too; returning keeps a second call from
    // adding a second handler.
    if (driver->subscribedToNotifications().contains(EventChannel))
        return;
    driver->subscribeToNotification(EventChannel);
    // The driver is the context object, so the handler goes with the driver.
    QObject::connect(driver, &QSqlDriver::notification, driver, [this](const QString& name) {
        if (name == EventChannel && onEvent_)
            onEvent_();
    });
}

void PostgresStorage::afterFailure()
{
    // A statement also fails when the server went away; then the next operation connects anew.
    QSqlQuery q(database());
    // After a failed statement PostgreSQL refuses further statements in the transaction until
    // ROLLBACK; its own failure outside a transaction is ignored.
    q.exec(QStringLiteral("ROLLBACK"));
    // A failing probe means the server is unreachable, so closing lets ensureOpen reconnect next
    // time.
    if (!q.exec(QStringLiteral("SELECT 1")))
        database().close();
}

QStringList PostgresStorage::beginWrite() const
{
    return {QStringLiteral("BEGIN")};
}

QStringList PostgresStorage::lockSchema() const
{
    // pg_advisory_xact_lock waits until no other holder of the key remains and is released at
    // COMMIT or ROLLBACK, so two servers migrating one database take turns.
    return {QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(SchemaLockKey)};
}

// The statement's own time, not the transaction's start: a lease is compared as it is written.
QString PostgresStorage::nowMsSql() const
{
    // Seconds since 1970 times 1000, floored to a whole millisecond and cast to BIGINT to compare
    // with expires_ms.
    return QStringLiteral("CAST(FLOOR(EXTRACT(EPOCH FROM clock_timestamp()) * 1000) AS BIGINT)");
}

} // namespace tolvane::server::storage
