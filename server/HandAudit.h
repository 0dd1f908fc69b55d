// The audit trail's rows: what a finished hand did to each seat, or that a hand was voided.
#pragma once

#include "server/HandScoring.h"
#include "server/PlayerProfile.h"
#include "server/storage/StorageRecords.h"

#include <array>

namespace HandAudit
{

HandRecord Finished(const QString& serverId, int table, int hand,
                    const std::array<PlayerProfile, 4>& profiles,
                    const std::array<HandScoring::SeatOutcome, 4>& outcomes);
HandRecord Voided(const QString& serverId, int table, int hand,
                  const std::array<QByteArray, 4>& accounts, const QString& reason);

} // namespace HandAudit
