// The messages the server sends, as records that mirror the wire: every byte value is kept as it
// arrived (a count may exceed what the message allows), so that the receiver decides what is
// valid. Encode* builds the zero-filled packet; Decode* gives nothing when the command code is
// another one. Offsets 260..261 (the session token) belong to the connection (Commands.h).
#pragma once

#include "wire/Packet.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace wire
{

// A 64-bit count (little-endian) as the client accumulates it: most significant byte first, in a
// double, so that values beyond 2^53 round the way the table shows them.
double CountValue(std::uint64_t count);

// HandStart (1): 6 the recipient's seat flag; 8 the number of cards n; 16 + 4i card i (CardWord,
// little-endian); 116..118 the other seats' flags; 119..121 their card counts.
inline constexpr std::size_t HandStartCardSlots = 25; // 16..115
struct HandStart {
    std::uint8_t seatFlag = 0;
    std::uint8_t count = 0;
    std::array<std::uint32_t, HandStartCardSlots> cards{};
    std::array<std::uint8_t, 3> otherFlags{};
    std::array<std::uint8_t, 3> otherCounts{};
    bool operator==(const HandStart&) const = default;
};
Packet EncodeHandStart(const HandStart& m);
std::optional<HandStart> DecodeHandStart(const Packet& p);

// Turn (6): 6 the seat that acted; 11 the seat to act next; 15 sub-type (TurnNewTrick ...);
// 17 cards played n (0 = pass); 18 combination type; 20 + 4i card i (suit flag, rank, 0, card id);
// 152 points lying in the trick; 153 the points total of the seat whose flag is at 154.
inline constexpr std::size_t TurnCardSlots = 33; // 20..151
struct Turn {
    std::uint8_t actorFlag = 0;
    std::uint8_t nextFlag = 0;
    std::uint8_t subType = 0;
    std::uint8_t count = 0;
    std::uint8_t playType = 0;
    std::array<std::uint32_t, TurnCardSlots> cards{};
    std::uint8_t trickPoints = 0;
    std::uint8_t totalPoints = 0;
    std::uint8_t totalFlag = 0;
    bool operator==(const Turn&) const = default;
};
Packet EncodeTurn(const Turn& m);
std::optional<Turn> DecodeTurn(const Packet& p);

// HandResult (9), one per seat: 6 seat flag; 8..11 room stake (big-endian); 15 money kind
// (1 coins, else gold bars); 16 cards still held n, 20 + 4j their words; 152 finishing order;
// 153 card points; 154 |final score|; 155 place; 157 |points won or lost|; 158 outcome (1 win,
// 2 loss, else draw); 159 sign of the final score (1 positive, 2 negative); 163..170 total T and
// 171..178 final amount F (64-bit counts); 179 level 1..40.
inline constexpr std::size_t ResultCardSlots = 33; // 20..151
struct HandResult {
    std::uint8_t seatFlag = 0;
    std::uint32_t stake = 0;
    std::uint8_t moneyKind = 0;
    std::uint8_t count = 0;
    std::array<std::uint32_t, ResultCardSlots> remaining{};
    std::uint8_t finishOrder = 0;
    std::uint8_t cardPoints = 0;
    std::uint8_t finalScoreSize = 0;
    std::uint8_t place = 0;
    std::uint8_t deltaSize = 0;
    std::uint8_t outcome = 0;
    std::uint8_t sign = 0;
    std::uint64_t total = 0;
    std::uint64_t finalAmount = 0;
    std::uint8_t level = 0;
    bool operator==(const HandResult&) const = default;
};
Packet EncodeHandResult(const HandResult& m);
std::optional<HandResult> DecodeHandResult(const Packet& p);

// Departure (16): 6 mask of seat flags (run-away: the seats still present; coin shortage: the
// seats with enough coins); 15 sub-type (DepartureRunAway, DepartureCoinShortage; 0, 2 nothing).
struct Departure {
    std::uint8_t seatMask = 0;
    std::uint8_t subType = 0;
    bool operator==(const Departure&) const = default;
};
Packet EncodeDeparture(const Departure& m);
std::optional<Departure> DecodeDeparture(const Packet& p);

// LoginResult (18): 9 timeout limit (0 = never); 11 turn length in seconds; 15 outcome
// (LoginAccepted, LoginStartFailed, else refused); 16..115 web page address, single-byte text.
struct LoginResult {
    std::uint8_t timeoutLimit = 0;
    std::uint8_t turnSeconds = 0;
    std::uint8_t outcome = 0;
    QString webUrl;
    bool operator==(const LoginResult&) const = default;
};
Packet EncodeLoginResult(const LoginResult& m);
std::optional<LoginResult> DecodeLoginResult(const Packet& p);

// PlayerInfo (20): 6 the recipient's own seat flag; 16..47 nickname (double-byte); 48..63 avatar
// (single-byte); 64 sex; 72..79 region (pair); 80 score points, 88 credit, 96 coins, 104 spare 0
// (64-bit counts); 112..127 level name (pair); 128, 136, 144 spares 1..3; 152 logins, 156 drops,
// 160 wins, 164 losses (32-bit); 168..183 account (single-byte); 184..207 title (pair); 208 ready
// (1); 210..217 voice group, 218..225 voice set (single-byte); 226..233 a 64-bit count whose
// lowest byte is the player's seat flag.
struct PlayerInfo {
    std::uint8_t recipientFlag = 0;
    QString nickname;
    QString avatar;
    std::uint8_t sex = 0;
    QString region;
    std::uint64_t scorePoints = 0;
    std::uint64_t credit = 0;
    std::uint64_t coins = 0;
    std::array<std::uint64_t, 4> spareCounts{};
    QString levelName;
    std::uint32_t logins = 0;
    std::uint32_t drops = 0;
    std::uint32_t wins = 0;
    std::uint32_t losses = 0;
    QString account;
    QString title;
    std::uint8_t ready = 0;
    QString voiceGroup;
    QString voiceSet;
    std::uint64_t seatWord = 0; // seat flag in the low byte
    std::uint8_t SeatFlag() const { return std::uint8_t(seatWord & 0xFF); }
    bool operator==(const PlayerInfo&) const = default;
};
Packet EncodePlayerInfo(const PlayerInfo& m);
std::optional<PlayerInfo> DecodePlayerInfo(const Packet& p);

// PlayerQuit (21): 16..31 the account of the player who left (single-byte).
struct PlayerQuit {
    QString account;
    bool operator==(const PlayerQuit&) const = default;
};
Packet EncodePlayerQuit(const PlayerQuit& m);
std::optional<PlayerQuit> DecodePlayerQuit(const Packet& p);

// GameOverNotice (22): 16..215 the text to show (double-byte).
struct GameOverNotice {
    QString text;
    bool operator==(const GameOverNotice&) const = default;
};
Packet EncodeGameOverNotice(const GameOverNotice& m);
std::optional<GameOverNotice> DecodeGameOverNotice(const Packet& p);

// Ready (23): 6 the player's seat flag; 15 = 1 when the player is ready; 16..31 the account.
struct Ready {
    std::uint8_t seatFlag = 0;
    std::uint8_t ready = 0;
    QString account;
    bool operator==(const Ready&) const = default;
};
Packet EncodeReady(const Ready& m);
std::optional<Ready> DecodeReady(const Packet& p);

// ReconnectResult (29): 15 outcome (LoginAccepted, else refused).
struct ReconnectResult {
    std::uint8_t outcome = 0;
    bool operator==(const ReconnectResult&) const = default;
};
Packet EncodeReconnectResult(const ReconnectResult& m);
std::optional<ReconnectResult> DecodeReconnectResult(const Packet& p);

} // namespace wire
