// Keeps a finished hand in storage before anyone learns of it, and hands back what is stored.
#pragma once

#include "server/storage/StorageRecords.h"
#include "server/table/HandScoring.h"
#include "server/table/Namespace.h"
#include "server/table/PlayerProfile.h"

#include <array>

namespace tolvane::server::storage
{
class Storage;
}

namespace tolvane::server::table
{

class HandKeeper
{
public:
    explicit HandKeeper(Storage* storage = nullptr) : storage_(storage) {}
    void setStorage(Storage* storage) { storage_ = storage; }

    // Stores the humans' changes and the hand's audit row in one transaction; on success their
    // profiles become what is stored (which also counts hands they finished on other servers
    // meanwhile). A human without a row yet gets one from `before` (the seats as the hand
    // began). False when nothing was kept.
    bool keep(const std::array<PlayerProfile, 4>& before, std::array<PlayerProfile, 4>& profiles,
              const std::array<HandScoring::SeatOutcome, 4>& outcomes,
              const HandRecord& record) const;

    static PlayerProfile ProfileOf(const PlayerRecord& record);
    // The stored form of a profile: the row a player's first hand creates.
    static PlayerRecord RecordOf(const PlayerProfile& profile);

private:
    Storage* storage_;
};

} // namespace tolvane::server::table
