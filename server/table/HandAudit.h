// The audit trail's rows: what a finished hand did to each seat, or that a hand was voided.
#pragma once

#include "server/storage/StorageRecords.h"
#include "server/table/HandScoring.h"
#include "server/table/Namespace.h"
#include "server/table/PlayerProfile.h"

#include <array>

namespace tolvane::server::table
{

namespace HandAudit
{

// handId: fixed at the deal, so that a hand stored again after a crash is stored once.
HandRecord Finished(const QString& serverId, int table, int hand, const QString& handId,
                    const std::array<PlayerProfile, 4>& profiles,
                    const std::array<HandScoring::SeatOutcome, 4>& outcomes);
HandRecord Voided(const QString& serverId, int table, int hand,
                  const std::array<QByteArray, 4>& accounts, const QString& reason);

} // namespace HandAudit

} // namespace tolvane::server::table
