/*
 * Keeps an in-memory map from account to the last known profile and the time it was last seen.
 * store replaces the whole entry, while touch only refreshes the time of an account already known.
 * prune evicts entries.
 */
#include "server/KnownPlayers.h"

#include <algorithm>
#include <vector>

std::optional<PlayerProfile> KnownPlayers::find(const QByteArray& account) const
{
    const auto it = players_.constFind(account);
    if (it == players_.constEnd())
        return std::nullopt;
    return it->profile;
}

void KnownPlayers::store(const PlayerProfile& profile, qint64 nowMs)
{
    Entry& e = players_[profile.account];
    e.profile = profile;
    e.lastSeenMs = nowMs;
}

void KnownPlayers::touch(const QByteArray& account, qint64 nowMs)
{
    const auto it = players_.find(account);
    if (it != players_.end())
        it->lastSeenMs = nowMs;
}

void KnownPlayers::prune(qint64 nowMs, const std::function<bool(const QByteArray&)>& online)
{
    std::vector<std::pair<qint64, QByteArray>> offline;
    // Online players are never removed, neither for age nor for the size limit.
    for (auto it = players_.begin(); it != players_.end();) {
        if (online(it.key())) {
            ++it;
        } else if (nowMs - it->lastSeenMs > forgetAfterMs_) {
            it = players_.erase(it);
        } else {
            offline.emplace_back(it->lastSeenMs, it.key());
            ++it;
        }
    }
    if (players_.size() < maxPlayers_)
        return;
    // Down to nine tenths, so that a full map is not sorted again at every login.
    const qsizetype target = maxPlayers_ - (maxPlayers_ + 9) / 10;
    // Pairs sort by last-seen time first, so the players unseen longest are removed first.
    std::sort(offline.begin(), offline.end());
    // If online players alone exceed the target, the loop ends with the map still above it.
    for (const auto& [seen, account] : offline) {
        if (players_.size() <= target)
            break;
        players_.remove(account);
    }
}
