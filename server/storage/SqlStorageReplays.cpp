// The kept hands of SqlStorage: one row per hand in hand_replays (migration 006).
#include "server/storage/HandFilePacking.h"
#include "server/storage/Namespace.h"
#include "server/storage/SqlStorage.h"

#include <QSqlQuery>

namespace tolvane::server::storage
{

namespace
{

// Accounts live in text columns as Latin-1, one character per byte, and ReplayFrom turns them back
// with toLatin1(), so each byte round-trips unchanged.
QVariant AccountText(const QByteArray& account)
{
    return QString::fromLatin1(account);
}

// Reads columns by position: 0 id, 1 at_ms, 2 server_id, 3 to 6 account_1 to account_4, and 7
// data. The SELECTs below must keep that order. withData must be false for a query that leaves out
// data, or value(7) would be read from a missing column.
HandReplayRecord ReplayFrom(const QSqlQuery& q, bool withData)
{
    HandReplayRecord r;
    r.id = q.value(0).toLongLong();
    r.atMs = q.value(1).toLongLong();
    r.serverId = q.value(2).toString();
    // Seat i comes from column 3 + i, so seat 0 is account_1 and seat 3 is account_4.
    for (int i = 0; i < 4; ++i)
        r.accounts[std::size_t(i)] = q.value(3 + i).toString().toLatin1();
    if (withData)
        r.data = HandFilePacking::Unpack(q.value(7).toByteArray());
    return r;
}

} // namespace

// Binds the eight values in the order of the INSERT's column list: id, at_ms, server_id, the four
// accounts, then the packed data. storedBytes is filled before the insert runs, so it holds the
// packed size even when the insert fails.
bool SqlStorage::keepHandReplay(const HandReplayRecord& r, QString* error, qint64* storedBytes)
{
    if (!ensureOpen(error))
        return false;
    QSqlQuery q(database());
    // The explicit qint64 casts make the bound QVariants carry 64-bit integers for id and at_ms.
    QVariantList values{qint64(r.id), qint64(r.atMs), r.serverId};
    for (const QByteArray& a : r.accounts)
        values << AccountText(a);
    const QByteArray packed = HandFilePacking::Pack(r.data);
    if (storedBytes)
        *storedBytes = packed.size();
    values << packed;
    return run(q,
               QStringLiteral("INSERT INTO hand_replays (id, at_ms, server_id, account_1, "
                              "account_2, account_3, account_4, data) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
               values, error);
}

// The one account is bound four times, once per seat column. Rows come newest first, and id breaks
// ties between hands of equal at_ms. An account with no kept hands gives an empty vector; nullopt
// means only that the open or the query failed.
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

// failed separates an error from an absent id. It is cleared first and set only when the open or
// the query fails, so nullopt with *failed false means no row has that id. The pointer is always
// dereferenced.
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

// The comparison is strict, so a hand kept exactly at beforeMs stays. The count comes from the
// driver's numRowsAffected().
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

std::optional<int> SqlStorage::removeHandReplaysBeyond(std::int64_t maxBytes, QString* error)
{
    if (!ensureOpen(error))
        return std::nullopt;
    // Newest first, adding up what each takes; the first that goes over the cap goes, with
    // every older one.
    const QString size = database().driverName() == QStringLiteral("QPSQL")
                             ? QStringLiteral("octet_length(data)")
                             : QStringLiteral("length(data)");
    QSqlQuery q(database());
    if (!run(q,
             QStringLiteral("SELECT at_ms, id, %1 FROM hand_replays ORDER BY at_ms DESC, id DESC")
                 .arg(size),
             {}, error))
        return std::nullopt;
    // Example with maxBytes 100 and sizes newest first of 40, 30 and 50: the totals run 40, 70,
    // 120. The third row is the first over the cap, so it and every row after it in this order are
    // deleted.
    std::int64_t total = 0;
    while (q.next()) {
        total += q.value(2).toLongLong();
        if (total <= maxBytes)
            continue;
        const qint64 atMs = q.value(0).toLongLong();
        const qint64 id = q.value(1).toLongLong();
        // Ends the reading query before the DELETE runs on the same connection, so the delete does
        // not run while the select is still open.
        q.finish();
        QSqlQuery d(database());
        if (!run(d,
                 QStringLiteral("DELETE FROM hand_replays WHERE at_ms < ? OR (at_ms = ? AND id "
                                "<= ?)"),
                 {atMs, atMs, id}, error))
            return std::nullopt;
        return d.numRowsAffected();
    }
    // Reached when every row fits under the cap, an empty table included.
    return 0;
}

} // namespace tolvane::server::storage
