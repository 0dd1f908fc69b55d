// The kept hands of SqlStorage: one row per hand in hand_replays (migration 006).
#include "server/storage/Namespace.h"
#include "server/storage/SqlStorage.h"

#include <QSqlQuery>

namespace tolvane::server::storage
{

namespace
{

QVariant AccountText(const QByteArray& account)
{
    return QString::fromLatin1(account);
}

HandReplayRecord ReplayFrom(const QSqlQuery& q, bool withData)
{
    HandReplayRecord r;
    r.id = q.value(0).toLongLong();
    r.atMs = q.value(1).toLongLong();
    r.serverId = q.value(2).toString();
    for (int i = 0; i < 4; ++i)
        r.accounts[std::size_t(i)] = q.value(3 + i).toString().toLatin1();
    if (withData)
        r.data = q.value(7).toByteArray();
    return r;
}

} // namespace

bool SqlStorage::keepHandReplay(const HandReplayRecord& r, QString* error)
{
    if (!ensureOpen(error))
        return false;
    QSqlQuery q(database());
    QVariantList values{qint64(r.id), qint64(r.atMs), r.serverId};
    for (const QByteArray& a : r.accounts)
        values << AccountText(a);
    values << r.data;
    return run(q,
               QStringLiteral("INSERT INTO hand_replays (id, at_ms, server_id, account_1, "
                              "account_2, account_3, account_4, data) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
               values, error);
}

std::optional<std::vector<HandReplayRecord>> SqlStorage::handReplays(const QByteArray& account,
                                                                     int limit, QString* error)
{
    if (!ensureOpen(error))
        return std::nullopt;
    QSqlQuery q(database());
    const QVariant a = AccountText(account);
    if (!run(q,
             QStringLiteral("SELECT id, at_ms, server_id, account_1, account_2, account_3, "
                            "account_4 FROM hand_replays WHERE account_1 = ? OR account_2 = ? "
                            "OR account_3 = ? OR account_4 = ? ORDER BY at_ms DESC, id DESC "
                            "LIMIT ?"),
             {a, a, a, a, limit}, error))
        return std::nullopt;
    std::vector<HandReplayRecord> out;
    while (q.next())
        out.push_back(ReplayFrom(q, false));
    return out;
}

std::optional<HandReplayRecord> SqlStorage::handReplay(std::int64_t id, bool* failed,
                                                       QString* error)
{
    *failed = false;
    if (!ensureOpen(error)) {
        *failed = true;
        return std::nullopt;
    }
    QSqlQuery q(database());
    if (!run(q,
             QStringLiteral("SELECT id, at_ms, server_id, account_1, account_2, account_3, "
                            "account_4, data FROM hand_replays WHERE id = ?"),
             {qint64(id)}, error)) {
        *failed = true;
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    return ReplayFrom(q, true);
}

std::optional<int> SqlStorage::removeHandReplaysBefore(std::int64_t beforeMs, QString* error)
{
    if (!ensureOpen(error))
        return std::nullopt;
    QSqlQuery q(database());
    if (!run(q, QStringLiteral("DELETE FROM hand_replays WHERE at_ms < ?"), {qint64(beforeMs)},
             error))
        return std::nullopt;
    return q.numRowsAffected();
}

} // namespace tolvane::server::storage
