/*
 * Builds the PlayerInfo packet the clients read from a server-side profile, copying each field
 * into the wire message and encoding it. Signed counts are clamped at zero before their unsigned
 * cast, so a credit of -5 goes out as 0 rather than wrapping to a huge number. The level goes out
 * as its display name, not its number.
 */
#include "server/table/PlayerInfoPacket.h"

#include "wire/ServerMessages.h"

#include <algorithm>

namespace tolvane::server::table
{

// The profile as the clients see it: numbers below zero never reach the wire.
wire::Packet PlayerInfo(int recipientFlag, int seatFlag, const PlayerProfile& profile, bool ready)
{
    // count serves the 64-bit balances and number the 32-bit tallies; each maps any negative value
    // to 0 and leaves the rest unchanged.
    const auto count = [](std::int64_t v) { return std::uint64_t(std::max<std::int64_t>(v, 0)); };
    const auto number = [](std::int32_t v) { return std::uint32_t(std::max(v, 0)); };
    wire::PlayerInfo m;
    m.recipientFlag = std::uint8_t(recipientFlag);
    m.nickname = profile.nickname;
    m.avatar = QString::fromLatin1(profile.avatar);
    m.sex = std::uint8_t(profile.sex);
    m.region = profile.region;
    m.scorePoints = count(profile.scorePoints);
    m.credit = count(profile.credit);
    m.coins = count(profile.coins);
    m.levelName = PlayerProfile::LevelName(profile.level);
    m.logins = number(profile.logins);
    m.drops = number(profile.drops);
    m.wins = number(profile.wins);
    m.losses = number(profile.losses);
    m.account = QString::fromLatin1(profile.account);
    m.title = profile.title;
    m.ready = ready ? 1 : 0;
    // The voice fields are the same fixed strings for every player, whatever the profile holds.
    m.voiceGroup = QStringLiteral("27");
    m.voiceSet = QStringLiteral("10");
    m.seatWord = std::uint8_t(seatFlag);
    return wire::EncodePlayerInfo(m);
}

} // namespace tolvane::server::table
