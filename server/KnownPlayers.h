// Profiles of the people seen since the server started, kept while they are connected and
// for a while after (so coins and scores survive a short absence), and never more than a
// fixed number of them.
#pragma once

#include "server/PlayerProfile.h"

#include <QByteArray>
#include <QHash>
#include <functional>
#include <optional>

class KnownPlayers
{
public:
    KnownPlayers(qint64 forgetAfterMs, int maxPlayers)
        : forgetAfterMs_(forgetAfterMs), maxPlayers_(maxPlayers)
    {
    }

    std::optional<PlayerProfile> find(const QByteArray& account) const;
    // Stores the profile; nowMs marks when the player was last seen.
    void store(const PlayerProfile& profile, qint64 nowMs);
    void touch(const QByteArray& account, qint64 nowMs);
    // Forgets players who are not online and were last seen more than the age ago; then, when
    // at the limit, the offline players seen longest ago.
    void prune(qint64 nowMs, const std::function<bool(const QByteArray&)>& online);
    int size() const { return static_cast<int>(players_.size()); }

private:
    struct Entry {
        PlayerProfile profile;
        qint64 lastSeenMs = 0;
    };
    qint64 forgetAfterMs_;
    int maxPlayers_;
    QHash<QByteArray, Entry> players_;
};
