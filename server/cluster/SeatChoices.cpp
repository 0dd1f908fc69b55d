/*
 * Remembers one table per account, each expiring KeepMs after it was chosen, with at most MaxKept
 * entries. choose() makes room when full, and take() hands a choice out once.
 */
#include "server/cluster/SeatChoices.h"

#include "server/cluster/Namespace.h"

namespace tolvane::server::cluster
{

void SeatChoices::choose(const QByteArray& account, std::uint32_t table, qint64 nowMs)
{
    // Pruning happens only when full and the account is new; replacing an existing account's
    // choice needs no room.
    if (kept_.size() >= MaxKept && !kept_.contains(account))
        prune(nowMs);
    if (kept_.size() >= MaxKept) {
        // All in force: the one that lapses first goes.
        auto oldest = kept_.begin();
        for (auto it = kept_.begin(); it != kept_.end(); ++it)
            if (it->untilMs < oldest->untilMs)
                oldest = it;
        kept_.erase(oldest);
    }
    kept_.insert(account, {table, nowMs + KeepMs});
}

std::optional<std::uint32_t> SeatChoices::take(const QByteArray& account, qint64 nowMs)
{
    const auto it = kept_.constFind(account);
    if (it == kept_.cend())
        return std::nullopt;
    const Choice choice = *it;
    kept_.erase(it);
    // An expired choice is still erased, so it is neither returned nor kept.
    if (choice.untilMs < nowMs)
        return std::nullopt;
    return choice.table;
}

void SeatChoices::prune(qint64 nowMs)
{
    for (auto it = kept_.begin(); it != kept_.end();)
        it = it->untilMs < nowMs ? kept_.erase(it) : std::next(it);
}

} // namespace tolvane::server::cluster
