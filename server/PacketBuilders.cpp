#include "server/PacketBuilders.h"

#include <cstdlib>

namespace PacketBuilders
{

// LoginResult (18): 9 timeout limit, 11 turn length in seconds, 15 outcome (1 accepted,
// 2 start failed, 3 refused), 16..115 web page address (single-byte text, empty = none).
Packet LoginResult(int outcome, int turnSeconds, int timeoutLimit, const QByteArray& webUrl)
{
    Packet p(CmdLogin);
    p.set8(9, timeoutLimit);
    p.set8(11, turnSeconds);
    p.set8(15, outcome);
    p.setSingleByteText(16, 100, webUrl);
    return p;
}

// ReconnectResult (29): 15 outcome (1 accepted, anything else refused).
Packet ReconnectResult(int outcome)
{
    Packet p(CmdReconnectResult);
    p.set8(15, outcome);
    return p;
}

// PlayerInfo (20): 6 the recipient's own seat flag; 16..47 nickname (GBK); 48..63 avatar;
// 64 sex; 72..79 region (pair text); 80 score points, 88 credit, 96 coins, 104 spare (64-bit LE);
// 112..127 level name (pair text); 128..151 spares (0); 152 logins, 156 drops, 160 wins,
// 164 losses (32-bit LE); 168..183 account; 184..207 title (pair text); 208 ready (1);
// 210..217 voice group, 218..225 voice set; 226 the player's seat flag (227..233 zero).
Packet PlayerInfo(int recipientFlag, int seatFlag, const PlayerProfile& profile, bool ready)
{
    Packet p(CmdPlayerInfo);
    p.set8(6, recipientFlag);
    p.setDoubleByteText(16, 32, profile.nickname);
    p.setSingleByteText(48, 16, profile.avatar);
    p.set8(64, profile.sex);
    p.setPairText(72, 8, profile.region);
    p.set64le(80, static_cast<std::uint64_t>(std::max<std::int64_t>(profile.scorePoints, 0)));
    p.set64le(88, static_cast<std::uint64_t>(std::max<std::int64_t>(profile.credit, 0)));
    p.set64le(96, static_cast<std::uint64_t>(std::max<std::int64_t>(profile.coins, 0)));
    p.setPairText(112, 16, PlayerProfile::LevelName(profile.level));
    p.set32le(152, static_cast<std::uint32_t>(std::max(profile.logins, 0)));
    p.set32le(156, static_cast<std::uint32_t>(std::max(profile.drops, 0)));
    p.set32le(160, static_cast<std::uint32_t>(std::max(profile.wins, 0)));
    p.set32le(164, static_cast<std::uint32_t>(std::max(profile.losses, 0)));
    p.setSingleByteText(168, 16, profile.account);
    p.setPairText(184, 24, profile.title);
    p.set8(208, ready ? 1 : 0);
    p.setSingleByteText(210, 8, "27");
    p.setSingleByteText(218, 8, "10");
    p.set8(226, seatFlag);
    return p;
}

// Ready (23): 6 the player's seat flag, 15 = 1, 16..31 the player's account.
Packet Ready(int seatFlag, const QByteArray& account)
{
    Packet p(CmdReady);
    p.set8(6, seatFlag);
    p.set8(15, 1);
    p.setSingleByteText(16, 16, account);
    return p;
}

// HandStart (1): 6 the recipient's seat flag, 8 number of cards n, 16 + 4i card words (LE),
// 116..118 the other seats' flags in seat order after the recipient, 119..121 their counts.
Packet HandStart(int recipientFlag, const std::vector<rules::CardWord>& hand,
                 const std::array<int, 3>& otherFlags, const std::array<int, 3>& otherCounts)
{
    Packet p(CmdHandStart);
    p.set8(6, recipientFlag);
    const int n = std::min<int>(static_cast<int>(hand.size()), 14);
    p.set8(8, n);
    for (int i = 0; i < n; ++i)
        p.set32le(16 + 4 * i, static_cast<std::uint32_t>(hand[i]));
    for (int k = 0; k < 3; ++k) {
        p.set8(116 + k, otherFlags[k]);
        p.set8(119 + k, otherCounts[k]);
    }
    return p;
}

// Turn (6): 6 the seat that acted, 11 the seat to act next, 15 sub-type (0 ordinary, 1 new trick:
// the next seat leads, 10 hand over: trick closed, no buttons); 17 cards played (0 = pass),
// 18 combination type, 20 + 4i card words (suit flag, rank, 0, card id); 152 points lying in
// the trick; 153 points total of the seat whose flag is at 154.
Packet Turn(const TurnFields& f)
{
    Packet p(CmdTurn);
    p.set8(6, f.actorFlag);
    p.set8(11, f.nextFlag);
    p.set8(15, f.subType);
    const int n = std::min<int>(static_cast<int>(f.cards.size()), 5);
    p.set8(17, n);
    p.set8(18, n > 0 ? f.playType : 0);
    for (int i = 0; i < n; ++i)
        p.set32le(20 + 4 * i, static_cast<std::uint32_t>(f.cards[i]));
    p.set8(152, f.trickPoints);
    p.set8(153, f.totalPoints);
    p.set8(154, f.totalFlag);
    return p;
}

// HandResult (9), one per seat: 6 seat flag; 8..11 room stake (32-bit, most significant first);
// 15 money kind (1 coins); 16 cards still held, 20 + 4j their words (LE); 152 finishing order;
// 153 card points; 154 |final score|, 159 its sign (1 positive or zero, 2 negative); 155 place;
// 157 |points won or lost|, 158 outcome (1 win, 2 loss, 3 draw); 163..170 total T (64-bit LE);
// 171..178 final amount F after the 3% deduction (64-bit LE); 179 level 1..40.
Packet HandResult(const ResultFields& f)
{
    Packet p(CmdHandResult);
    p.set8(6, f.seatFlag);
    p.set32be(8, f.stake);
    p.set8(15, f.moneyKind);
    const int n = std::min<int>(static_cast<int>(f.remaining.size()), 14);
    p.set8(16, n);
    for (int j = 0; j < n; ++j)
        p.set32le(20 + 4 * j, static_cast<std::uint32_t>(f.remaining[j]));
    p.set8(152, f.finishOrder);
    p.set8(153, f.cardPoints);
    p.set8(154, std::abs(f.finalScore));
    p.set8(159, f.finalScore < 0 ? 2 : 1);
    p.set8(155, f.place);
    p.set8(157, std::abs(f.delta));
    p.set8(158, f.delta > 0 ? 1 : (f.delta < 0 ? 2 : 3));
    p.set64le(163, f.total);
    p.set64le(171, f.finalAmount);
    p.set8(179, f.level);
    return p;
}

// Departure (16): 6 mask of seat flags (run-away: the seats still present; coin shortage: the
// seats with enough coins), 15 sub-type (1 run-away, 3 coin shortage).
Packet Departure(int subType, int seatMask)
{
    Packet p(CmdDeparture);
    p.set8(6, seatMask & 15);
    p.set8(15, subType);
    return p;
}

// PlayerQuit (21): 16..31 the account of the player who left.
Packet PlayerQuit(const QByteArray& account)
{
    Packet p(CmdPlayerQuit);
    p.setSingleByteText(16, 16, account);
    return p;
}

// GameOverNotice (22): 16..215 the text to show (GBK).
Packet GameOverNotice(const QString& text)
{
    Packet p(CmdGameOver);
    p.setDoubleByteText(16, 200, text);
    return p;
}

// ChatMessage (19): 6 sender's seat flag, 9 voice phrase (1), 11 whisper target's flag or 0,
// 13 voice letter, 15 voice phrase number, 16..215 the text (GBK, passed through).
Packet ChatMessage(int senderFlag, int voiceFlag, int targetFlag, int voiceLetter, int voiceNumber,
                   const QByteArray& gbkText)
{
    Packet p(CmdChat);
    p.set8(6, senderFlag);
    p.set8(9, voiceFlag);
    p.set8(11, targetFlag);
    p.set8(13, voiceLetter);
    p.set8(15, voiceNumber);
    p.setSingleByteText(16, 200, gbkText);
    return p;
}

} // namespace PacketBuilders
