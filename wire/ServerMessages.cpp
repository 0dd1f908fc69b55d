/*
 * Builds and reads each server message by describing its fields once, as a layout lambda that is
 * given an io object and the record. The macro passes the same layout to EncodeWith and DecodeWith
 * under the message's command code, so writing and reading a message use the same offsets, and
 * moving a field in its layout moves it in both directions. CountValue stands apart and turns a
 * raw 64-bit count into the double that is shown.
 */
#include "wire/ServerMessages.h"

#include "wire/Commands.h"
#include "wire/FieldLayout.h"
#include "wire/Text.h"

namespace wire
{

// Adds up the eight bytes from the most significant down, multiplying by 256 each time, so the
// double is rounded at every step rather than once. For count 0x0102, i = 7..2 add zeros, i = 1
// gives 1, and i = 0 gives 1 * 256 + 2 = 258.
double CountValue(std::uint64_t count)
{
    double v = 0;
    for (int i = 7; i >= 0; --i)
        v = v * 256 + double((count >> (8 * i)) & 0xFF);
    return v;
}

// The field offsets of each message are the ones ServerMessages.h gives above its record.
#define TOLVANE_WIRE_CODEC(Name, Command)                                                          \
    Packet Encode##Name(const Name& m)                                                             \
    {                                                                                              \
        return EncodeWith(Command, m, Name##Layout);                                               \
    }                                                                                              \
    std::optional<Name> Decode##Name(const Packet& p)                                              \
    {                                                                                              \
        return DecodeWith<Name>(Command, p, Name##Layout);                                         \
    }

// Offsets are absolute within the packet. The 25 four-byte card words run from 16 to 115 and end
// just before otherFlags at 116, so adding card slots would overlap the flags.
constexpr auto HandStartLayout = [](auto& io, auto& m) {
    io.U8(6, m.seatFlag);
    io.U8(8, m.count);
    io.Words(16, m.cards);
    io.Bytes(116, m.otherFlags);
    io.Bytes(119, m.otherCounts);
};
TOLVANE_WIRE_CODEC(HandStart, CmdHandStart)

constexpr auto TurnLayout = [](auto& io, auto& m) {
    io.U8(6, m.actorFlag);
    io.U8(11, m.nextFlag);
    io.U8(15, m.subType);
    io.U8(17, m.count);
    io.U8(18, m.playType);
    // Thirty-three words from 20 end at 151, right before trickPoints at 152. HandResult's
    // remaining cards use the same span.
    io.Words(20, m.cards);
    io.U8(152, m.trickPoints);
    io.U8(153, m.totalPoints);
    io.U8(154, m.totalFlag);
};
TOLVANE_WIRE_CODEC(Turn, CmdTurn)

constexpr auto HandResultLayout = [](auto& io, auto& m) {
    io.U8(6, m.seatFlag);
    // The stake is the one field read and written through U32BE, because it is big-endian on the
    // wire while every other multi-byte field here is little-endian.
    io.U32BE(8, m.stake);
    io.U8(15, m.moneyKind);
    io.U8(16, m.count);
    io.Words(20, m.remaining);
    io.U8(152, m.finishOrder);
    io.U8(153, m.cardPoints);
    io.U8(154, m.finalScoreSize);
    io.U8(155, m.place);
    io.U8(157, m.deltaSize);
    io.U8(158, m.outcome);
    io.U8(159, m.sign);
    io.U64(163, m.total);
    io.U64(171, m.finalAmount);
    io.U8(179, m.level);
};
TOLVANE_WIRE_CODEC(HandResult, CmdHandResult)

constexpr auto DepartureLayout = [](auto& io, auto& m) {
    io.U8(6, m.seatMask);
    io.U8(15, m.subType);
};
TOLVANE_WIRE_CODEC(Departure, CmdDeparture)

constexpr auto LoginResultLayout = [](auto& io, auto& m) {
    io.U8(9, m.timeoutLimit);
    io.U8(11, m.turnSeconds);
    io.U8(15, m.outcome);
    io.SingleByte(16, 100, m.webUrl);
};
TOLVANE_WIRE_CODEC(LoginResult, CmdLoginResult)

constexpr auto PlayerInfoLayout = [](auto& io, auto& m) {
    io.U8(6, m.recipientFlag);
    io.DoubleByte(16, 32, m.nickname);
    io.SingleByte(48, 16, m.avatar);
    io.U8(64, m.sex);
    io.Pair(72, 8, m.region);
    // These 64-bit counts are kept as raw integers. CountValue turns one into its displayed value.
    io.U64(80, m.scorePoints);
    io.U64(88, m.credit);
    io.U64(96, m.coins);
    io.U64(104, m.spareCounts[0]);
    io.Pair(112, 16, m.levelName);
    io.U64(128, m.spareCounts[1]);
    io.U64(136, m.spareCounts[2]);
    io.U64(144, m.spareCounts[3]);
    io.U32(152, m.logins);
    io.U32(156, m.drops);
    io.U32(160, m.wins);
    io.U32(164, m.losses);
    io.SingleByte(168, 16, m.account);
    io.Pair(184, 24, m.title);
    io.U8(208, m.ready);
    io.SingleByte(210, 8, m.voiceGroup);
    io.SingleByte(218, 8, m.voiceSet);
    // The whole 64-bit word is kept, and PlayerInfo::SeatFlag takes the player's seat from its
    // lowest byte.
    io.U64(226, m.seatWord);
};
TOLVANE_WIRE_CODEC(PlayerInfo, CmdPlayerInfo)

constexpr auto PlayerQuitLayout = [](auto& io, auto& m) { io.SingleByte(16, 16, m.account); };
TOLVANE_WIRE_CODEC(PlayerQuit, CmdPlayerQuit)

constexpr auto GameOverNoticeLayout = [](auto& io, auto& m) { io.DoubleByte(16, 200, m.text); };
TOLVANE_WIRE_CODEC(GameOverNotice, CmdGameOver)

constexpr auto ReadyLayout = [](auto& io, auto& m) {
    io.U8(6, m.seatFlag);
    io.U8(15, m.ready);
    io.SingleByte(16, 16, m.account);
};
TOLVANE_WIRE_CODEC(Ready, CmdReady)

constexpr auto ReconnectResultLayout = [](auto& io, auto& m) { io.U8(15, m.outcome); };
// Only the outcome byte at 15 is carried, and every other byte of the message is ignored.
TOLVANE_WIRE_CODEC(ReconnectResult, CmdReconnectResult)

#undef TOLVANE_WIRE_CODEC

} // namespace wire
