/*
 * Builds the audit rows of a hand. Finished copies each seat's account, point delta and coin
 * change and totals the deductions as tax; Voided records only the accounts and a reason.
 */
#include "server/table/HandAudit.h"

#include "server/base/ServerLog.h"
#include "server/table/Namespace.h"

#include <QUuid>

namespace tolvane::server::table
{

namespace HandAudit
{

HandRecord Finished(const QString& serverId, int table, int hand, const QString& handId,
                    const std::array<PlayerProfile, 4>& profiles,
                    const std::array<HandScoring::SeatOutcome, 4>& outcomes)
{
    HandRecord r;
    r.time = ServerLog::Now();
    // An empty handId gets a fresh UUID, so that row is not tied to the deal and a second store of
    // the same hand would not match it.
    r.handId = handId.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : handId;
    r.serverId = serverId;
    r.table = table;
    r.hand = hand;
    for (int i = 0; i < 4; ++i) {
        r.accounts[i] = profiles[i].account;
        r.points[i] = outcomes[i].delta;
        r.coins[i] = outcomes[i].coinChange;
        // Tax is the sum of all four seats' deductions, widened to 64 bits before adding.
        r.tax += static_cast<std::int64_t>(outcomes[i].deduction);
    }
    return r;
}

HandRecord Voided(const QString& serverId, int table, int hand,
                  const std::array<QByteArray, 4>& accounts, const QString& reason)
{
    HandRecord r;
    r.time = ServerLog::Now();
    // A voided row always gets a new id, even when its hand had one at the deal.
    r.handId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    r.serverId = serverId;
    r.table = table;
    r.hand = hand;
    r.accounts = accounts;
    r.voidReason = reason;
    return r;
}

} // namespace HandAudit

} // namespace tolvane::server::table
