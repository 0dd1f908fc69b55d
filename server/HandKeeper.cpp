/*
 * Turns stored player records into profiles, and writes a finished hand's coin and score changes
 * for the human seats to storage before copying the stored totals back. keep builds one change per
 * non-bot seat, and the parallel seats list records which seat each change came from. That way the
 * k-th stored record maps back to seat seats[k].
 */
#include "server/HandKeeper.h"

#include "server/ServerLog.h"
#include "server/storage/Storage.h"

#include <vector>

PlayerProfile HandKeeper::ProfileOf(const PlayerRecord& r)
{
    PlayerProfile p;
    p.account = r.account;
    p.nickname = r.nickname;
    p.avatar = r.avatar;
    p.sex = r.sex;
    p.region = r.region;
    p.title = r.title;
    p.coins = r.coins;
    p.scorePoints = r.scorePoints;
    // The level is derived from the stored score points rather than read from the record.
    p.level = PlayerProfile::LevelForScore(r.scorePoints);
    p.credit = r.credit;
    p.logins = r.logins;
    p.drops = r.drops;
    p.wins = r.wins;
    p.losses = r.losses;
    return p;
}

bool HandKeeper::keep(std::array<PlayerProfile, 4>& profiles,
                      const std::array<HandScoring::SeatOutcome, 4>& outcomes) const
{
    std::vector<SeatChange> changes;
    std::vector<int> seats;
    for (int i = 0; i < 4; ++i) {
        if (profiles[i].bot)
            continue;
        changes.push_back({profiles[i].account, outcomes[i].coinChange, outcomes[i].delta});
        seats.push_back(i);
    }
    // A table of bots alone has nothing to store, and that counts as success.
    if (changes.empty())
        return true;
    if (!storage_)
        return false;
    std::vector<PlayerRecord> stored;
    QString error;
    // Records are matched to seats by position, so a count mismatch is treated as a failure and no
    // profile is changed.
    if (!storage_->applyHand(changes, &stored, &error) || stored.size() != seats.size()) {
        ServerLog::Write(error);
        return false;
    }
    for (std::size_t k = 0; k < seats.size(); ++k) {
        PlayerProfile& p = profiles[seats[k]];
        const PlayerProfile kept = ProfileOf(stored[k]);
        // Only the counters are replaced; identity fields such as account, nickname and avatar
        // stay as the live profile has them.
        p.coins = kept.coins;
        p.scorePoints = kept.scorePoints;
        p.level = kept.level;
        p.credit = kept.credit;
        p.logins = kept.logins;
        p.drops = kept.drops;
        p.wins = kept.wins;
        p.losses = kept.losses;
    }
    return true;
}
