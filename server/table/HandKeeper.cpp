/*
 * Stores a finished hand's effect on its human seats and copies the stored standing back into
 * their profiles. Bots are skipped. Each person adds a SeatChange with its coin change, point
 * delta and pre-hand record. The storage's answer is matched to seats by position, stored[k] to
 * seats[k]. ProfileOf and RecordOf convert between storage records and profiles.
 */
#include "server/table/HandKeeper.h"

#include "server/base/MetricsRegistry.h"
#include "server/base/ServerLog.h"
#include "server/storage/Storage.h"
#include "server/table/Namespace.h"

#include <QElapsedTimer>
#include <vector>

namespace tolvane::server::table
{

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
    // The level is not stored; it is derived again from the score on every read.
    p.level = PlayerProfile::LevelForScore(r.scorePoints);
    p.credit = r.credit;
    p.logins = r.logins;
    p.drops = r.drops;
    p.wins = r.wins;
    p.losses = r.losses;
    return p;
}

PlayerRecord HandKeeper::RecordOf(const PlayerProfile& p)
{
    PlayerRecord r;
    r.account = p.account;
    r.nickname = p.nickname;
    r.avatar = p.avatar;
    r.sex = p.sex;
    r.region = p.region;
    r.title = p.title;
    r.coins = p.coins;
    r.scorePoints = p.scorePoints;
    r.credit = p.credit;
    r.logins = p.logins;
    r.drops = p.drops;
    r.wins = p.wins;
    r.losses = p.losses;
    return r;
}

bool HandKeeper::keep(const std::array<PlayerProfile, 4>& before,
                      std::array<PlayerProfile, 4>& profiles,
                      const std::array<HandScoring::SeatOutcome, 4>& outcomes,
                      const HandRecord& record) const
{
    std::vector<SeatChange> changes;
    std::vector<int> seats;
    for (int i = 0; i < 4; ++i) {
        if (profiles[i].bot)
            continue;
        changes.push_back(
            {profiles[i].account, outcomes[i].coinChange, outcomes[i].delta, RecordOf(before[i])});
        seats.push_back(i);
    }
    // With no storage, only a hand with no person at it counts as kept. A hand with any person
    // returns false and is void.
    if (!storage_)
        return changes.empty();
    std::vector<PlayerRecord> stored;
    QString error;
    QElapsedTimer storing;
    storing.start();
    // A bots-only hand writes just its audit row. Otherwise applyHand writes the changes together
    // with the row, and a reply whose count differs from the number of people also fails.
    if (changes.empty() ? !storage_->recordHand(record, &error)
                        : !storage_->applyHand(changes, &stored, &error, &record) ||
                              stored.size() != seats.size()) {
        ServerLog::Write(error);
        return false;
    }
    // Timing and the finished-hands count are recorded only for hands that were kept.
    MetricsRegistry::Global().observe("tolvane_store_seconds",
                                      double(storing.nsecsElapsed()) / 1e9);
    MetricsRegistry::Global().add("tolvane_hands_finished_total");
    // Only the standing fields come from storage; name, avatar, sex, region and title stay as the
    // seat had them.
    for (std::size_t k = 0; k < seats.size(); ++k) {
        PlayerProfile& p = profiles[seats[k]];
        const PlayerProfile kept = ProfileOf(stored[k]);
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

} // namespace tolvane::server::table
