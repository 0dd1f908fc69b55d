/*
 * Encodes and decodes the client's packets and the two-way chat packet. Most messages are
 * described once by a layout lambda that EncodeWith and DecodeWith run in both directions. Login
 * is built by hand, because it checks its text lengths and may be turned into the reconnect form.
 * The whisper test reads the target byte straight from the packet.
 */
#include "wire/ClientMessages.h"

#include "wire/FieldLayout.h"
#include "wire/RawText.h"
#include "wire/Text.h"

namespace wire
{

namespace
{

std::span<const std::uint8_t> Bytes(const QByteArray& b)
{
    return {reinterpret_cast<const std::uint8_t*>(b.constData()), std::size_t(b.size())};
}

} // namespace

// Offsets 16 and 19 are never named, so they stay zero. All five id slots are written even for a
// shorter play, and unused ones keep the record's zero default.
constexpr auto PlayOrPassLayout = [](auto& io, auto& m) {
    io.U8(6, m.seatFlag);
    io.U8(15, m.action);
    io.U8(17, m.count);
    io.U8(18, m.playType);
    io.Bytes(20, m.ids);
};

Packet EncodePlayOrPass(const PlayOrPass& m)
{
    return EncodeWith(CmdPlayOrPass, m, PlayOrPassLayout);
}

std::optional<PlayOrPass> DecodePlayOrPass(const Packet& p)
{
    return DecodeWith<PlayOrPass>(CmdPlayOrPass, p, PlayOrPassLayout);
}

// A pass carries only the seat flag and the action; count, type and ids stay zero.
PlayOrPass Pass(std::uint8_t seatFlag)
{
    PlayOrPass m;
    m.seatFlag = seatFlag;
    m.action = ActionPass;
    return m;
}

constexpr auto TableRequestLayout = [](auto& io, auto& m) {
    io.U8(6, m.seatFlag);
    io.U8(14, m.leave);
    io.U8(15, m.ready);
};

Packet EncodeTableRequest(const TableRequest& m)
{
    return EncodeWith(CmdTableRequest, m, TableRequestLayout);
}

std::optional<TableRequest> DecodeTableRequest(const Packet& p)
{
    return DecodeWith<TableRequest>(CmdTableRequest, p, TableRequestLayout);
}

// The aggregate order is seatFlag, leave, ready: continue is leave 0 and ready 1, leave is leave 1
// and ready 0, matching IsContinue and IsLeave.
Packet EncodeContinue(std::uint8_t seatFlag)
{
    return EncodeTableRequest({seatFlag, 0, 1});
}

Packet EncodeLeave(std::uint8_t seatFlag)
{
    return EncodeTableRequest({seatFlag, 1, 0});
}

std::optional<Packet> EncodeLogin(const Login& m)
{
    // Checks only against the packet's end, not the 16-byte account slot. A 20-byte account passes
    // and runs into 32..35, where the credential, written second, overwrites it.
    if (std::size_t(m.account.size()) > PacketSize - AccountOffset ||
        std::size_t(m.credential.size()) > PacketSize - CredentialOffset)
        return std::nullopt;
    Packet p;
    p.SetCommandCode(CmdLogin);
    p.WriteBytes(AccountOffset, Bytes(m.account));
    p.WriteBytes(CredentialOffset, Bytes(m.credential));
    // The reconnect form reuses the same packet, changing only the code and the token bytes.
    if (m.reconnect)
        MakeReconnectLogin(p, m.token);
    return p;
}

std::optional<Login> DecodeLogin(const Packet& p)
{
    const bool reconnect = p.CommandCode() == CmdReconnectLogin;
    if (p.CommandCode() != CmdLogin && !reconnect)
        return std::nullopt;
    Login m;
    m.account = RawText(p, AccountOffset, AccountWidth);
    // The credential read stops at the token offset, so token bytes never join it.
    m.credential = RawText(p, CredentialOffset, TokenOffset - CredentialOffset);
    m.reconnect = reconnect;
    if (reconnect)
        m.token = ReadToken(p);
    return m;
}

void MakeReconnectLogin(Packet& login, const SessionToken& token)
{
    login.SetCommandCode(CmdReconnectLogin);
    WriteToken(login, token);
}

constexpr auto KeepAliveLayout = [](auto& io, auto& m) { io.U8(6, m.seatFlag); };

Packet EncodeKeepAlive(const KeepAlive& m)
{
    return EncodeWith(CmdKeepAlive, m, KeepAliveLayout);
}

std::optional<KeepAlive> DecodeKeepAlive(const Packet& p)
{
    return DecodeWith<KeepAlive>(CmdKeepAlive, p, KeepAliveLayout);
}

constexpr auto ChatLayout = [](auto& io, auto& m) {
    io.U8(6, m.seatFlag);
    io.U8(9, m.voice);
    io.U8(ChatTargetOffset, m.target);
    io.U8(13, m.voiceLetter);
    io.U8(15, m.voiceNumber);
    io.DoubleByte(TextOffset, ChatTextWidth, m.text);
};

Packet EncodeChat(const Chat& m)
{
    return EncodeWith(CmdChat, m, ChatLayout);
}

std::optional<Chat> DecodeChat(const Packet& p)
{
    return DecodeWith<Chat>(CmdChat, p, ChatLayout);
}

bool IsWhisper(const Packet& p)
{
    // Any nonzero byte at 11 counts as a whisper, whatever seat it names.
    return p.CommandCode() == CmdChat && p.U8(ChatTargetOffset) != 0;
}

} // namespace wire
