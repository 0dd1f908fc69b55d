// Keeps a finished hand in storage before anyone learns of it, and hands back what is stored.
#pragma once

#include "server/HandScoring.h"
#include "server/PlayerProfile.h"

#include <array>

class Storage;
struct PlayerRecord;

class HandKeeper
{
public:
    explicit HandKeeper(Storage* storage = nullptr) : storage_(storage) {}
    void setStorage(Storage* storage) { storage_ = storage; }

    // Stores the humans' changes; on success their profiles become what is stored (which also
    // counts hands they finished on other servers meanwhile). False when nothing was kept.
    bool keep(std::array<PlayerProfile, 4>& profiles,
              const std::array<HandScoring::SeatOutcome, 4>& outcomes) const;

    static PlayerProfile ProfileOf(const PlayerRecord& record);

private:
    Storage* storage_;
};
