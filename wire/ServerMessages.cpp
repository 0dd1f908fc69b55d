#include "wire/ServerMessages.h"

#include "wire/Commands.h"
#include "wire/Text.h"

namespace wire
{

namespace
{

Packet Start(std::uint8_t command)
{
    Packet p;
    p.SetCommandCode(command);
    return p;
}

QString Single(const Packet& p, std::size_t offset, std::size_t width)
{
    return DecodeSingleByteText(p.Field(offset, width));
}

void PutSingle(Packet& p, std::size_t offset, std::size_t width, const QString& text)
{
    WriteSingleByteText(p, offset, width, text.toLatin1());
}

template <std::size_t N>
void PutWords(Packet& p, std::size_t offset, const std::array<std::uint32_t, N>& words)
{
    for (std::size_t i = 0; i < N; ++i)
        p.SetU32(offset + 4 * i, words[i]);
}

template <std::size_t N>
void GetWords(const Packet& p, std::size_t offset, std::array<std::uint32_t, N>& words)
{
    for (std::size_t i = 0; i < N; ++i)
        words[i] = p.U32(offset + 4 * i);
}

} // namespace

double CountValue(std::uint64_t count)
{
    double v = 0;
    for (int i = 7; i >= 0; --i)
        v = v * 256 + double((count >> (8 * i)) & 0xFF);
    return v;
}

Packet EncodeHandStart(const HandStart& m)
{
    Packet p = Start(CmdHandStart);
    p.SetU8(6, m.seatFlag);
    p.SetU8(8, m.count);
    PutWords(p, 16, m.cards);
    for (std::size_t k = 0; k < 3; ++k) {
        p.SetU8(116 + k, m.otherFlags[k]);
        p.SetU8(119 + k, m.otherCounts[k]);
    }
    return p;
}

std::optional<HandStart> DecodeHandStart(const Packet& p)
{
    if (p.CommandCode() != CmdHandStart)
        return std::nullopt;
    HandStart m;
    m.seatFlag = p.U8(6);
    m.count = p.U8(8);
    GetWords(p, 16, m.cards);
    for (std::size_t k = 0; k < 3; ++k) {
        m.otherFlags[k] = p.U8(116 + k);
        m.otherCounts[k] = p.U8(119 + k);
    }
    return m;
}

Packet EncodeTurn(const Turn& m)
{
    Packet p = Start(CmdTurn);
    p.SetU8(6, m.actorFlag);
    p.SetU8(11, m.nextFlag);
    p.SetU8(15, m.subType);
    p.SetU8(17, m.count);
    p.SetU8(18, m.playType);
    PutWords(p, 20, m.cards);
    p.SetU8(152, m.trickPoints);
    p.SetU8(153, m.totalPoints);
    p.SetU8(154, m.totalFlag);
    return p;
}

std::optional<Turn> DecodeTurn(const Packet& p)
{
    if (p.CommandCode() != CmdTurn)
        return std::nullopt;
    Turn m;
    m.actorFlag = p.U8(6);
    m.nextFlag = p.U8(11);
    m.subType = p.U8(15);
    m.count = p.U8(17);
    m.playType = p.U8(18);
    GetWords(p, 20, m.cards);
    m.trickPoints = p.U8(152);
    m.totalPoints = p.U8(153);
    m.totalFlag = p.U8(154);
    return m;
}

Packet EncodeHandResult(const HandResult& m)
{
    Packet p = Start(CmdHandResult);
    p.SetU8(6, m.seatFlag);
    p.SetU32BE(8, m.stake);
    p.SetU8(15, m.moneyKind);
    p.SetU8(16, m.count);
    PutWords(p, 20, m.remaining);
    p.SetU8(152, m.finishOrder);
    p.SetU8(153, m.cardPoints);
    p.SetU8(154, m.finalScoreSize);
    p.SetU8(155, m.place);
    p.SetU8(157, m.deltaSize);
    p.SetU8(158, m.outcome);
    p.SetU8(159, m.sign);
    p.SetU64(163, m.total);
    p.SetU64(171, m.finalAmount);
    p.SetU8(179, m.level);
    return p;
}

std::optional<HandResult> DecodeHandResult(const Packet& p)
{
    if (p.CommandCode() != CmdHandResult)
        return std::nullopt;
    HandResult m;
    m.seatFlag = p.U8(6);
    m.stake = p.U32BE(8);
    m.moneyKind = p.U8(15);
    m.count = p.U8(16);
    GetWords(p, 20, m.remaining);
    m.finishOrder = p.U8(152);
    m.cardPoints = p.U8(153);
    m.finalScoreSize = p.U8(154);
    m.place = p.U8(155);
    m.deltaSize = p.U8(157);
    m.outcome = p.U8(158);
    m.sign = p.U8(159);
    m.total = p.U64(163);
    m.finalAmount = p.U64(171);
    m.level = p.U8(179);
    return m;
}

Packet EncodeDeparture(const Departure& m)
{
    Packet p = Start(CmdDeparture);
    p.SetU8(6, m.seatMask);
    p.SetU8(15, m.subType);
    return p;
}

std::optional<Departure> DecodeDeparture(const Packet& p)
{
    if (p.CommandCode() != CmdDeparture)
        return std::nullopt;
    return Departure{p.U8(6), p.U8(15)};
}

Packet EncodeLoginResult(const LoginResult& m)
{
    Packet p = Start(CmdLoginResult);
    p.SetU8(9, m.timeoutLimit);
    p.SetU8(11, m.turnSeconds);
    p.SetU8(15, m.outcome);
    PutSingle(p, 16, 100, m.webUrl);
    return p;
}

std::optional<LoginResult> DecodeLoginResult(const Packet& p)
{
    if (p.CommandCode() != CmdLoginResult)
        return std::nullopt;
    return LoginResult{p.U8(9), p.U8(11), p.U8(15), Single(p, 16, 100)};
}

Packet EncodePlayerInfo(const PlayerInfo& m)
{
    Packet p = Start(CmdPlayerInfo);
    p.SetU8(6, m.recipientFlag);
    WriteDoubleByteText(p, 16, 32, m.nickname);
    PutSingle(p, 48, 16, m.avatar);
    p.SetU8(64, m.sex);
    WritePairText(p, 72, 8, m.region);
    p.SetU64(80, m.scorePoints);
    p.SetU64(88, m.credit);
    p.SetU64(96, m.coins);
    p.SetU64(104, m.spareCounts[0]);
    WritePairText(p, 112, 16, m.levelName);
    p.SetU64(128, m.spareCounts[1]);
    p.SetU64(136, m.spareCounts[2]);
    p.SetU64(144, m.spareCounts[3]);
    p.SetU32(152, m.logins);
    p.SetU32(156, m.drops);
    p.SetU32(160, m.wins);
    p.SetU32(164, m.losses);
    PutSingle(p, 168, 16, m.account);
    WritePairText(p, 184, 24, m.title);
    p.SetU8(208, m.ready);
    PutSingle(p, 210, 8, m.voiceGroup);
    PutSingle(p, 218, 8, m.voiceSet);
    p.SetU64(226, m.seatWord);
    return p;
}

std::optional<PlayerInfo> DecodePlayerInfo(const Packet& p)
{
    if (p.CommandCode() != CmdPlayerInfo)
        return std::nullopt;
    PlayerInfo m;
    m.recipientFlag = p.U8(6);
    m.nickname = DecodeDoubleByteText(p.Field(16, 32));
    m.avatar = Single(p, 48, 16);
    m.sex = p.U8(64);
    m.region = DecodePairText(p.Field(72, 8));
    m.scorePoints = p.U64(80);
    m.credit = p.U64(88);
    m.coins = p.U64(96);
    m.spareCounts = {p.U64(104), p.U64(128), p.U64(136), p.U64(144)};
    m.levelName = DecodePairText(p.Field(112, 16));
    m.logins = p.U32(152);
    m.drops = p.U32(156);
    m.wins = p.U32(160);
    m.losses = p.U32(164);
    m.account = Single(p, 168, 16);
    m.title = DecodePairText(p.Field(184, 24));
    m.ready = p.U8(208);
    m.voiceGroup = Single(p, 210, 8);
    m.voiceSet = Single(p, 218, 8);
    m.seatWord = p.U64(226);
    return m;
}

Packet EncodePlayerQuit(const PlayerQuit& m)
{
    Packet p = Start(CmdPlayerQuit);
    PutSingle(p, 16, 16, m.account);
    return p;
}

std::optional<PlayerQuit> DecodePlayerQuit(const Packet& p)
{
    if (p.CommandCode() != CmdPlayerQuit)
        return std::nullopt;
    return PlayerQuit{Single(p, 16, 16)};
}

Packet EncodeGameOverNotice(const GameOverNotice& m)
{
    Packet p = Start(CmdGameOver);
    WriteDoubleByteText(p, 16, 200, m.text);
    return p;
}

std::optional<GameOverNotice> DecodeGameOverNotice(const Packet& p)
{
    if (p.CommandCode() != CmdGameOver)
        return std::nullopt;
    return GameOverNotice{DecodeDoubleByteText(p.Field(16, 200))};
}

Packet EncodeReady(const Ready& m)
{
    Packet p = Start(CmdReady);
    p.SetU8(6, m.seatFlag);
    p.SetU8(15, m.ready);
    PutSingle(p, 16, 16, m.account);
    return p;
}

std::optional<Ready> DecodeReady(const Packet& p)
{
    if (p.CommandCode() != CmdReady)
        return std::nullopt;
    return Ready{p.U8(6), p.U8(15), Single(p, 16, 16)};
}

Packet EncodeReconnectResult(const ReconnectResult& m)
{
    Packet p = Start(CmdReconnectResult);
    p.SetU8(15, m.outcome);
    return p;
}

std::optional<ReconnectResult> DecodeReconnectResult(const Packet& p)
{
    if (p.CommandCode() != CmdReconnectResult)
        return std::nullopt;
    return ReconnectResult{p.U8(15)};
}

} // namespace wire
