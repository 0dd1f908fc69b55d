#include "wire/ClientMessages.h"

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

std::span<const std::uint8_t> Bytes(const QByteArray& b)
{
    return {reinterpret_cast<const std::uint8_t*>(b.constData()), std::size_t(b.size())};
}

QByteArray RawText(const Packet& p, std::size_t offset, std::size_t width)
{
    QByteArray out;
    for (std::uint8_t b : p.Field(offset, width)) {
        if (b == 0)
            break;
        out.append(char(b));
    }
    return out;
}

} // namespace

Packet EncodePlayOrPass(const PlayOrPass& m)
{
    Packet p = Start(CmdPlayOrPass);
    p.SetU8(6, m.seatFlag);
    p.SetU8(15, m.action);
    p.SetU8(17, m.count);
    p.SetU8(18, m.playType);
    for (std::size_t i = 0; i < PlayIdSlots; ++i)
        p.SetU8(20 + i, m.ids[i]);
    return p;
}

std::optional<PlayOrPass> DecodePlayOrPass(const Packet& p)
{
    if (p.CommandCode() != CmdPlayOrPass)
        return std::nullopt;
    PlayOrPass m;
    m.seatFlag = p.U8(6);
    m.action = p.U8(15);
    m.count = p.U8(17);
    m.playType = p.U8(18);
    for (std::size_t i = 0; i < PlayIdSlots; ++i)
        m.ids[i] = p.U8(20 + i);
    return m;
}

PlayOrPass Pass(std::uint8_t seatFlag)
{
    PlayOrPass m;
    m.seatFlag = seatFlag;
    m.action = ActionPass;
    return m;
}

Packet EncodeTableRequest(const TableRequest& m)
{
    Packet p = Start(CmdTableRequest);
    p.SetU8(6, m.seatFlag);
    p.SetU8(14, m.leave);
    p.SetU8(15, m.ready);
    return p;
}

std::optional<TableRequest> DecodeTableRequest(const Packet& p)
{
    if (p.CommandCode() != CmdTableRequest)
        return std::nullopt;
    return TableRequest{p.U8(6), p.U8(14), p.U8(15)};
}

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
    if (std::size_t(m.account.size()) > PacketSize - AccountOffset ||
        std::size_t(m.credential.size()) > PacketSize - CredentialOffset)
        return std::nullopt;
    Packet p = Start(CmdLogin);
    p.SetU8(2, 0);
    p.WriteBytes(AccountOffset, Bytes(m.account));
    p.WriteBytes(CredentialOffset, Bytes(m.credential));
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

Packet EncodeKeepAlive(const KeepAlive& m)
{
    Packet p = Start(CmdKeepAlive);
    p.SetU8(6, m.seatFlag);
    return p;
}

std::optional<KeepAlive> DecodeKeepAlive(const Packet& p)
{
    if (p.CommandCode() != CmdKeepAlive)
        return std::nullopt;
    return KeepAlive{p.U8(6)};
}

Packet EncodeChat(const Chat& m)
{
    Packet p = Start(CmdChat);
    p.SetU8(6, m.seatFlag);
    p.SetU8(9, m.voice);
    p.SetU8(11, m.target);
    p.SetU8(13, m.voiceLetter);
    p.SetU8(15, m.voiceNumber);
    WriteDoubleByteText(p, TextOffset, ChatTextWidth, m.text);
    return p;
}

std::optional<Chat> DecodeChat(const Packet& p)
{
    if (p.CommandCode() != CmdChat)
        return std::nullopt;
    Chat m;
    m.seatFlag = p.U8(6);
    m.voice = p.U8(9);
    m.target = p.U8(11);
    m.voiceLetter = p.U8(13);
    m.voiceNumber = p.U8(15);
    m.text = DecodeDoubleByteText(p.Field(TextOffset, ChatTextWidth));
    return m;
}

} // namespace wire
